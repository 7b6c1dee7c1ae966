// The error state's language functions; see error_functions.h.
#include "runtime/error_functions.h"

#include "runtime/errors.h"
#include "runtime/value_stack.h"

namespace kv {

void ErrorCodeFunction() {
  PushLong(ErrorCode());
}

void ErrorFunction() {
  PushString(ErrorText());
}

void ErrorFileFunction() {
  PushString(ErrorFile());
}

}  // namespace kv
