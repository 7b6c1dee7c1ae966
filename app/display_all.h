// DisplayAll: every field of the record in the calling thread's `Passwords` buffer in
// one window, the notes in full. Nothing is written; "&Ok" closes it. Answers
// (CallResponse) always 2.
#pragma once

namespace kv {

void DisplayAll();

}  // namespace kv
