// The record forms' shared pieces; see form.h.
#include "app/form.h"

#include <cassert>
#include <string>

#include "app/procedure.h"
#include "app/standard_message.h"
#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"
#include "ui/backend.h"

namespace kv {
namespace {

FormSave InsertRecord(const FileDeclaration& file, const std::vector<KeyCaption>& key_captions) {
  // On a duplicate-key error, CollidingKey is run between SaveState and RestoreState. If no unique
  // key is found to collide, the general insert message is shown instead of naming a key.
  Add(file);
  if (ErrorCode() == 0) return FormSave::kSaved;
  if (ErrorCode() == kErrorDuplicateKey) {
    SaveState();
    const KeyDeclaration* key = CollidingKey(file);
    RestoreState();
    if (key) {
      (void)StandardMessage(Msg::kDuplicateKey, KeyCaptionOf(*key, key_captions));
      return FormSave::kStay;
    }
  }
  (void)StandardMessage(Msg::kInsertError);
  // Every failure path on insert keeps the form open so the record can be corrected.
  return FormSave::kStay;
}

FormSave ChangeRecord(const FileDeclaration& file, const RecordAsRead& as_read,
                      const std::vector<KeyCaption>& key_captions) {
  // Each pass re-runs the whole update routine, including its transaction. Yes to message 16 loops
  // back, No closes the form cancelled, and any other button keeps the form open.
  for (;;) {
    switch (IntegrityUpdate(file, as_read, key_captions)) {
      case kIntegrityDone:
        return FormSave::kSaved;
      case kIntegrityDuplicateKey:
        return FormSave::kStay;
    }
    switch (StandardMessage(Msg::kRetryUpdate)) {
      case BUTTON::Yes:
        continue;
      case BUTTON::No:
        return FormSave::kCancelled;
      default:
        return FormSave::kStay;
    }
  }
}

}  // namespace

UseRef FieldRef(const FileDeclaration& file, int field) {
  FileInstance& instance = Instance(file);
  // Fields are numbered from 1, so field 1 is fields[0]. The entry edits that field's fixed-width
  // bytes in place in the thread's record buffer.
  const FieldDeclaration& f = file.fields[static_cast<size_t>(field - 1)];
  return UseRef::Bytes(instance.record.data() + f.offset, f.size);
}

FormSave SaveFormRecord(const FileDeclaration& file, int32_t request, const RecordAsRead& as_read,
                        const std::vector<KeyCaption>& key_captions) {
  // Deleting goes through DeleteFormRecord; only insert and change come here.
  assert(request == REQUEST::Insert || request == REQUEST::Change);
  return request == REQUEST::Insert ? InsertRecord(file, key_captions)
                                    : ChangeRecord(file, as_read, key_captions);
}

void FinishFormSave(ProcedureScope& proc, FormSave saved, int first_field) {
  switch (saved) {
    case FormSave::kSaved:
      proc.CloseWith(RESPONSE::Completed);
      break;
    case FormSave::kCancelled:
      proc.CloseWith(RESPONSE::Cancelled);
      break;
    case FormSave::kStay:
      // With kStay the form stays open, and first_field is selected so the person can correct the
      // record and try again.
      proc.window().Select(first_field);
      break;
  }
}

bool DeleteFormRecord(const FileDeclaration& file) {
  // Only OK starts the delete. After each failed attempt, any answer other than Yes to message 18
  // returns false and leaves the record in place.
  if (StandardMessage(Msg::kConfirmDelete) != BUTTON::Ok) return false;
  while (IntegrityDelete(file) != kIntegrityDone) {
    if (StandardMessage(Msg::kRetryDelete) != BUTTON::Yes) return false;
  }
  return true;
}

}  // namespace kv
