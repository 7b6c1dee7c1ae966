// Where the program's files live.
//
//   data folder     ${KEYVORA_DATA:-$XDG_DATA_HOME/keyvora} (default ~/.local/share/keyvora):
//                   the user's data files; the desktop program works in it.
//   shipped data    share/keyvora beside the program's own folder: the files that come with
//                   the program (the word list, the first tips). The nearest folder named
//                   share/keyvora in the executable's folder or one of its three parents is
//                   taken, so an installed tree (/usr/bin -> /usr/share/keyvora), an
//                   unpacked package and the build tree (build/test/app/keyvora, and the
//                   test programs below build/test/tests, -> build/test/share/keyvora) all
//                   find theirs.
// The settings folder is ConfigDirectory() in runtime/profile.h.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The data folder's path; it is not created here.
std::string DataDirectory();
// Creates the data folder (and its missing parents) with mode 0700 when it does not exist.
// Returns 0 or the errno of the failure.
[[nodiscard]] int MakeDataDirectory(const std::string& path);

// The folder of the shipped data files. When none is found, the folder where an installed
// program keeps them (beside the executable's folder), so that a message can name it.
std::string ShippedDataDirectory();
// The path of one shipped file, for example ShippedDataPath("kvora_w.qdb").
std::string ShippedDataPath(std::string_view file_name);

// The folder of the running executable ("." when /proc cannot tell).
std::string ExecutableDirectory();

}  // namespace kv
