// The window runtime's shared state (internal to ui/).
//
// One mutex guards the model: open windows with their controls, menus and event queues,
// the thread table, the token holder, pending requests and the keystroke buffer. Program
// threads take it inside each runtime call; backends and drivers take it to queue input
// and to read snapshots. One condition variable, notified on every change, serves all
// waits (the token, input, answers, idle). Backend calls are made with the mutex
// released, so a backend may call back into the runtime.
//
// The token: `holder` is the number of the program thread that holds it (-1 free).
// Program variables (use variables) are read and written only by the holder.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/queue.h"
#include "ui/backend.h"
#include "ui/threads.h"
#include "ui/use_variable.h"
#include "ui/window_def.h"

namespace kv::detail {

struct QueuedEvent {
  int code = 0;
  int field = 0;
  int keycode = 0;
  // An accepted control's contents as they were when the person accepted it (input may
  // run ahead of the program); for EVENT:Drop, the text dropped.
  bool has_value = false;
  std::string value;
};

// A control of an open window: what a snapshot shows of it, and the runtime's own part.
struct ControlState : ControlSnapshot {
  UseRef variable;        // the bound use variable
  std::string shown_raw;  // the use variable's raw value when last displayed
  bool shown = false;
  // A list's rows come from its queue (Window::UseQueue); they are read again when the
  // queue's change counter or entry count differs from what was read last.
  QueueDecl* queue = nullptr;
  uint32_t queue_changes = 0;
  uint32_t queue_generation = 0;
  int queue_rows = -1;
};

struct WindowState {
  int id = 0;
  std::string name;
  WindowKind kind = WindowKind::kWindow;
  int thread = 0;
  std::string caption;
  FontDef font;
  std::string icon;
  Rect at;
  bool resizable = false;
  bool maximize_box = false;
  bool maximized = false;
  bool iconized = false;
  bool system_modal = false;
  bool enabled = true;
  int timer = 0;
  bool timer_pending = false;
  int focus = 0;
  std::vector<int> status_zones;
  std::vector<std::string> status_texts;
  std::vector<int> alerts;
  std::vector<MenuSnapshot> menu;
  std::vector<ControlState> controls;
  std::deque<QueuedEvent> queue;
  bool close_delivered = false;  // the loop body has had EVENT:CloseWindow
  bool validating = false;       // Select(0) pass in progress (PROP::AcceptAll)
  std::vector<int> validate_fields;
  size_t validate_next = 0;

  ControlState* Control(int field);
  MenuSnapshot* MenuItem(int field);
};

enum class ThreadState {
  kFree,
  kStarting,
  kWaitingToken,
  kRunning,
  kWaitingInput,    // in ACCEPT, without the token
  kWaitingRequest,  // a message box / popup is up
  kClosingDown,     // the first thread, waiting for the others at the end of the run
};

struct ThreadEntry {
  ThreadState state = ThreadState::kFree;
  std::thread thread;
  int stack_size = 0;
  std::vector<int> windows;  // open windows, the last is the current one
  int waiting_window = 0;
  int request = 0;  // the request it waits for
};

struct PendingRequest {
  Request request;
  bool shown = false;  // the backend has it
  bool answered = false;
  int answer = 0;
};

struct Keystroke {
  int window = 0;  // the pressing thread's current window
  int keycode = 0;
};

struct Core {
  std::mutex mu;
  std::condition_variable cv;
  Backend* backend = nullptr;
  bool running = false;
  bool closing = false;  // the first thread has returned
  bool ended = false;
  int holder = -1;
  int next_window_id = 1;
  int next_request_id = 1;
  int frame = 0;  // the open application frame's id
  std::map<int, WindowState> windows;
  ThreadEntry threads[kMaxProgramThreads + 1];
  std::map<int, PendingRequest> requests;
  std::deque<Keystroke> keystrokes;
  std::vector<std::pair<int, ThreadHooks>> hooks;
  int next_hook_id = 1;

  WindowState* Find(int id);
  // The open system-modal window opened after `w`, if any (w's person input and most
  // operations on it are refused meanwhile).
  const WindowState* ModalOver(const WindowState& w) const;
  bool SystemModal() const;
  // Work the thread waiting on window `id` could take.
  bool HasWork(const WindowState& w) const;
  bool IdleLocked() const;
};

Core& TheCore();

// The calling program thread's number (-1 off program threads) and its event record.
extern thread_local int t_thread;
struct EventRecord {
  int event = 0;
  int field = 0;
  int keycode = 0;
  std::string drop_text;  // EVENT:Drop: the text dropped
};
extern thread_local EventRecord t_event;

// Token hand-over with the hooks (lock held on entry and on return; released around the
// hooks and the wait).
void AcquireToken(std::unique_lock<std::mutex>& lock, int thread);
void ReleaseToken(std::unique_lock<std::mutex>& lock, int thread);
void RunHooks(int thread, bool start, bool acquire);   // on_start / on_acquire
void RunEndHooks(int thread, bool release, bool end);  // on_release / on_end (reverse)

// Backend calls collected under the lock and made after it is released.
class Notes {
 public:
  void Add(Change change, int window, int field = 0, StdAction action = StdAction::kNone) {
    list_.push_back({change, window, field, action});
  }
  // Makes the calls; the runtime lock must not be held.
  void Flush();

 private:
  std::vector<Notification> list_;
};

// Runs `change(window, notes)` under the lock on open window `id`, then makes the backend
// calls it collected. A window that is not open posts 536 and returns false.
template <typename Change>
bool WithWindow(int id, Change&& change);

// Shows the use variable in the control (lock held, token held).
void ShowVariable(ControlState& c, const WindowState& w);
// What control `c` shows for its use variable's raw value.
std::string DisplayValue(const ControlState& c, const WindowState& w, const std::string& raw);
// The text (without '&') of radio button n (1-based) of option group `option`; "" none.
std::string RadioText(const WindowState& w, const ControlState& option, int n);
bool Focusable(const WindowState& w, const ControlState& c);
int FirstFocusable(const WindowState& w);
// A list's rows read again from its queue through its format (token held), and whether
// the queue changed since they were last read.
void FillListRows(ControlState& c);
bool ListRowsChanged(const ControlState& c);
// Builds the model of a window from its definition.
WindowState BuildWindow(const WindowDef& def);
void FillSnapshot(const WindowState& w, WindowSnapshot* out);
// Waits (without the token) for a backend answer; lock held on entry and return.
int AskLocked(std::unique_lock<std::mutex>& lock, Request request, bool keep_token);

void PostNotOpen();  // runtime error 536

template <typename Change>
bool WithWindow(int id, Change&& change) {
  Core& c = TheCore();
  Notes notes;
  {
    std::lock_guard lock(c.mu);
    WindowState* w = c.Find(id);
    if (!w) {
      PostNotOpen();
      return false;
    }
    change(*w, notes);
  }
  notes.Flush();
  return true;
}

}  // namespace kv::detail
