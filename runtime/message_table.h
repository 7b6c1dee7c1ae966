// The built-in message table (the program's string table of error texts).
#pragma once

namespace kv {

// The text of `code`, or nullptr when the table has no entry for it.
const char* LookupMessage(int code);

}  // namespace kv
