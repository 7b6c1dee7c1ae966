// The open-check.
#include "app/open_check.h"

#include <string>

#include "app/standard_message.h"
#include "runtime/errors.h"
#include "storage/file_errors.h"

namespace kv {

bool OpenFileChecked(const FileDeclaration& file, const OpenOptions& options) {
  const uint8_t mode = options.open_mode;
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
      if (options.keep_closed_if_missing) return false;
      if (!options.create_allowed)
        StandardMessage(Msg::kFileCreationError, name);  // ends the program
      // Made only when still missing, decided under the file's lock: another program
      // starting on the same new folder may have made it (and added records) since.
      OpenCreating(file, mode);
      if (ErrorCode() != 0) StandardMessage(Msg::kFileCreationError, name);
      break;
    case kErrorInvalidDeclaration:
      StandardMessage(Msg::kInvalidFile, name);
      break;
    case kErrorKeysMustBeRebuilt:
      StandardMessage(Msg::kInvalidKey, name);  // No ends the program
      Build(file);
      if (ErrorCode() != 0) StandardMessage(Msg::kKeyRebuildError, name);
      Open(file, mode);
      break;
  }
  if (ErrorCode() == 0 || ErrorCode() == kErrorAlreadyOpen) return true;
  StandardMessage(Msg::kFileAccessError, name);
  EndProgram("Disk Error");
}

}  // namespace kv
