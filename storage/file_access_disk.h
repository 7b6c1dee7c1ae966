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
// when a file of that name is there already, unless `replace` asks to put this file in
// its place in one step. A file of the new name that this program has open is never
// replaced (52): its open tables would go on with the file that lost the name.
[[nodiscard]] int RenameDiskFile(const FileInstance& file, std::string_view new_name,
                                 bool replace = false);

}  // namespace kv
