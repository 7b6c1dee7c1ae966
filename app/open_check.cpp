// The open-check.
#include "app/open_check.h"

#include <string>

#include "app/standard_message.h"
#include "runtime/errors.h"
#include "storage/file_errors.h"

namespace kv {

bool OpenFileChecked(const FileDeclaration& file, bool create_allowed, bool keep_closed_if_missing,
                     uint8_t open_mode, bool shared) {
  const uint8_t mode = shared ? kOpenReadWriteDenyNone : open_mode;
  const std::string name(file.name);
  Open(file, mode);
  if (ErrorCode() == kErrorFileLocked) {
    // Another program's commit stopped half-way: recover it, then try once more.
    (void)Send(file, "Recover=10");
    Open(file, mode);
  }
  switch (ErrorCode()) {
    case 0:
    case kErrorAlreadyOpen:
      return true;
    case kErrorFileNotFound:
      if (keep_closed_if_missing) return false;
      if (!create_allowed) StandardMessage(4, name);  // ends the program
      // Made only when still missing, decided under the file's lock: another program
      // starting on the same new folder may have made it (and added records) since.
      OpenCreating(file, mode);
      if (ErrorCode() != 0) StandardMessage(4, name);
      break;
    case kErrorInvalidDeclaration:
      StandardMessage(1, name);
      break;
    case kErrorKeysMustBeRebuilt:
      StandardMessage(2, name);  // No ends the program
      Build(file);
      if (ErrorCode() != 0) StandardMessage(3, name);
      Open(file, mode);
      break;
  }
  if (ErrorCode() == 0 || ErrorCode() == kErrorAlreadyOpen) return true;
  StandardMessage(30, name);
  EndProgram("Disk Error");
}

}  // namespace kv
