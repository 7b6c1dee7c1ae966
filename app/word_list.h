// Where the program finds its word list, the Words file "kvora_w.qdb" that the password
// generator draws words from. The list ships with the program (share/keyvora, found by
// runtime/folders.h) and is only read. Without a shipped list the working directory's is
// used, as for every other data file: the open-check then makes an empty one there, and
// the generator says that it found no word.
#pragma once

#include <string>

#include "storage/declarations.h"

namespace kv {

constexpr char kWordListName[] = "kvora_w.qdb";

// The word list's path: the shipped file when it exists, else the bare name (the working
// directory).
std::string WordListPath();
// Makes WordListPath() answer `path` ("" goes back to looking), for tests.
void SetWordListPath(std::string path);

// The Words declaration named by WordListPath(). Each path has a declaration of its own
// that lives as long as the process, since file instances and use counters know a
// declaration by its address; a procedure takes it once and keeps it until it returns.
const FileDeclaration& WordsFile();

}  // namespace kv
