// The record-maintenance routines of the three files the forms change: `Users`,
// `Passwords` and `TipOfTheDay`.
//
// IntegrityUpdate writes the record in the calling thread's buffer of a file (PUT),
// IntegrityDelete deletes it, each inside a transaction (time-out 2 seconds): over the
// file alone, or for `Users` over `Users` and `Passwords`, so that a user and the
// password records that carry the user's name change together or not at all:
//   - a rename is carried to every password record of the old name (letter case not
//     counted), in P_:KEYSERVICE order, each record written with the new name;
//   - a user who still owns a password record is not deleted.
// Every failed step is rolled back before its standard message is shown, and the
// message reports the error as it was before the rollback.
//
// A rename is detected against the record as the form read it: the form takes a
// RecordAsRead right after reading (or priming) the record and hands it to
// IntegrityUpdate.
#pragma once

#include <string>
#include <vector>

#include "storage/declarations.h"

namespace kv {

// A copy of a file's record buffer at the moment it was read.
struct RecordAsRead {
  const FileDeclaration* file = nullptr;
  std::string record;
};
// The calling thread's record buffer of `file`, as it is now.
RecordAsRead TakeRecordAsRead(const FileDeclaration& file);

// Results of the routines.
constexpr int kIntegrityDone = 0;
// Failed; the message has been shown (the form then offers to try again).
constexpr int kIntegrityFailed = 1;
// The write collided on a unique key; message 24 has named the key (the form stays
// open so that the person can change the record).
constexpr int kIntegrityDuplicateKey = 2;

// The name message 24 gives a unique key when a write collides on it; a key the list
// does not name is shown by its declared name.
struct KeyCaption {
  const KeyDeclaration* key;
  const char* caption;
};
std::string KeyCaptionOf(const KeyDeclaration& key, const std::vector<KeyCaption>& captions);

// Writes the record in the buffer of `file` (`Users`, `Passwords` or `TipOfTheDay`)
// over the record last read. For `Users`, `as_read` must be the user's record as the
// form read it.
[[nodiscard]] int IntegrityUpdate(const FileDeclaration& file, const RecordAsRead& as_read = {},
                                  const std::vector<KeyCaption>& key_captions = {});

// The first unique key of `file` whose value in the record buffer belongs to another
// record (found with DUPLICATE); nullptr when none does (or DUPLICATE failed: the error
// is then current).
const KeyDeclaration* CollidingKey(const FileDeclaration& file);

// Deletes the record last read from `file` (`Users`, `Passwords` or `TipOfTheDay`),
// re-reading it first inside the transaction.
[[nodiscard]] int IntegrityDelete(const FileDeclaration& file);

}  // namespace kv
