// Program threads, the token, the hooks, the run and its end, idle detection.
//
// A thread's life: kStarting -> kWaitingToken -> kRunning, then kWaitingInput (ACCEPT)
// or kWaitingRequest (message box, popup) and back through kWaitingToken, until its
// procedure returns and its entry is kFree again. The first thread ends in kClosingDown:
// it has asked every window to close and waits, without the token, for the others.
#include "ui/threads.h"

#include <cassert>
#include <chrono>
#include <system_error>

#include "runtime/errors.h"
#include "ui/core.h"
#include "ui/events.h"

namespace kv {
namespace detail {

// Stays -1 on every thread that is not a program thread; Start refuses a caller with a negative
// number, and FatalBox then prints to stderr instead of asking the backend.
thread_local int t_thread = -1;
// Each thread has its own event record; Start copies the starting thread's keycode into the new
// thread's record before its procedure runs.
thread_local EventRecord t_event;

Core& TheCore() {
  static Core* core = new Core;  // never destroyed: threads may outlive static destructors
  return *core;
}

// Returns a pointer into the map; it stays valid only until that window is erased.
WindowState* Core::Find(int id) {
  auto it = windows.find(id);
  return it == windows.end() ? nullptr : &it->second;
}

// Only windows with a higher id than `w` are looked at, in id order, so this returns the first
// system-modal one among them, or nullptr.
const WindowState* Core::ModalOver(const WindowState& w) const {
  for (auto it = windows.upper_bound(w.id); it != windows.end(); ++it) {
    if (it->second.system_modal) return &it->second;
  }
  return nullptr;
}

bool Core::SystemModal() const {
  for (const auto& [id, w] : windows) {
    if (w.system_modal) return true;
  }
  return false;
}

// A waiting window has work when it has queued events, a validation pass under way, or a keystroke
// addressed to it in the shared keystroke list.
bool Core::HasWork(const WindowState& w) const {
  if (!w.queue.empty() || w.validating) return true;
  for (const Keystroke& k : keystrokes) {
    if (k.window == w.id) return true;
  }
  return false;
}

// The caller holds c.mu. With no run, or after the end, this reads idle, so drivers waiting with
// WaitIdle return.
bool Core::IdleLocked() const {
  if (!running || ended) return true;
  bool others_alive = false;
  for (const ThreadEntry& t : threads) {
    switch (t.state) {
      case ThreadState::kFree:
      case ThreadState::kClosingDown:
        break;
      default:
        others_alive = true;
    }
  }
  // The first thread waiting for the others is idle only while one of them is alive; once
  // they have all ended, the run's end is under way.
  if (threads[0].state == ThreadState::kClosingDown && !others_alive) return false;
  // Any thread starting, waiting for the token or running blocks idle; a waiting thread blocks it
  // only while it could still move.
  for (const ThreadEntry& t : threads) {
    switch (t.state) {
      case ThreadState::kFree:
      case ThreadState::kClosingDown:
        break;
      case ThreadState::kStarting:
      case ThreadState::kWaitingToken:
      case ThreadState::kRunning:
        return false;
      case ThreadState::kWaitingInput: {
        auto it = windows.find(t.waiting_window);
        // A thread waiting on a window that no longer exists also counts as busy.
        if (it == windows.end() || HasWork(it->second)) return false;
        break;
      }
      case ThreadState::kWaitingRequest: {
        auto it = requests.find(t.request);
        // A request not yet handed to the backend, or already answered, means its thread is about
        // to wake, so the run is not idle.
        if (it == requests.end() || !it->second.shown || it->second.answered) return false;
        break;
      }
    }
  }
  return true;
}

// Hooks run in the order they were added; with both flags, each hook gets on_start and then
// on_acquire before the next hook is called. Callers release c.mu first.
void RunHooks(int thread, bool start, bool acquire) {
  for (auto& [id, h] : TheCore().hooks) {
    if (start && h.on_start) h.on_start(thread);
    if (acquire && h.on_acquire) h.on_acquire(thread);
  }
}

// Reverse order of adding; with both flags, each hook gets on_release before its on_end.
void RunEndHooks(int thread, bool release, bool end) {
  auto& hooks = TheCore().hooks;
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    if (release && it->second.on_release) it->second.on_release(thread);
    if (end && it->second.on_end) it->second.on_end(thread);
  }
}

// The caller holds `lock`. The hooks run with the lock released so they may call functions that
// take c.mu; the thread already holds the token then, so no other program thread runs meanwhile.
void AcquireToken(std::unique_lock<std::mutex>& lock, int thread) {
  Core& c = TheCore();
  c.threads[thread].state = ThreadState::kWaitingToken;
  c.cv.notify_all();
  c.cv.wait(lock, [&] { return c.holder == -1; });
  c.holder = thread;
  c.threads[thread].state = ThreadState::kRunning;
  lock.unlock();
  RunHooks(thread, false, true);
  lock.lock();
}

// The release hooks run while this thread is still the holder; only afterwards is holder cleared
// and waiters woken, so no thread can take the token before the hooks have finished.
void ReleaseToken(std::unique_lock<std::mutex>& lock, int thread) {
  Core& c = TheCore();
  assert(c.holder == thread);
  lock.unlock();
  RunEndHooks(thread, true, false);
  lock.lock();
  c.holder = -1;
  c.cv.notify_all();
}

// The list is cleared even without a backend. Callers flush after releasing c.mu.
void Notes::Flush() {
  Backend* backend = TheCore().backend;
  if (backend) {
    for (const Notification& n : list_)
      backend->Notify(n);
  }
  list_.clear();
}

// The request is owned by the thread's last window (0 when it has none). It is marked shown only
// after the backend's ShowRequest returns, so IdleLocked and WaitRequest never report it before
// the backend has it.
int AskLocked(std::unique_lock<std::mutex>& lock, Request request, bool keep_token) {
  Core& c = TheCore();
  int me = t_thread;
  request.id = c.next_request_id++;
  request.thread = me;
  request.window = c.threads[me].windows.empty() ? 0 : c.threads[me].windows.back();
  c.requests[request.id] = PendingRequest{request};
  ThreadEntry& entry = c.threads[me];
  // With keep_token the other program threads stay stopped while the box is up.
  if (!keep_token) ReleaseToken(lock, me);
  entry.state = ThreadState::kWaitingRequest;
  entry.request = request.id;
  c.cv.notify_all();
  Backend* backend = c.backend;
  lock.unlock();
  // Called without the lock, so the backend may call Answer from inside ShowRequest.
  backend->ShowRequest(request);
  lock.lock();
  c.requests[request.id].shown = true;
  c.cv.notify_all();
  c.cv.wait(lock, [&] { return c.requests[request.id].answered; });
  int answer = c.requests[request.id].answer;
  // The entry is erased once the answer is read; a later Answer with this id returns false.
  c.requests.erase(request.id);
  entry.request = 0;
  if (keep_token) {
    entry.state = ThreadState::kRunning;
  } else {
    AcquireToken(lock, me);
  }
  return answer;
}

namespace {

// The "Runtime error" box: a message request (stop icon, OK) that the backend shows
// while every other program thread stays stopped (the token is kept), then the halt.
void FatalBox(std::string_view caption, std::string_view text) {
  Core& c = TheCore();
  if (t_thread < 0 || !c.backend) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return;
  }
  Request r;
  r.kind = RequestKind::kMessage;
  r.caption = std::string(caption);
  r.lines = {std::string(text)};
  r.icon = ICON::Hand;
  r.buttons = BUTTON::Ok;
  r.default_button = BUTTON::Ok;
  r.fatal = true;
  std::unique_lock lock(c.mu);
  // The token is kept only when the calling thread holds it.
  AskLocked(lock, r, /*keep_token=*/c.holder == t_thread);
}

// Every window of the thread is erased (the frame reference cleared when it is one of them); the
// close notifications go out after the lock is released.
void CloseWindowsOf(int thread) {
  Core& c = TheCore();
  Notes notes;
  {
    std::lock_guard lock(c.mu);
    for (int id : c.threads[thread].windows) {
      if (id == c.frame) c.frame = 0;
      c.windows.erase(id);
      notes.Add(Change::kWindowClosed, id);
    }
    c.threads[thread].windows.clear();
  }
  notes.Flush();
}

// The token is taken inline rather than through AcquireToken so that the first hook call is
// RunHooks with both on_start and on_acquire.
void ThreadMain(int number, Procedure procedure) {
  Core& c = TheCore();
  t_thread = number;
  {
    std::unique_lock lock(c.mu);
    c.threads[number].state = ThreadState::kWaitingToken;
    c.cv.notify_all();
    c.cv.wait(lock, [&] { return c.holder == -1; });
    c.holder = number;
    c.threads[number].state = ThreadState::kRunning;
  }
  RunHooks(number, true, true);
  procedure();
  // Windows close before the end hooks, so on_end sees none of this thread's windows.
  CloseWindowsOf(number);
  std::unique_lock lock(c.mu);
  if (number == 0) {
    // Program end: every open window is asked to close; the others finish their loops.
    c.closing = true;
    for (auto& [id, w] : c.windows) {
      // Report windows get no CloseWindow event.
      if (w.kind != WindowKind::kReport) w.queue.push_back({EVENT::CloseWindow, 0, 0});
    }
    lock.unlock();
    RunEndHooks(number, true, true);
    lock.lock();
    // The first thread gives the token up without release hooks here (they ran just above), so the
    // other threads can finish their ACCEPT loops.
    c.holder = -1;
    c.threads[0].state = ThreadState::kClosingDown;
    c.cv.notify_all();
    c.cv.wait(lock, [&] {
      for (int i = 1; i <= kMaxProgramThreads; ++i) {
        if (c.threads[i].state != ThreadState::kFree) return false;
      }
      return true;
    });
    // The backend hears of the end before the program counts as ended: whoever waits for
    // the end (a test, the program's last lines) may destroy the backend at once.
    Backend* backend = c.backend;
    lock.unlock();
    if (backend) backend->Notify({Change::kProgramEnded, 0, 0, StdAction::kNone});
    lock.lock();
    c.threads[0].state = ThreadState::kFree;
    c.ended = true;
    c.cv.notify_all();
    return;
  }
  lock.unlock();
  RunEndHooks(number, true, true);
  lock.lock();
  c.holder = -1;
  c.threads[number].state = ThreadState::kFree;
  // Reset so ThreadStackSize reports 0 for a free entry.
  c.threads[number].stack_size = 0;
  c.cv.notify_all();
}

}  // namespace
}  // namespace detail

using namespace detail;

// Takes the lowest free entry of 1..64. A reused entry's old std::thread is joined outside the
// lock. Example: stack_size 0 is recorded as 20000, 50000 stays 50000.
int Start(Procedure procedure, int stack_size) {
  Core& c = TheCore();
  int number = -1;
  std::thread finished;
  {
    std::lock_guard lock(c.mu);
    if (!c.running || c.closing || t_thread < 0) return -1;
    for (int i = 1; i <= kMaxProgramThreads; ++i) {
      if (c.threads[i].state == ThreadState::kFree) {
        number = i;
        break;
      }
    }
    if (number < 0) return -1;
    ThreadEntry& e = c.threads[number];
    finished = std::move(e.thread);
    e.state = ThreadState::kStarting;
    e.stack_size = stack_size < kMinThreadStack ? kMinThreadStack : stack_size;
    e.windows.clear();
    e.waiting_window = 0;
    e.request = 0;
  }
  if (finished.joinable()) finished.join();  // it has left program code already
  int keycode = t_event.keycode;
  try {
    std::thread t([number, keycode, procedure = std::move(procedure)] {
      t_event.keycode = keycode;  // the key that started the procedure
      ThreadMain(number, procedure);
    });
    std::lock_guard lock(c.mu);
    c.threads[number].thread = std::move(t);
  } catch (const std::system_error&) {
    std::lock_guard lock(c.mu);
    c.threads[number].state = ThreadState::kFree;
    c.threads[number].stack_size = 0;
    return -1;
  }
  return number;
}

int ThreadNumber() {
  return t_thread;
}

int ThreadStackSize(int thread) {
  Core& c = TheCore();
  // Out-of-range numbers read 0 without taking the lock.
  if (thread < 0 || thread > kMaxProgramThreads) return 0;
  std::lock_guard lock(c.mu);
  return c.threads[thread].stack_size;
}

// The first thread counts until it reaches kClosingDown.
int RunningThreads() {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  int n = 0;
  for (const ThreadEntry& t : c.threads) {
    if (t.state != ThreadState::kFree && t.state != ThreadState::kClosingDown) ++n;
  }
  return n;
}

// Ids come from next_hook_id, which only grows, so a removed id is never handed out again.
int AddThreadHooks(ThreadHooks hooks) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  assert(!c.running || c.ended);
  c.hooks.emplace_back(c.next_hook_id, std::move(hooks));
  return c.next_hook_id++;
}

void RemoveThreadHooks(int id) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  assert(!c.running || c.ended);
  // An unknown id removes nothing.
  std::erase_if(c.hooks, [id](const auto& h) { return h.first == id; });
}

// Every shared field is reset under the lock; the previous run's first thread is joined outside
// it. Thread 0 is set to kStarting before its std::thread exists, so IdleLocked does not read idle
// in between.
void Begin(Backend* backend, Procedure body) {
  Core& c = TheCore();
  std::thread first;
  {
    std::lock_guard lock(c.mu);
    assert(!c.running || c.ended);
    assert(backend);
    first = std::move(c.threads[0].thread);
    c.backend = backend;
    c.running = true;
    c.closing = false;
    c.ended = false;
    c.holder = -1;
    c.frame = 0;
    c.windows.clear();
    c.requests.clear();
    c.keystrokes.clear();
    for (ThreadEntry& t : c.threads) {
      t.state = ThreadState::kFree;
      t.windows.clear();
      t.stack_size = 0;
    }
    c.threads[0].state = ThreadState::kStarting;
  }
  if (first.joinable()) first.join();
  SetFatalBoxHandler(&FatalBox);
  std::thread t([body = std::move(body)] { ThreadMain(0, body); });
  std::lock_guard lock(c.mu);
  c.threads[0].thread = std::move(t);
}

// Thread handles are moved out under the lock and joined without it; running is cleared only after
// the joins.
void WaitEnd() {
  Core& c = TheCore();
  std::vector<std::thread> threads;
  {
    std::unique_lock lock(c.mu);
    c.cv.wait(lock, [&] { return c.ended; });
    for (ThreadEntry& t : c.threads) {
      if (t.thread.joinable()) threads.push_back(std::move(t.thread));
    }
  }
  for (std::thread& t : threads)
    t.join();
  std::lock_guard lock(c.mu);
  c.running = false;
}

// True from the first thread's return until ended is set.
bool ProgramClosing() {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  return c.closing && !c.ended;
}

bool ProgramRunning() {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  return c.running && !c.ended;
}

bool IsIdle() {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  return c.IdleLocked();
}

// Returns the predicate's value when the wait ends, so false means the limit passed first; every
// state change above calls notify_all, which re-checks it.
bool WaitIdle(int limit_ms) {
  Core& c = TheCore();
  std::unique_lock lock(c.mu);
  return c.cv.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] { return c.IdleLocked(); });
}

bool WaitRequest(int limit_ms) {
  Core& c = TheCore();
  std::unique_lock lock(c.mu);
  return c.cv.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] {
    if (c.ended) return true;
    for (const auto& [id, r] : c.requests) {
      if (r.shown && !r.answered) return true;
    }
    return false;
  });
}

bool WaitEnded(int limit_ms) {
  Core& c = TheCore();
  std::unique_lock lock(c.mu);
  return c.cv.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] { return c.ended; });
}

// Copies of requests the backend has shown and nobody has answered yet.
std::vector<Request> PendingRequests() {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  std::vector<Request> out;
  for (const auto& [id, r] : c.requests) {
    if (r.shown && !r.answered) out.push_back(r.request);
  }
  return out;
}

// False for an unknown id or one already answered; the thread waiting in AskLocked reads `answer`
// and erases the entry.
bool Answer(int request, int value) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  auto it = c.requests.find(request);
  if (it == c.requests.end() || it->second.answered) return false;
  it->second.answered = true;
  it->second.answer = value;
  c.cv.notify_all();
  return true;
}

}  // namespace kv
