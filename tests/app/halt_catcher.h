// Lets a test see the program end without the test process ending: while a HaltCatcher
// lives, the runtime's halt unwinds the halted program thread (after its notice has been
// shown through the backend) instead of ending the process.
#pragma once

#include <functional>

#include "runtime/errors.h"

namespace kv {

struct ProgramHalted {};

class HaltCatcher {
 public:
  HaltCatcher() { SetHaltHandler(&Unwind); }
  ~HaltCatcher() { SetHaltHandler(nullptr); }
  HaltCatcher(const HaltCatcher&) = delete;
  HaltCatcher& operator=(const HaltCatcher&) = delete;

  // Runs `body` on the calling program thread; true when the program ended in it.
  static bool Run(const std::function<void()>& body) {
    try {
      body();
      return false;
    } catch (const ProgramHalted&) {
      return true;
    }
  }

 private:
  [[noreturn]] static void Unwind() { throw ProgramHalted{}; }
};

}  // namespace kv
