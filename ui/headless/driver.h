// The headless backend and its automation driver.
//
// HeadlessBackend shows the window runtime to nobody: the clipboard is an in-memory
// block (the text and its terminating zero byte), message boxes and popups wait for an
// answer from the driver (or take the next scripted answer at once), keystrokes that no
// program alerted are typed into the focused control as a person's would be.
//
// Driver runs a program and uses it as a person would:
//   Driver d;
//   d.Start(ProgramBody);
//   ASSERT_TRUE(d.WaitIdle());                       // every thread waits for input
//   int frame = d.Find("MAIN$APPFRAME");
//   d.ChooseMenu(frame, {"File", "Passwords"});
//   d.ScriptMessage(BUTTON::Yes);                    // answers the next box at once
//   ASSERT_TRUE(d.WaitIdle());
//   d.CloseBox(frame);
//   ASSERT_TRUE(d.WaitEnd());
// WaitIdle is exact, not timed: the runtime tracks each program thread's state under
// its lock, and idle means every thread waits for input with no event it could take, or
// for an answer. The time limits only turn a hung program into a failed test.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/threads.h"

namespace kv {

class HeadlessBackend : public Backend {
 public:
  void Notify(const Notification& n) override;
  void ShowRequest(const Request& request) override;
  std::string ClipboardBlock() override;
  void SetClipboardText(const std::string& text) override;
  void DefaultKey(int window, int field, int keycode) override;

  // Scripted answers, taken in order by the next request of the same kind.
  void Script(RequestKind kind, int answer);
  // Every request shown so far, answered or not.
  std::vector<Request> Shown();
  // Called for each request as it is shown (before any scripted answer), e.g. to log.
  void OnRequest(std::function<void(const Request&)> callback);
  std::vector<Notification> Notifications();
  void SetClipboardBlock(const std::string& block);
  // The clipboard's entry of a format ("text/plain", kClipboardHintFormat); "" when it
  // has none. Text the program put there carries the secret hint; text set with
  // SetClipboardBlock (another program's) does not.
  std::string ClipboardFormat(const std::string& format);

 private:
  std::mutex mu_;
  std::deque<std::pair<RequestKind, int>> script_;
  std::vector<Request> shown_;
  std::vector<Notification> notes_;
  std::function<void(const Request&)> on_request_;
  std::string clipboard_;  // "" = no text, else the text and its zero byte
  bool clipboard_secret_ = false;
};

class Driver {
 public:
  static constexpr int kLimitMs = 30000;

  Driver() = default;
  ~Driver();
  HeadlessBackend& backend() { return backend_; }

  void Start(Procedure body);
  [[nodiscard]] bool WaitIdle(int limit_ms = kLimitMs);
  // Waits for the run's end and joins every thread.
  [[nodiscard]] bool WaitEnd(int limit_ms = kLimitMs);
  bool Ended();

  // ---- What is on the screen ----
  std::vector<WindowSnapshot> Windows();
  // The most recently opened window whose name ("MODULE$LABEL", any case) or caption is
  // `name`; 0 when none.
  int Find(const std::string& name);
  std::optional<WindowSnapshot> Window(int id);
  // A control's shown contents / text; "" when there is no such window or control.
  std::string Value(int window, int field);
  std::string Text(int window, int field);
  // What a person sees of the contents: a masked entry's dots until it is revealed.
  std::string Shown(int window, int field);
  bool Enabled(int window, int field);

  // ---- Input (false when a person could not do it: window gone or under a modal one,
  // control disabled or hidden, no such menu item) ----
  bool Post(int window, int event, int field = 0);
  bool Click(int window, int field);  // press a button / accept a control
  // Types into an entry as a person would: replaces its contents and accepts it.
  bool Type(int window, int field, const std::string& text);
  bool SetValue(int window, int field, const std::string& value);  // without accepting
  bool Check(int window, int field, bool on);                      // check box, accepted
  bool ChooseRadio(int window, int option_field, int n);           // option group, accepted
  bool ChooseTab(int window, int sheet_field, int n);              // NewSelection
  bool SelectRow(int window, int list_field, int row);             // NewSelection
  // A right-button click on a list row: the row is selected (EVENT:NewSelection), then
  // the right button (key code 2) reaches the list's and the window's alerts.
  bool RightClickRow(int window, int list_field, int row);
  // Drags a list's scroll thumb to `position` (0..100): EVENT:ScrollDrag.
  bool DragThumb(int window, int list_field, int position);
  // Drags the right border of a resizable list column to `units` dialog units wide.
  bool ResizeColumn(int window, int list_field, int column, int units);
  bool Focus(int window, int field);
  // Holds down (`on`) or lets go of a masked entry's reveal button.
  bool Reveal(int window, int field, bool on);
  // Drags the whole contents of `from` onto `to` (EVENT:Drag, then EVENT:Drop), as a
  // person who selects a field's text and drops it on another field.
  bool DragText(int window, int from, int to);
  // Drops text from another program on a field (EVENT:Drop).
  bool Drop(int window, int field, const std::string& text);
  // A keystroke or mouse code on a field (0 = the focused one): alerts, hot keys, then
  // typing as the focused control would take it.
  bool Key(int window, int keycode, int field = 0);
  bool ChooseMenu(int window, int field);
  // By texts without '&', from the menu bar down: {"File", "Print", "by Service"}.
  bool ChooseMenu(int window, const std::vector<std::string>& path);
  bool CloseBox(int window);  // EVENT:CloseWindow, as the close box sends it
  // Dragging the window by its caption and borders (dialog units): it takes the new
  // position, and the new size when it is resizable; EVENT:Moved and EVENT:Sized follow.
  // False while it is maximized or minimized.
  bool Place(int window, const Rect& at);
  // The caption's maximize and minimize buttons, and restoring the window from either
  // state to its normal placement: EVENT:Maximized, EVENT:Iconized, EVENT:Restored.
  bool Maximize(int window);
  bool Minimize(int window);
  bool RestoreNormal(int window);
  bool FireTimer(int window);

  // ---- Message boxes and popups ----
  void ScriptMessage(int button) { backend_.Script(RequestKind::kMessage, button); }
  void ScriptPopup(int item) { backend_.Script(RequestKind::kPopup, item); }
  // Waits until a request is up; nothing when the run ended first or at the limit.
  std::optional<Request> WaitForRequest(int limit_ms = kLimitMs);
  std::vector<Request> Pending() { return PendingRequests(); }
  // Answers the oldest pending message box with one of its buttons.
  bool AnswerMessage(int button);
  // Chooses an enabled item of the oldest pending popup (0 dismisses it).
  bool ChoosePopup(int item);
  std::vector<Request> Shown() { return backend_.Shown(); }

  // ---- Clipboard ----
  std::string Clipboard();  // the text up to its zero byte
  // Text another program put on the clipboard (without the secret hint).
  void SetClipboard(const std::string& text);

 private:
  std::optional<Request> Oldest(RequestKind kind);
  HeadlessBackend backend_;
  bool started_ = false;
};

}  // namespace kv
