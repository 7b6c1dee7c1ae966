// The record-maintenance routines; see integrity.h.
//
// Update:  LOGOUT(2, file [, Passwords]) -> for a renamed user, every password record
//          of the old name rewritten -> PUT -> COMMIT.
// Delete:  POSITION(primary key) -> LOGOUT -> REGET -> for a user, no password record
//          of the user may exist -> DELETE -> COMMIT.
// A step that fails saves the error and rolls back (SaveFileError) before its message.
#include "app/integrity.h"

#include <cassert>
#include <string_view>
#include <vector>

#include "app/standard_message.h"
#include "runtime/errors.h"
#include "runtime/string_compare.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"

namespace kv {
namespace {

constexpr int kTransactionSeconds = 2;

bool IsUsers(const FileDeclaration& file) {
  return &file == &Users;
}

void AssertMaintained(const FileDeclaration& file) {
  assert(&file == &Users || &file == &Passwords || &file == &TipOfTheDay);
  (void)file;
}

std::string Label(const FileDeclaration& file) {
  return std::string(file.label);
}

// The transaction of a routine: the file, and for `Users` the password file too.
bool Frame(const FileDeclaration& file, const char* operation) {
  if (IsUsers(file))
    Logout(kTransactionSeconds, {&Users, &Passwords});
  else
    Logout(kTransactionSeconds, {&file});
  if (ErrorCode() == 0) return true;
  SaveFileError();
  (void)StandardMessage(Msg::kTransactionFraming, operation, Label(file));
  return false;
}

// Rolls back (when the transaction is still open) and names the key.
int DuplicateKey(const KeyDeclaration& key, const std::vector<KeyCaption>& captions) {
  Rollback();
  (void)StandardMessage(Msg::kDuplicateKey, KeyCaptionOf(key, captions));
  return kIntegrityDuplicateKey;
}

// A write of `file` failed (the error is current): roll back and say why.
int WriteFailed(const FileDeclaration& file, const std::vector<KeyCaption>& captions = {}) {
  if (ErrorCode() == kErrorDuplicateKey) {
    SaveState();
    const KeyDeclaration* key = CollidingKey(file);
    RestoreState();
    if (key) {
      SaveFileError();
      return DuplicateKey(*key, captions);
    }
  }
  bool changed = ErrorCode() == kErrorChangedByOther;
  SaveFileError();
  (void)StandardMessage(Msg::kUpdateError,
                        changed ? "Record Changed by Another Station" : Label(file));
  return kIntegrityFailed;
}

int ReadFailed(const FileDeclaration& file) {
  SaveFileError();
  (void)StandardMessage(Msg::kRecordRetrieval, Label(file));
  return kIntegrityFailed;
}

// P_:USER of the password buffer set to `user`, the service and login name to their
// lowest value (bytes 0), and key order set from there: the next NEXT reads the user's
// first password record.
void PositionAtUser(FileInstance& passwords, std::string_view user) {
  SetStringField(passwords, passwords_field::kUser, user);
  for (int field : {passwords_field::kService, passwords_field::kName}) {
    const FieldDeclaration& f = Passwords.fields[field - 1];
    passwords.record.replace(f.offset, f.size, f.size, '\0');
  }
  SetFromRecord(Passwords, Passwords.keys[0]);
}

std::string_view UserOf(const FileInstance& passwords) {
  return FieldBytes(passwords, passwords_field::kUser);
}

// Rewrites P_:USER of every password record of `old_name` (letter case not counted) to
// `new_name`. A written record leaves the old name's range of the key unless only the
// letter case changed; either way reading goes on from the written record's place under
// the old name, so no record is skipped or read twice.
int CarryRename(std::string_view old_name, std::string_view new_name) {
  FileInstance& p = Instance(Passwords);
  PositionAtUser(p, old_name);
  if (ErrorCode()) return ReadFailed(Passwords);
  for (;;) {
    Next(Passwords);
    if (ErrorCode() == kErrorNotAvailable) return kIntegrityDone;
    if (ErrorCode()) return ReadFailed(Passwords);
    if (!StringsEqual(UserOf(p), old_name, true)) return kIntegrityDone;
    if (UserOf(p) == new_name) continue;  // written already (a change of letter case)
    SetStringField(p, passwords_field::kUser, new_name);
    Put(Passwords);
    if (ErrorCode()) return WriteFailed(Passwords);
    SetStringField(p, passwords_field::kUser, old_name);
    SetFromRecord(Passwords, Passwords.keys[0]);
    if (ErrorCode()) return ReadFailed(Passwords);
  }
}

// COMMIT; a failure is reported with `message` (15 or 17) as a failed write.
int Committed(const FileDeclaration& file, Msg message) {
  Commit();
  if (ErrorCode() == 0) return kIntegrityDone;
  bool changed = ErrorCode() == kErrorChangedByOther;
  SaveFileError();
  (void)StandardMessage(message, changed && message == Msg::kUpdateError
                                     ? "Record Changed by Another Station"
                                     : Label(file));
  return kIntegrityFailed;
}

}  // namespace

std::string KeyCaptionOf(const KeyDeclaration& key, const std::vector<KeyCaption>& captions) {
  for (const KeyCaption& k : captions) {
    if (k.key == &key) return k.caption;
  }
  return std::string(key.name);
}

const KeyDeclaration* CollidingKey(const FileDeclaration& file) {
  for (const KeyDeclaration& key : file.keys) {
    if (!(key.attributes & kKeyDuplicates) && Duplicate(file, key)) return &key;
  }
  return nullptr;
}

RecordAsRead TakeRecordAsRead(const FileDeclaration& file) {
  return {&file, Instance(file).record};
}

int IntegrityUpdate(const FileDeclaration& file, const RecordAsRead& as_read,
                    const std::vector<KeyCaption>& key_captions) {
  AssertMaintained(file);
  if (!Frame(file, "Update")) return kIntegrityFailed;
  if (IsUsers(file)) {
    assert(as_read.file == &Users && as_read.record.size() == Users.record_size);
    const FieldDeclaration& name = Users.fields[users_field::kName - 1];
    std::string old_name = as_read.record.substr(name.offset, name.size);
    std::string new_name(FieldBytes(Instance(Users), users_field::kName));
    if (old_name != new_name) {
      // The password records go first: when they cannot all be moved, the user record
      // has not been written, so the form's next try compares against it as it was read.
      // A name that another user has is refused before any of them is touched.
      if (const KeyDeclaration* key = CollidingKey(Users)) return DuplicateKey(*key, key_captions);
      if (ErrorCode()) return ReadFailed(Users);
      if (int result = CarryRename(old_name, new_name)) return result;
    }
  }
  Put(file);
  if (ErrorCode()) return WriteFailed(file, key_captions);
  return Committed(file, Msg::kUpdateError);
}

int IntegrityDelete(const FileDeclaration& file) {
  AssertMaintained(file);
  const KeyDeclaration& primary = file.keys[0];
  std::string position = Position(file, primary);
  if (ErrorCode()) return ReadFailed(file);
  if (!Frame(file, "Delete")) return kIntegrityFailed;
  Reget(file, primary, position);
  if (ErrorCode()) return ReadFailed(file);
  if (IsUsers(file)) {
    std::string name(FieldBytes(Instance(Users), users_field::kName));
    FileInstance& p = Instance(Passwords);
    PositionAtUser(p, name);
    if (ErrorCode() == 0) Next(Passwords);
    if (ErrorCode() == 0 && StringsEqual(UserOf(p), name, true)) {
      Rollback();
      (void)StandardMessage(Msg::kReferencedOnDelete, "Passwords");
      return kIntegrityFailed;
    }
    if (ErrorCode() && ErrorCode() != kErrorNotAvailable) return ReadFailed(Passwords);
  }
  Delete(file);
  if (ErrorCode()) {
    SaveFileError();
    (void)StandardMessage(Msg::kDeleteError, Label(file));
    return kIntegrityFailed;
  }
  return Committed(file, Msg::kDeleteError);
}

}  // namespace kv
