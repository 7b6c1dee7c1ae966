// The error codes of the file statements that callers above the storage layer act on.
// The full list of codes and their texts is the runtime's message table.
#pragma once

namespace kv {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorFileLocked = 32;    // a commit stopped half-way ("Recover")
constexpr int kErrorNotAvailable = 33;  // no (further) record
constexpr int kErrorDuplicateKey = 40;
constexpr int kErrorKeysMustBeRebuilt = 46;
constexpr int kErrorInvalidDeclaration = 47;  // the file's layout is not the declared one
constexpr int kErrorAlreadyOpen = 52;
constexpr int kErrorChangedByOther = 89;  // the record changed since it was read
constexpr int kErrorDriverSpecific = 90;  // the driver's own code and text tell more

}  // namespace kv
