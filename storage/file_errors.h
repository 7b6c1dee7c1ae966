// The error codes that the file statements post: the storage driver, the views and every
// caller above them name the codes from here. The texts are the runtime's message table;
// operating-system failures are 300 + their number (FileErrorFromOs).
#pragma once

namespace kv {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorFileLocked = 32;    // a commit stopped half-way ("Recover")
constexpr int kErrorNotAvailable = 33;  // no (further) record
constexpr int kErrorRecordNotFound = 35;
constexpr int kErrorInvalidDataFile = 36;
constexpr int kErrorFileNotOpen = 37;
constexpr int kErrorDuplicateKey = 40;
constexpr int kErrorInvalidFilename = 45;
constexpr int kErrorKeysMustBeRebuilt = 46;
constexpr int kErrorInvalidDeclaration = 47;  // the file's layout is not the declared one
constexpr int kErrorCannotLog = 48;           // a transaction could not begin
constexpr int kErrorAlreadyOpen = 52;
constexpr int kErrorNoCreateAttribute = 54;
constexpr int kErrorLogoutActive = 56;
constexpr int kErrorInvalidFieldType = 75;
constexpr int kErrorUnsupportedType = 79;
constexpr int kErrorUnsupportedFunction = 80;  // the driver does not answer the code
constexpr int kErrorChangedByOther = 89;       // the record changed since it was read
constexpr int kErrorDriverSpecific = 90;       // the driver's own code and text tell more
constexpr int kErrorDiskFull = 412;            // 300 + 112: no room left on the disk (ENOSPC)

}  // namespace kv
