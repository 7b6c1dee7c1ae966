// The browse every list of the application shares: a page-loaded list over a record
// view. The lists differ only in their data (BrowseDef): the file, the columns, the sort
// orders (key, filter, the field the locator and the thumb set), the buttons and popup of
// the window, the form procedure and the INI section of the column format.
//
// The list shows a queue that holds only the rows on screen. Each row carries, after
// the shown columns, three hidden fields: the row's sort value (for the thumb), and the
// length and bytes of the record's position in the reading key (to read it again):
//
//   field 1..C   the columns, C = BrowseDef::columns.size()
//   C + 1        the sort field's value (text, or the number as text)
//   C + 2        the position's length      (LONG)
//   C + 3        the position's bytes       (STRING(kPositionBytes))
//
// Reading: every page is read from the view starting at a position (RESET) or at one of
// its ends (a fresh chain), so an action reads about a page of records whatever the
// file's size. A page asked for around a record reads backwards to put the record at the
// wanted row, then forwards to fill the page; when the view ends first, the page is
// topped up from the other side, so that a page is full whenever the view holds enough.
//
// Resetting (start, a new order, the locator, the thumb, a form's return) closes and
// reopens the view with the order's key and filter and rebuilds the thumb's 100 stops
// from the first and last records (browse_steps.h). When the filter cannot be set or the
// view not opened, standard message 36 is shown and the list stays empty: a list never
// falls back to showing every record.
//
// The list reads its records through the file's record buffer, but leaves the buffer as
// it found it after each of its own actions (the current user is the `Users` buffer):
// only ReadHighlighted, and a form called through Ask, change it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/queue.h"
#include "storage/declarations.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {

class ProcedureScope;
class View;

// A column of the list: a field of the record (1-based), or a memo (its 1-based number) cut to
// `width` characters.
struct BrowseColumn {
  int field = 0;
  int memo = 0;
  size_t width = 0;
};

enum class BrowseSteps { kText, kNumeric };

// One sort order of a list.
struct BrowseOrder {
  int key = 0;           // the reading key, an index into the file's keys
  std::string filter;    // the view's filter; "" for none
  int sort_field = 0;    // the field the locator and the thumb set
  int second_field = 0;  // cleared with it (0 for none)
  BrowseSteps steps = BrowseSteps::kText;
  // Puts the key's leading fields (the user of a password list) into the record buffer
  // before the list is positioned at a key value, and before an insert.
  std::function<void()> prime;
};

// A list popup item: its text (with '&') and the button it presses. An item that needs
// a highlighted row is shown unavailable ('~') while the list is empty.
struct BrowsePopupItem {
  std::string text;
  int button = 0;
  bool needs_row = true;
};

struct BrowseDef {
  // The procedure's name: the INI section where the column format is kept ("?Browse:1"
  // in KVR32.INI). Ignored unless `keep_format`.
  std::string procedure;
  bool keep_format = true;
  const FileDeclaration* file = nullptr;
  int list = 1;  // field number of the list control
  std::vector<BrowseColumn> columns;
  std::vector<BrowseOrder> orders;  // at least one
  // Buttons the list's keys and popup press (0 for none).
  int insert_button = 0;
  int change_button = 0;  // also a double-click and Ctrl+Enter on the list
  int delete_button = 0;
  std::vector<BrowsePopupItem> popup;
  // The form that inserts, changes and deletes records (request 1, 2, 3 in CallRequest).
  Procedure form;
};

constexpr size_t kPositionBytes = 512;
constexpr const char* kBrowseFormatKey = "?Browse:1";

class Browse {
 public:
  // The window must be open; the browse takes its list control.
  Browse(const BrowseDef& def, Window& window);
  // Writes the column format back to KVR32.INI while the window is still open.
  ~Browse();
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  // Alerts the list's keys, restores the column format, shows the queue and fills the
  // first page of order 1. False (message 36 shown, list empty) when the view failed.
  bool Start();

  // Handles the current event when it is the list's (scrolling, locator, thumb, alerted
  // keys, popup) or a press of the insert, change or delete button; true when it was.
  bool TakeEvent();

  // The current order (1-based) and a change of it: the list is reset and keeps the
  // highlighted record in view when the new order holds it.
  int order() const { return order_ + 1; }
  void SetOrder(int order);
  // Resets the list and reads the current page again (the filter's values may have
  // changed), keeping the highlighted row where it is.
  void Refresh();
  // Resets the list on the record in the file's buffer (its key value in the current
  // order), highlighting it.
  void ResetOnBuffer();
  // Resets the list on the first page of the current order (its filter's values changed:
  // another user's records, say), highlighting the first row.
  void ResetToTop();

  int Rows();      // rows loaded (0 when the list is empty)
  int Selected();  // the highlighted row, 0 when none
  // Reads the highlighted row's record into the file's buffer; false when the list is
  // empty or the record is gone.
  bool ReadHighlighted();
  // Insert, change or delete through the form, then the list is reset (on the record
  // written after a completed insert or change) and gets the focus. Returns the form's
  // response.
  int32_t Ask(int32_t request);

  // Records read from the file through the view since the browse started (benches).
  uint64_t RecordsRead() const;
  int list() const { return def_.list; }
  const std::vector<std::string>& TextStops() const { return text_stops_; }

 private:
  struct Row;
  const BrowseOrder& Order() const { return def_.orders[size_t(order_)]; }
  bool OpenView();
  void CloseView();
  void Restart();
  bool Read(bool forward);
  Row TakeRow();
  void Show(const std::vector<Row>& rows, int selected);
  std::vector<Row> Loaded();
  std::vector<Row> ReadFrom(const std::string& position, bool forward, bool inclusive, int most);
  std::vector<Row> ReadFromEnd(bool forward, int most);
  void LoadAround(const std::string& position, int row);
  void LoadTop();
  void LoadBottom();
  void ScrollBy(bool down);
  void PageBy(bool down);
  bool ResetView();
  void BuildStops();
  void SetThumb();
  void LocateAtBuffer(int row);
  void Locate(char c);
  void DragThumb();
  void Popup();
  void PressFor(int keycode);
  int PageRows();

  const BrowseDef& def_;
  Window& w_;
  std::unique_ptr<View> view_;
  int order_ = 0;
  bool failed_ = false;
  std::vector<unsigned char> buffer_;
  QueueDecl queue_;
  std::vector<std::string> text_stops_;
  std::vector<double> number_stops_;
  uint64_t reads_before_ = 0;
};

// The window events every list window handles alike: EVENT:OpenWindow (`fit` the controls
// to the window once, select the list), EVENT:GainFocus and EVENT:Sized (fit, then the
// refresh step with the list brought up to date by `update_list`, by default read again) and
// EVENT:Rejected. True when the event was one.
bool ListWindowEvent(ProcedureScope& proc, Browse& browse, const std::function<void()>& fit,
                     const std::function<void()>& update_list = {});

}  // namespace kv
