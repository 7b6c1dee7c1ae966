// The per-thread value stack: a fixed array of 32 slots, each holding a string or a
// number. A number popped as a string yields its decimal text; a string popped as a
// number is read like atof. Overflow drops the push; underflow is internal error 502.
#include "runtime/value_stack.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "runtime/errors.h"

namespace kv {
namespace {

constexpr int kStackFault = 2;  // internal error 502

using Slot = std::variant<std::string, double>;

struct ValueStack {
  std::array<Slot, kValueStackSlots> slots;
  int depth = 0;
};

thread_local ValueStack t_stack;

void Push(Slot value) {
  if (t_stack.depth == kValueStackSlots) return;
  t_stack.slots[t_stack.depth++] = std::move(value);
}

Slot Pop() {
  if (t_stack.depth == 0) FatalInternal(kStackFault, "String Stack Error");
  return std::move(t_stack.slots[--t_stack.depth]);
}

std::string NumberText(double value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

}  // namespace

void PushString(std::string_view text) {
  Push(std::string(text));
}
void PushNumber(double value) {
  Push(value);
}
void PushLong(int32_t value) {
  Push(static_cast<double>(value));
}

std::string PopString() {
  Slot slot = Pop();
  if (auto* text = std::get_if<std::string>(&slot)) return std::move(*text);
  return NumberText(std::get<double>(slot));
}

double PopNumber() {
  Slot slot = Pop();
  if (auto* value = std::get_if<double>(&slot)) return *value;
  return std::atof(std::get<std::string>(slot).c_str());
}

int32_t PopLong() {
  return static_cast<int32_t>(PopNumber());
}

int ValueStackDepth() {
  return t_stack.depth;
}

}  // namespace kv
