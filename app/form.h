// What the record forms (users, password records, tips) share: a record-buffer field as
// the use variable of an entry, and the save pattern that writes the form's record.
//
//   insert  ADD. A collision on a unique key names the key (message 24); any other
//           failure shows message 14. Either way the form stays open.
//   change  the update routine (integrity.h). A key collision has been named there and
//           the form stays open; any other failure asks message 16: Yes tries again,
//           No closes the form cancelled, Cancel keeps it open.
//   delete  message 32 first (OK goes ahead), then the delete routine; when it fails,
//           message 18: Yes tries again, anything else gives up.
#pragma once

#include <cstdint>
#include <vector>

#include "app/integrity.h"
#include "storage/declarations.h"
#include "ui/use_variable.h"

namespace kv {

class ProcedureScope;

// Field `field` (numbered from 1) of the calling thread's record buffer of `file`.
UseRef FieldRef(const FileDeclaration& file, int field);

enum class FormSave {
  kSaved,      // written: the form closes, completed
  kStay,       // not written: the form stays open for another try
  kCancelled,  // not written: the form closes, cancelled
};

// Writes the record in the buffer of `file` for `request` (insert or change). `as_read`
// is the record as the form read it (the update routine's rename check); a collision on
// a unique key names it by its caption.
FormSave SaveFormRecord(const FileDeclaration& file, int32_t request, const RecordAsRead& as_read,
                        const std::vector<KeyCaption>& key_captions = {});

// The form's answer to what SaveFormRecord did: it closes completed or cancelled, or stays
// open with `first_field` selected for another try.
void FinishFormSave(ProcedureScope& proc, FormSave saved, int first_field);

// Asks whether the record in the buffer of `file` is to go, and deletes it. True when
// it was deleted.
bool DeleteFormRecord(const FileDeclaration& file);

}  // namespace kv
