// The per-file use counters of the procedures.
//
// A procedure that needs a data file takes a use of it: the first use opens the file
// through the open-check, the last release closes it. Application files are per-thread
// (each program thread has its own copy of the declaration, buffer and open state), so
// their counters are per thread too: a second window on another thread opens its own
// copy and closing it leaves the first one's open. A declaration without the per-thread
// attribute has one counter for the program.
#pragma once

#include "app/procedure.h"
#include "storage/declarations.h"
#include "storage/file_access.h"

namespace kv {

// Counts a use of `file`; at the first use opens it through the open-check, in
// `open_mode`. False (and nothing counted) when the file could not be opened.
[[nodiscard]] bool AcquireFile(const FileDeclaration& file,
                               uint8_t open_mode = kOpenReadWriteDenyNone);
// Gives a use back; the file is closed when its counter comes back to 0.
void ReleaseFile(const FileDeclaration& file);
// The calling thread's counter for `file` (the program's for a shared declaration).
int FileUseCount(const FileDeclaration& file);

// A FileUse for ProcedureScope::UseFile that takes and gives back a counted use.
FileUse CountedFileUse(const FileDeclaration& file, uint8_t open_mode = kOpenReadWriteDenyNone);

}  // namespace kv
