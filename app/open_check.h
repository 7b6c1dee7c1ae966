// The open-check: how a procedure opens a data file, repairing or creating it where it
// can and ending the program where it cannot.
//
//   OPEN (mode, 42h unless told) --32--> SEND "Recover=10", OPEN again
//     0, 52   open
//     2       keep closed: nothing; else OPEN creating the file and table when still
//             missing (fails: message 4); creation not allowed: message 4
//     47      message 1, the program ends
//     46      message 2: No ends the program; Yes: BUILD (fails: message 3) and OPEN again
//     other   (also after the repairs) message 30, the program ends with "Disk Error"
#pragma once

#include <cstdint>

#include "storage/declarations.h"
#include "storage/file_access.h"

namespace kv {

// How a file is opened. Every procedure of the application opens its files with the
// defaults: created when missing, read/write shared with every other program (42h).
struct OpenOptions {
  bool create_allowed = true;
  bool keep_closed_if_missing = false;
  uint8_t open_mode = kOpenReadWriteDenyNone;  // every OPEN of the check uses it
};

// Opens `file` by the steps above. True when the file is open; false only when it was
// missing and is to stay closed (every other failure ends the program).
[[nodiscard]] bool OpenFileChecked(const FileDeclaration& file, const OpenOptions& options = {});

}  // namespace kv
