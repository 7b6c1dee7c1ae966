// The procedure pattern: the one shape every window procedure of the application has.
// An excerpt of UpdateUsers (app/update_users.cpp):
//
//   void UpdateUsers() {
//     ProcedureScope proc("UpdateUsers");          // entry: scope, request, right button
//     const int32_t request = proc.request;
//     ...
//     if (!proc.UseFile(Users)) return;             // open-check; released on every way out
//     ...
//     if (request == REQUEST::Change && ... &&
//         CallProcedure(ConfirmPassword) != RESPONSE::Completed) {
//       return;                                     // answers 2, cancelled
//     }
//     ...
//     if (!proc.Open(UpdateUsersWindow())) return;  // placement restored; saved on return
//     Window& w = proc.window();
//     ...
//     while (w.Accept()) {
//       if (proc.WindowEvent({}, Name)) continue;   // OpenWindow, GainFocus, Sized, Rejected
//       switch (Event()) {
//         case EVENT::Accepted:
//           ...
//           } else if (Field() == Cancel) {
//             proc.CloseWith(RESPONSE::Cancelled);
//           }
//           break;
//         ...
//       }
//     }
//   }                                               // return step in ~ProcedureScope
//
// The globals CallRequest / CallResponse carry a request in and an answer out; a
// procedure reads its request from `proc.request`, sets `proc.response`, and calls
// another procedure with CallProcedure, so no procedure touches the globals. Data files
// are taken through the per-file use counters (app/file_use.h): the first use on a thread
// opens the file through the open-check, the last release closes it. The window
// placement (INI file, app/window_placement.h) and the evaluator's binding scopes plug in
// through the hooks below, which do nothing until installed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/declarations.h"
#include "ui/window.h"

namespace kv {

// Request codes (CallRequest) and response codes (CallResponse).
namespace REQUEST {
constexpr int32_t Insert = 1;
constexpr int32_t Change = 2;
constexpr int32_t Delete = 3;
constexpr int32_t Select = 4;
}  // namespace REQUEST
namespace RESPONSE {
constexpr int32_t Completed = 1;
constexpr int32_t Cancelled = 2;
}  // namespace RESPONSE

// Globals shared by every procedure (only the token holder touches them). Procedures
// read them only through ProcedureScope and CallProcedure.
extern int32_t CallRequest;
extern int32_t CallResponse;
extern std::string ClipContents;  // STRING(90)
constexpr size_t kClipContentsWidth = 90;

// A data file as a procedure uses it: `open` opens it through the open-check when its use
// counter is 0 (false: the procedure cannot run); `release` counts the use down and
// closes it at 0.
struct FileUse {
  std::string name;
  std::function<bool()> open;
  std::function<void()> release;
};

// Hooks later layers fill in. Each is called on the procedure's own thread.
struct ProcedureHooks {
  std::function<void()> push_scope;  // a new binding scope for expressions
  std::function<void()> pop_scope;
  // Window placement under the procedure's name (restored after open, saved before close).
  std::function<void(Window&, const std::string& procedure)> restore_placement;
  std::function<void(Window&, const std::string& procedure)> save_placement;
};
void SetProcedureHooks(ProcedureHooks hooks);
// The hooks as they are, to change some and keep the others.
ProcedureHooks CurrentProcedureHooks();

class ProcedureScope {
 public:
  // Entry step: new binding scope; `request` from CallRequest; CallRequest
  // and CallResponse cleared; a right-button key code that started the procedure dropped.
  explicit ProcedureScope(std::string name);
  // Return step: files released, placement saved and window closed, CallResponse set
  // (2 when the response is 0), binding scope left.
  ~ProcedureScope();
  ProcedureScope(const ProcedureScope&) = delete;
  ProcedureScope& operator=(const ProcedureScope&) = delete;

  const std::string& name() const { return name_; }
  int32_t request = 0;                     // what the caller asked for (0: nothing)
  int32_t response = RESPONSE::Cancelled;  // handed back at the return step

  // Opens a data file for the procedure; false when it cannot be used.
  [[nodiscard]] bool UseFile(const FileUse& file);
  // The same for a data file through its use counter (CountedFileUse).
  [[nodiscard]] bool UseFile(const FileDeclaration& file);

  // Opens the procedure's window and restores its placement. The window stays the
  // procedure's until the return step closes it.
  [[nodiscard]] bool Open(const WindowDef& def);
  Window& window() { return window_; }
  // Saves the placement and closes the window before the return step, for a procedure
  // whose window must be gone before what it does next (nothing when it is closed).
  void CloseWindow();

  // EVENT:OpenWindow: initialise once (`initialise`), then select `first_field`.
  void OpenWindowEvent(const std::function<void()>& initialise, int first_field);
  // EVENT:GainFocus: initialise if not yet, else refresh.
  void GainFocusEvent(const std::function<void()>& initialise,
                      const std::function<void()>& update_list = {});
  // EVENT:Rejected: beep, redisplay the event's control and select it again.
  void RejectedEvent();
  // The window events every procedure answers alike: OpenWindow, GainFocus, Sized (the
  // refresh step) and Rejected, as above. True when the current event was one of them.
  bool WindowEvent(const std::function<void()>& initialise, int first_field,
                   const std::function<void()>& update_list = {});
  // A button's answer: `response` is handed back, and the window closes.
  void CloseWith(int32_t answer);
  // The refresh step: nothing while the window validates all its fields (7C9Ah);
  // otherwise the list is brought up to date and the window redisplayed.
  void Refresh(const std::function<void()>& update_list = {});

 private:
  std::string name_;
  Window window_;
  bool window_open_ = false;
  bool window_is_ready_ = false;  // initialised at the first OpenWindow or GainFocus
  std::vector<FileUse> files_;
};

// Calls `procedure` on this thread with `request` in CallRequest and returns its answer
// (CallResponse: 1 completed, 2 cancelled).
int32_t CallProcedure(const std::function<void()>& procedure, int32_t request = 0);

}  // namespace kv
