// The value stack: runtime operations take their string and numeric arguments from it and
// leave their results on it. One stack of 32 slots per program thread (thread_local,
// since every program thread is its own system thread). A push onto a full stack is
// ignored; popping an empty stack is a stack fault: internal error 500 + n with the text
// "String Stack Error".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

constexpr int kValueStackSlots = 32;

void PushString(std::string_view text);
void PushNumber(double value);
void PushLong(int32_t value);
std::string PopString();
double PopNumber();
int32_t PopLong();
int ValueStackDepth();  // slots in use on the calling thread

}  // namespace kv
