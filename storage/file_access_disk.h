// REMOVE and RENAME of the data-file driver: whole disk files, named exactly as OPEN
// names them (the table part after "\!" dropped, ".QDB" added to a name without an
// extension, relative names in the working directory, an existing file found whatever
// the case of its name), so that a renamed file is the one OPEN finds.
#pragma once

#include <string_view>

#include "storage/file_instance.h"

namespace kv {

// Deletes the declaration's disk file: 0, 2 when it is missing, 45 for a bad name, 52
// while this instance has it open, or the operating system's error.
[[nodiscard]] int RemoveDiskFile(const FileInstance& file);
// Gives the declaration's disk file the name `new_name`; 380 ("File Already Exists")
// when a file of that name is there already.
[[nodiscard]] int RenameDiskFile(const FileInstance& file, std::string_view new_name);

}  // namespace kv
