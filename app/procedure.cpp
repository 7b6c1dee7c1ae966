// The procedure pattern's entry, window, refresh and return steps.
#include "app/procedure.h"

#include "app/file_use.h"

namespace kv {

// Set by CallProcedure just before the call and cleared by the callee's ProcedureScope
// constructor, so a request reaches only the procedure called next.
int32_t CallRequest = 0;
// Cleared at each procedure's entry and set at its return step; CallProcedure reads it once the
// procedure has returned.
int32_t CallResponse = 0;
std::string ClipContents(kClipContentsWidth, ' ');

namespace {

// Allocated once and never deleted, so the hooks stay valid for any scope until the process ends.
ProcedureHooks& Hooks() {
  static ProcedureHooks* hooks = new ProcedureHooks;  // used until the process ends
  return *hooks;
}

}  // namespace

void SetProcedureHooks(ProcedureHooks hooks) {
  Hooks() = std::move(hooks);
}

// Returns a copy: changes to it take effect only when passed back to SetProcedureHooks.
ProcedureHooks CurrentProcedureHooks() {
  return Hooks();
}

ProcedureScope::ProcedureScope(std::string name) : name_(std::move(name)) {
  if (Hooks().push_scope) Hooks().push_scope();
  request = CallRequest;
  CallRequest = 0;
  CallResponse = 0;
  if (KeyCode() == KEY::MouseRight) SetKeyCode(0);
}

ProcedureScope::~ProcedureScope() {
  // Files are released in the reverse order they were taken, and before the window closes.
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    if (it->release) it->release();
  }
  files_.clear();
  CloseWindow();
  CallResponse = response == 0 ? RESPONSE::Cancelled : response;
  if (Hooks().pop_scope) Hooks().pop_scope();
}

void ProcedureScope::CloseWindow() {
  // The IsOpen test lets the destructor call this again after an earlier CloseWindow without
  // saving the placement twice.
  if (window_open_ && window_.IsOpen()) {
    if (Hooks().save_placement) Hooks().save_placement(window_, name_);
    window_.Close();
  }
}

bool ProcedureScope::UseFile(const FileUse& file) {
  // A failed open records nothing, so the return step releases only the files actually taken.
  if (file.open && !file.open()) return false;
  files_.push_back(file);
  return true;
}

bool ProcedureScope::UseFile(const FileDeclaration& file) {
  return UseFile(CountedFileUse(file));
}

bool ProcedureScope::Open(const WindowDef& def) {
  if (!window_.Open(def)) return false;
  window_open_ = true;
  if (Hooks().restore_placement) Hooks().restore_placement(window_, name_);
  return true;
}

void ProcedureScope::OpenWindowEvent(const std::function<void()>& initialise, int first_field) {
  // The flag is shared with GainFocusEvent, so `initialise` runs once, whichever of the two events
  // comes first.
  if (!window_is_ready_) {
    if (initialise) initialise();
    window_is_ready_ = true;
  }
  if (first_field != 0) window_.Select(first_field);
}

void ProcedureScope::GainFocusEvent(const std::function<void()>& initialise,
                                    const std::function<void()>& update_list) {
  if (!window_is_ready_) {
    if (initialise) initialise();
    window_is_ready_ = true;
  } else {
    Refresh(update_list);
  }
}

bool ProcedureScope::WindowEvent(const std::function<void()>& initialise, int first_field,
                                 const std::function<void()>& update_list) {
  switch (Event()) {
    case EVENT::OpenWindow:
      OpenWindowEvent(initialise, first_field);
      return true;
    case EVENT::GainFocus:
      GainFocusEvent(initialise, update_list);
      return true;
    case EVENT::Sized:
      Refresh(update_list);
      return true;
    case EVENT::Rejected:
      RejectedEvent();
      return true;
  }
  return false;
}

void ProcedureScope::CloseWith(int32_t answer) {
  response = answer;
  PostEvent(EVENT::CloseWindow);
}

void ProcedureScope::RejectedEvent() {
  Beep();
  window_.Display(Field());
  window_.Select(Field());
}

void ProcedureScope::Refresh(const std::function<void()>& update_list) {
  if (window_.GetInt(0, PROP::AcceptAll) != 0) return;
  if (update_list) update_list();
  window_.Display();
}

// For example, CallProcedure(SelectUsers, REQUEST::Select) makes the callee's `proc.request` 4 and
// returns 1 when it completed, or 2 when it left `response` at 0 or Cancelled.
int32_t CallProcedure(const std::function<void()>& procedure, int32_t request) {
  CallRequest = request;
  procedure();
  return CallResponse;
}

}  // namespace kv
