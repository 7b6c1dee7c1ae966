// ERRORCODE(), ERROR() and ERRORFILE() as language functions: the evaluator calls a
// built-in without arguments and reads its result from the value stack, so each of these
// pushes its one result (the current code as a number, the current text, the name of
// the file the current error concerns).
#pragma once

namespace kv {

void ErrorCodeFunction();  // ERRORCODE()
void ErrorFunction();      // ERROR()
void ErrorFileFunction();  // ERRORFILE()

}  // namespace kv
