// Drives the Qt thread and the program threads in the offscreen tests.
#pragma once

#include <QApplication>
#include <functional>

#include "ui/qt/qt_backend.h"
#include "ui/threads.h"

namespace kv {

// Lets the Qt thread and the program threads work until `done` holds (or the guard
// limit passes): every program thread idle, every notification applied.
inline bool RunUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    WaitIdle(50);
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
  }
  return false;
}

// Ends a test's run: a program still running is closed through EVENT:CloseDown, then
// its threads are joined and the Qt thread applies what is left.
inline void EndRun(QtBackend& backend) {
  if (ProgramRunning()) {
    backend.CloseDown();
    RunUntil([] { return !ProgramRunning(); });
  }
  WaitEnd();
  QApplication::processEvents();
}

}  // namespace kv
