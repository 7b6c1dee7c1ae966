// Program threads, the token, and the program's run.
//
// The program body and every STARTed procedure run on std::threads of their own, but
// only the holder of the one token runs program code; so program code never runs in
// parallel and the runtime's program-side state needs no lock. A thread gives the token
// up whenever it waits: for input in ACCEPT, for the answer to a message box or popup.
//
// Threads: the first thread (number 0) runs the program body; START takes an entry of the
// 64-entry table (numbers 1..64). The value stack and the event record are thread_local,
// so each thread keeps its own across switches.
//
// Per-thread state hooks: later layers attach their own per-thread state (the
// evaluator's binding scopes, the file layer's per-thread copies of declarations and
// buffers) through AddThreadHooks. The calls come on the program thread itself, while
// it holds the token:
//   on_start    once, when a program thread (the first one too) begins, before its body
//   on_end      once, after its body has returned and its windows are closed
//   on_acquire  each time the thread has taken the token (also right after on_start)
//   on_release  each time before it gives the token up (also right before on_end)
// So on_acquire/on_release bracket every stretch in which the thread runs program code:
// state that lives in globals can be swapped in and out there. Hooks are called in the
// order they were added (release and end in reverse order).
//
// The run: Begin() starts the program body on the first thread with a backend; when the
// body returns, the runtime asks every open window to close (EVENT:CloseWindow), lets
// the other program threads finish, and the run ends (WaitEnd() returns).
#pragma once

#include <functional>

#include "ui/backend.h"

namespace kv {

constexpr int kMaxProgramThreads = 64;
constexpr int kMinThreadStack = 20000;

using Procedure = std::function<void()>;

// Runs `procedure` on a new program thread; returns its number (1..64) or -1 when all
// 64 entries are in use, the program is ending, or the system refuses the thread. A
// stack size below 20000 is raised to 20000 (the number is kept for ThreadStackSize; the
// thread gets the system's default stack, which is larger).
int Start(Procedure procedure, int stack_size = 0);
int ThreadNumber();               // the calling program thread's number, -1 off them
int ThreadStackSize(int thread);  // as recorded at START, 0 for a free entry
int RunningThreads();             // program threads alive (the first one included)

struct ThreadHooks {
  std::function<void(int thread)> on_start;
  std::function<void(int thread)> on_end;
  std::function<void(int thread)> on_acquire;
  std::function<void(int thread)> on_release;
};
// Returns an id for RemoveThreadHooks. Add hooks before Begin().
int AddThreadHooks(ThreadHooks hooks);
void RemoveThreadHooks(int id);

// Starts a program run: the backend shows it, `body` runs on the first thread. Also
// installs the fatal-error box (a "Runtime error" message through the backend, then the
// halt with exit code 2). One run at a time.
void Begin(Backend* backend, Procedure body);
// Waits until the run has ended and every program thread is joined.
void WaitEnd();
// True from the first thread's return until the end of the run.
bool ProgramClosing();
// True while a run is in progress (Begin called, not yet ended).
bool ProgramRunning();

// ---- For drivers and backends (thread-safe) ----
// Idle: every program thread is waiting for input with no event it could take, or for
// the answer to a request; or the run has ended. Waits up to `limit_ms` (a guard against
// a hung program, not a timing assumption) and says whether idle was reached.
bool WaitIdle(int limit_ms = 30000);
bool IsIdle();
// Waits until a request is pending (or the run ended); false at the guard limit.
bool WaitRequest(int limit_ms = 30000);
// Waits until the run has ended; false at the guard limit.
bool WaitEnded(int limit_ms = 30000);

}  // namespace kv
