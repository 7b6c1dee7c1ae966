// The shared browse; see browse.h.
//
// Every page is built from rows read in one direction from an anchor and, when the view
// ends before the page is full, rows read in the other direction from the page's other
// edge. RESET takes the view to a position at or after (forwards) or at or before
// (backwards) it, so a row whose record was deleted meanwhile still anchors the page at
// its neighbour; the anchor's own record is skipped where the page must not hold it
// twice.
#include "app/browse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/browse_steps.h"
#include "app/procedure.h"
#include "app/record_fields.h"
#include "app/standard_message.h"
#include "app/window_placement.h"
#include "runtime/errors.h"
#include "runtime/profile.h"
#include "runtime/string_compare.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "ui/list_format.h"
#include "ui/list_model.h"
#include "views/view.h"

namespace kv {
namespace {

// The smallest width of the hidden sort-value field, so a number's text still has room when every
// sort field is narrower than this.
constexpr size_t kNumberTextWidth = 32;

// Gives the file's record buffer and memos back as they were when it was made, in place
// (bound fields point into them). The list reads its records through the buffer, but
// the buffer is the procedure's: the current user is the `Users` buffer, and a record
// just written is the one a reset positions at.
class KeepBuffer {
 public:
  // Copies the record and every memo when the guard is made; the destructor writes those copies
  // back.
  explicit KeepBuffer(const FileDeclaration& file)
      : file_(Instance(file)), record_(file_.record), memos_(file_.memos) {}
  // Copies back over the existing storage with std::copy instead of assigning, so bound fields
  // that point into the buffers stay valid. Only as many memos as both sides hold are restored.
  ~KeepBuffer() {
    std::copy(record_.begin(), record_.end(), file_.record.begin());
    for (size_t i = 0; i < file_.memos.size() && i < memos_.size(); ++i)
      std::copy(memos_[i].begin(), memos_[i].end(), file_.memos[i].begin());
  }
  // Not copyable, so exactly one guard restores a given snapshot.
  KeepBuffer(const KeepBuffer&) = delete;
  KeepBuffer& operator=(const KeepBuffer&) = delete;

 private:
  FileInstance& file_;
  const std::string record_;
  const std::vector<std::string> memos_;
};

}  // namespace

// One row as the queue holds it: the record of queue_'s layout.
struct Browse::Row {
  std::string record;
};

// Lays out the queue record: one field per column, then the sort value, the position's length and
// the position's bytes, each at the running offset. For example, with columns of 40 characters, a
// numeric field and a 255-wide memo, the offsets are 0, 40 and 48, the sort field starts at 303,
// and the LONG length and the 512 position bytes follow it.
Browse::Browse(const BrowseDef& def, Window& window) : def_(def), w_(window) {
  size_t offset = 0;
  auto add = [&](QueueFieldKind kind, size_t size) {
    queue_.fields.push_back({kind, offset, size});
    offset += size;
  };
  for (const BrowseColumn& c : def_.columns) {
    // A memo column always takes its own width, and a numeric field is stored as a double whatever
    // its declared size. A text column with width 0 takes the field's size; `field` is 1-based,
    // hence the -1.
    if (c.memo > 0)
      add(QueueFieldKind::kString, c.width);
    else if (IsNumericField(*def_.file, c.field))
      add(QueueFieldKind::kReal, sizeof(double));
    else
      add(QueueFieldKind::kString, c.width ? c.width : def_.file->fields[size_t(c.field) - 1].size);
  }
  // The sort slot is as wide as the widest sort field of any order, so changing the order needs no
  // new layout.
  size_t sort_width = kNumberTextWidth;
  for (const BrowseOrder& o : def_.orders)
    sort_width = std::max<size_t>(sort_width, def_.file->fields[size_t(o.sort_field) - 1].size);
  add(QueueFieldKind::kString, sort_width);
  add(QueueFieldKind::kLong, sizeof(int32_t));
  add(QueueFieldKind::kString, kPositionBytes);
  queue_.record_size = offset;
  // The queue reads and writes through this pointer, so buffer_ is never resized after this.
  buffer_.assign(offset, 0);
  queue_.buffer = buffer_.data();
}

Browse::~Browse() {
  // The format is saved only while the window is open, since it is read from the list control.
  if (def_.keep_format && w_.IsOpen()) {
    SaveState();
    (void)PutProfileString(ConfigFilePath(kPlacementFileName), def_.procedure, kBrowseFormatKey,
                           w_.Get(def_.list, PROP::Format));
    RestoreState();
  }
  // Detaches the queue before it is destroyed with this object, so the list never keeps a pointer
  // to it.
  w_.UseQueue(def_.list, nullptr);
  CloseView();
}

// The alerted keys come back as EVENT::AlertKey, and PressFor turns them into button presses or
// the popup.
bool Browse::Start() {
  if (def_.change_button) {
    w_.Alert(def_.list, KEY::MouseLeft2);
    w_.Alert(def_.list, KEY::CtrlEnter);
  }
  if (def_.insert_button) w_.Alert(def_.list, KEY::Insert);
  if (def_.delete_button) w_.Alert(def_.list, KEY::Delete);
  if (!def_.popup.empty()) w_.Alert(def_.list, KEY::MouseRight);
  if (def_.keep_format) {
    SaveState();
    // The list's current format is the default when the profile has no entry.
    std::string format = GetProfileString(ConfigFilePath(kPlacementFileName), def_.procedure,
                                          kBrowseFormatKey, w_.Get(def_.list, PROP::Format));
    RestoreState();
    w_.Set(def_.list, PROP::Format, format);
  }
  w_.UseQueue(def_.list, &queue_);
  // The reset and the first page read records into the file buffer; the guard restores it on both
  // returns.
  KeepBuffer keep(*def_.file);
  if (!ResetView()) return false;
  LoadTop();
  return true;
}

// ---- The view ----

bool Browse::OpenView() {
  const BrowseOrder& o = Order();
  view_ = std::make_unique<View>(def_.procedure + ":Browse", *def_.file,
                                 &def_.file->keys[size_t(o.key)]);
  Open(view_->Declaration());
  // The filter is set only once the open succeeded; any error from either step leads to the
  // failure path.
  if (ErrorCode() == 0) SetViewFilter(*view_, o.filter);
  if (ErrorCode() == 0) {
    failed_ = false;
    return true;
  }
  // No filter, no records: a list without its filter would show every record.
  (void)StandardMessage(Msg::kViewOpenError);
  CloseView();
  // While failed_ is set, Rows() is 0 and LoadTop, LoadBottom, Locate and DragThumb do nothing.
  failed_ = true;
  Free(queue_);
  w_.Set(def_.list, PROP::Thumb, 0);
  return false;
}

void Browse::CloseView() {
  if (!view_) return;
  // Adds the view's count before the view is destroyed, so RecordsRead keeps counting across
  // resets.
  reads_before_ += ViewRecordsRead(*view_);
  SaveState();
  Close(view_->Declaration());
  RestoreState();
  view_.reset();
}

// A fresh chain: the next read starts from the first (forwards) or last record.
void Browse::Restart() {
  SetViewFilter(*view_, Order().filter);
}

bool Browse::Read(bool forward) {
  forward ? Next(view_->Declaration()) : Previous(view_->Declaration());
  // False at the end of the view or on any error.
  return ErrorCode() == 0;
}

uint64_t Browse::RecordsRead() const {
  return reads_before_ + (view_ ? ViewRecordsRead(*view_) : 0);
}

bool Browse::ResetView() {
  CloseView();
  if (!OpenView()) return false;
  BuildStops();
  return true;
}

// ---- Rows ----

namespace {

// A 0-based index. BufferField numbers fields from 1, so callers add 1 for the sort field and 2
// for the length. For example, with 4 columns the sort field is index 4, field 5.
size_t SortIndex(const QueueDecl& q) {
  return q.fields.size() - 3;
}

std::string PositionOf(const QueueDecl& q, const std::string& record) {
  const QueueField& length = q.fields[q.fields.size() - 2];
  const QueueField& bytes = q.fields.back();
  int32_t n = 0;
  std::memcpy(&n, record.data() + length.offset, sizeof n);
  // The stored length is clamped to 0..kPositionBytes, so a length of 600 yields 512 bytes and -1
  // yields an empty position.
  return record.substr(bytes.offset, size_t(std::clamp<int32_t>(n, 0, int32_t(bytes.size))));
}

std::string SortOf(const QueueDecl& q, const std::string& record) {
  const QueueField& f = q.fields[SortIndex(q)];
  return record.substr(f.offset, f.size);
}

}  // namespace

// The record just read, as a row.
Browse::Row Browse::TakeRow() {
  const FileInstance& file = Instance(*def_.file);
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    const BrowseColumn& c = def_.columns[i];
    QueueFieldRef cell = BufferField(queue_, int(i) + 1);
    // The memo is cut to the column width; the other columns take the field as number or text.
    if (c.memo > 0)
      cell.SetText(MemoText(file, c.memo).substr(0, c.width));
    else if (IsNumericField(*def_.file, c.field))
      cell.SetNumber(FieldNumber(*def_.file, c.field));
    else
      cell.SetText(FieldText(*def_.file, c.field));
  }
  BufferField(queue_, int(SortIndex(queue_)) + 1)
      .SetText(FieldText(*def_.file, Order().sort_field));
  SaveState();
  std::string position = Position(view_->Declaration());
  RestoreState();
  // An empty position gives the row length 0. ReadFrom returns nothing for an empty position, so
  // such a row cannot anchor a read.
  if (position.size() > kPositionBytes) position.clear();  // cannot be read again
  BufferField(queue_, int(SortIndex(queue_)) + 2).SetNumber(double(position.size()));
  // Zeroes the slot first so no bytes from the previous row remain after a shorter position.
  std::memset(buffer_.data() + queue_.fields.back().offset, 0, kPositionBytes);
  std::memcpy(buffer_.data() + queue_.fields.back().offset, position.data(), position.size());
  return Row{std::string(buffer_.begin(), buffer_.end())};
}

std::vector<Browse::Row> Browse::Loaded() {
  std::vector<Row> rows;
  // Each Get goes through buffer_, so buffer_ is left holding the last loaded row.
  for (int i = 1, n = Records(queue_); i <= n; ++i) {
    Get(queue_, i);
    rows.push_back(Row{std::string(buffer_.begin(), buffer_.end())});
  }
  return rows;
}

void Browse::Show(const std::vector<Row>& rows, int selected) {
  Free(queue_);
  for (const Row& row : rows) {
    std::memcpy(buffer_.data(), row.record.data(), buffer_.size());
    Add(queue_);
  }
  Clear();
  // The highlight is clamped into the new page; 0 when the page is empty.
  w_.Set(def_.list, PROP::Selected, rows.empty() ? 0 : std::clamp(selected, 1, int(rows.size())));
  SetThumb();
}

int Browse::Rows() {
  return failed_ ? 0 : QueueRows(queue_);
}

int Browse::Selected() {
  // The control's value is clamped, so 0 or a value past the end reads as the first or last row.
  return Rows() == 0 ? 0 : std::clamp(w_.GetInt(def_.list, PROP::Selected), 1, Rows());
}

// Rows that fit in the list as it is now (its height and its format's header).
int Browse::PageRows() {
  const ListFontMetrics font;
  int rows = ListPageRows(ParseListFormat(w_.Get(def_.list, PROP::Format), font),
                          w_.GetInt(def_.list, PROP::Height), font);
  // At least 1, so even a list too short for a row still loads one.
  return std::max(rows, 1);
}

// Up to `most` records from `position` on in one direction, nearest first; the record at
// `position` itself only when `inclusive`.
std::vector<Browse::Row> Browse::ReadFrom(const std::string& position, bool forward, bool inclusive,
                                          int most) {
  std::vector<Row> rows;
  // A zero count or an empty position reads nothing and leaves the view unmoved.
  if (most <= 0 || position.empty()) return rows;
  Reset(view_->Declaration(), position);
  if (ErrorCode() != 0) return rows;
  bool first = true;
  while (int(rows.size()) < most && Read(forward)) {
    Row row = TakeRow();
    // Only the first read can be the anchor, because RESET lands at or next to `position`. If the
    // anchor's record was deleted, the first record read has a different position and is kept.
    bool anchor = first && PositionOf(queue_, row.record) == position;
    first = false;
    if (anchor && !inclusive) continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<Browse::Row> Browse::ReadFromEnd(bool forward, int most) {
  std::vector<Row> rows;
  Restart();
  while (int(rows.size()) < most && Read(forward))
    rows.push_back(TakeRow());
  return rows;
}

// A page with the record at or after `position` on row `row` (earlier when the view
// ends too soon), that record highlighted.
void Browse::LoadAround(const std::string& position, int row) {
  const int page = PageRows();
  row = std::clamp(row, 1, page);
  // Reads forwards, including the anchor, up to a whole page.
  std::vector<Row> after = ReadFrom(position, true, true, page);
  if (after.empty()) {
    LoadBottom();
    return;
  }
  // Example: a page of 10 and row 4 keep 7 of the forward rows and ask for 3 before them. If only
  // 1 exists before, the next step keeps 9 forward rows, filling the page.
  size_t keep_after = std::min(after.size(), size_t(page - (row - 1)));
  std::vector<Row> before =
      ReadFrom(PositionOf(queue_, after.front().record), false, false, page - int(keep_after));
  keep_after = std::min(after.size(), size_t(page) - before.size());
  // Backward rows come nearest first, so they are reversed to stand above the anchor.
  std::vector<Row> rows(before.rbegin(), before.rend());
  rows.insert(rows.end(), after.begin(), after.begin() + long(keep_after));
  // Highlights the anchor's row, which follows the rows read before it.
  Show(rows, int(before.size()) + 1);
}

void Browse::LoadTop() {
  if (failed_) return;
  Show(ReadFromEnd(true, PageRows()), 1);
}

void Browse::LoadBottom() {
  if (failed_) return;
  std::vector<Row> rows = ReadFromEnd(false, PageRows());
  // Rows read backwards arrive last-record first.
  std::reverse(rows.begin(), rows.end());
  Show(rows, int(rows.size()));
}

// ---- Scrolling ----

void Browse::ScrollBy(bool down) {
  int selected = Selected();
  // Within the page, only the highlight moves.
  if (down ? selected < Rows() : selected > 1) {
    w_.Set(def_.list, PROP::Selected, selected + (down ? 1 : -1));
    SetThumb();
    return;
  }
  std::vector<Row> rows = Loaded();
  // TakeEvent calls this only when rows are loaded, so front() and back() exist.
  const std::string& edge = down ? rows.back().record : rows.front().record;
  std::vector<Row> more = ReadFrom(PositionOf(queue_, edge), down, false, 1);
  if (more.empty()) return;
  // The opposite end is dropped only on a full page, so a page left short after a resize grows
  // instead.
  const bool full = int(rows.size()) >= PageRows();
  if (down) {
    if (full) rows.erase(rows.begin());
    rows.push_back(std::move(more.front()));
    Show(rows, int(rows.size()));
  } else {
    if (full) rows.pop_back();
    rows.insert(rows.begin(), std::move(more.front()));
    Show(rows, 1);
  }
}

// The highlight moves a page; the page follows it, as far as the view goes.
void Browse::PageBy(bool down) {
  const int page = PageRows();
  std::vector<Row> rows = Loaded();
  // Example, down: page 10, index 3 and 10 more rows make 20 rows. The highlight goes to index 13,
  // 10 rows are dropped, and row 4 is selected. With only 4 more rows, 4 are dropped and the last
  // row, 10, is selected.
  int highlighted = Selected() - 1;  // index into `rows`
  const std::string& edge = down ? rows.back().record : rows.front().record;
  std::vector<Row> more = ReadFrom(PositionOf(queue_, edge), down, false, page);
  if (down) {
    rows.insert(rows.end(), more.begin(), more.end());
    highlighted = std::min(highlighted + page, int(rows.size()) - 1);
    int dropped = std::max(0, int(rows.size()) - page);
    rows.erase(rows.begin(), rows.begin() + dropped);
    Show(rows, highlighted - dropped + 1);
  } else {
    rows.insert(rows.begin(), more.rbegin(), more.rend());
    // Example, up: index 3 with 10 rows read gives 3 again (row 4); with 2 rows read it gives
    // max(-5, 0), the first row.
    highlighted = std::max(highlighted + int(more.size()) - page, 0);
    if (int(rows.size()) > page) rows.resize(size_t(page));
    Show(rows, highlighted + 1);
  }
}

// ---- Locator and thumb ----

void Browse::BuildStops() {
  text_stops_.clear();
  number_stops_.clear();
  // The first and last records pass through the buffer; what it held (a record just
  // written, a key value to position at) is given back.
  KeepBuffer keep(*def_.file);
  const int field = Order().sort_field;
  Restart();
  // If the view is empty, the stops stay empty and SetThumb leaves the thumb at 0.
  if (Read(true)) {
    std::string first = FieldText(*def_.file, field);
    double first_number = FieldNumber(*def_.file, field);
    Restart();
    if (Read(false)) {
      if (Order().steps == BrowseSteps::kNumeric)
        number_stops_ = NumericThumbStops(first_number, FieldNumber(*def_.file, field));
      else
        text_stops_ = TextThumbStops(first, FieldText(*def_.file, field),
                                     def_.file->fields[size_t(field) - 1].size);
    }
  }
  Clear();
}

void Browse::SetThumb() {
  int selected = Selected();
  int thumb = 0;
  if (selected > 0) {
    // Reads the highlighted row into buffer_ to get its hidden sort text; a numeric order parses
    // that text with atof.
    Get(queue_, selected);
    std::string value = SortOf(queue_, std::string(buffer_.begin(), buffer_.end()));
    if (Order().steps == BrowseSteps::kNumeric) {
      if (!number_stops_.empty()) thumb = ThumbForNumber(number_stops_, std::atof(value.c_str()));
    } else if (!text_stops_.empty()) {
      thumb = ThumbForText(text_stops_, Upper(value));
    }
  }
  Clear();
  w_.Set(def_.list, PROP::Thumb, thumb);
}

// Positions the list at the key value in the file's buffer: the first record at or after
// it goes on row `row`.
void Browse::LocateAtBuffer(int row) {
  const FileDeclaration& file = *def_.file;
  // Positions the file itself, not the view, by the key value held in the buffer.
  SetFromRecord(file, file.keys[size_t(Order().key)]);
  Next(file);
  // Counted here because this read bypasses the view, whose count ViewRecordsRead returns.
  ++reads_before_;
  std::string position;
  if (ErrorCode() == 0) position = Position(file, file.keys[size_t(Order().key)]);
  // No record at or after the key value, or an error, leaves position empty and shows the last
  // page.
  if (position.empty())
    LoadBottom();
  else
    LoadAround(position, row);
  Clear();
}

void Browse::Locate(char c) {
  // A null or space character does not locate; numeric orders take only digits.
  if (c == 0 || c == ' ') return;
  const BrowseOrder& o = Order();
  if (o.steps == BrowseSteps::kNumeric && (c < '0' || c > '9')) return;
  if (!ResetView()) return;
  // prime sets the key's leading fields first. The typed character then becomes the sort field's
  // value, and the second field is cleared, so the page starts at the first record whose sort
  // field is at or after that character.
  if (o.prime) o.prime();
  SetFieldText(*def_.file, o.sort_field, std::string(1, c));
  if (o.second_field) ClearField(*def_.file, o.second_field);
  LocateAtBuffer(1);
}

void Browse::DragThumb() {
  int p = w_.GetInt(def_.list, PROP::Thumb);
  // Both ends are posted as scroll events, which TakeEvent turns into LoadTop and LoadBottom.
  if (p <= 1) {
    PostEvent(EVENT::ScrollTop, def_.list);
    return;
  }
  if (p >= kThumbStops) {
    PostEvent(EVENT::ScrollBottom, def_.list);
    return;
  }
  if (!ResetView()) return;
  const BrowseOrder& o = Order();
  if (o.steps == BrowseSteps::kNumeric) {
    if (number_stops_.empty()) return;
    if (o.prime) o.prime();
    // Stop p (1-based) becomes the sort field's value, and the list is positioned as the locator
    // does.
    SetFieldNumber(*def_.file, o.sort_field, number_stops_[size_t(p) - 1]);
  } else {
    if (text_stops_.empty()) return;
    if (o.prime) o.prime();
    SetFieldText(*def_.file, o.sort_field, text_stops_[size_t(p) - 1]);
  }
  if (o.second_field) ClearField(*def_.file, o.second_field);
  LocateAtBuffer(1);
}

// ---- Resets ----

void Browse::SetOrder(int order) {
  order = std::clamp(order, 1, int(def_.orders.size()));
  // Choosing the current order again does nothing while a view is open.
  if (order == order_ + 1 && view_) return;
  KeepBuffer keep(*def_.file);
  // Puts the highlighted record in the buffer so LocateAtBuffer finds it under the new key; the
  // guard restores the buffer afterwards.
  const bool had_row = ReadHighlighted();
  const int row = std::max(Selected(), 1);
  order_ = order - 1;
  if (!ResetView()) return;
  if (had_row)
    LocateAtBuffer(row);
  else
    LoadTop();
}

void Browse::Refresh() {
  KeepBuffer keep(*def_.file);
  std::vector<Row> rows = Loaded();
  const int selected = Selected();
  if (!ResetView()) return;
  // A list that was empty or had failed starts again at the top.
  if (rows.empty() || failed_) {
    LoadTop();
    return;
  }
  // Anchors at the first loaded row, so the page keeps its start, or its neighbour's if that
  // record is gone. The old highlight number is then put back, clamped to the new page.
  LoadAround(PositionOf(queue_, rows.front().record), 1);
  if (Rows() > 0) {
    w_.Set(def_.list, PROP::Selected, std::clamp(selected, 1, Rows()));
    SetThumb();
  }
}

void Browse::ResetOnBuffer() {
  KeepBuffer keep(*def_.file);
  // The page is rebuilt with the buffer's record on the row that was highlighted.
  const int row = std::max(Selected(), 1);
  if (!ResetView()) return;
  LocateAtBuffer(row);
}

void Browse::ResetToTop() {
  KeepBuffer keep(*def_.file);
  if (!ResetView()) return;
  LoadTop();
}

bool Browse::ReadHighlighted() {
  int selected = Selected();
  if (selected == 0 || !view_) return false;
  Get(queue_, selected);
  std::string position = PositionOf(queue_, std::string(buffer_.begin(), buffer_.end()));
  // Reads the record by the position stored in the row into the file's buffer.
  Reget(view_->Declaration(), position);
  return ErrorCode() == 0;
}

// ---- Forms, keys and the popup ----

int32_t Browse::Ask(int32_t request) {
  // Without a form, every request is cancelled.
  if (!def_.form) return RESPONSE::Cancelled;
  if (request == REQUEST::Insert) {
    // An insert starts from an empty record with the order's leading key fields primed; the other
    // requests need the highlighted record in the buffer.
    ClearRecord(Instance(*def_.file));
    if (Order().prime) Order().prime();
  } else if (!ReadHighlighted()) {
    return RESPONSE::Cancelled;
  }
  const int32_t response = CallProcedure(def_.form, request);
  // After a completed insert or change, the buffer holds the written record, so the list is
  // positioned on it; a delete or any other response only refreshes.
  if (response == RESPONSE::Completed && request != REQUEST::Delete)
    ResetOnBuffer();
  else
    Refresh();
  w_.Select(def_.list);
  return response;
}

void Browse::PressFor(int keycode) {
  int button = 0;
  switch (keycode) {
    case KEY::MouseLeft2:
    case KEY::CtrlEnter:
      button = def_.change_button;
      break;
    case KEY::Insert:
      button = def_.insert_button;
      break;
    case KEY::Delete:
      button = def_.delete_button;
      break;
    case KEY::MouseRight:
      Popup();
      return;
  }
  // Posts EVENT::Accepted for the button, which TakeEvent then handles through Ask.
  if (button != 0) PostEvent(EVENT::Accepted, button);
}

void Browse::Popup() {
  std::string text;
  for (const BrowsePopupItem& item : def_.popup) {
    if (!text.empty()) text += '|';
    // '|' separates items, and '~' marks one unavailable while the list is empty; the chosen
    // number is 1-based.
    if (item.needs_row && Rows() == 0) text += '~';
    text += item.text;
  }
  int chosen = kv::Popup(text);
  if (chosen > 0 && chosen <= int(def_.popup.size()))
    PostEvent(EVENT::Accepted, def_.popup[size_t(chosen) - 1].button);
}

bool Browse::TakeEvent() {
  if (Field() == def_.list) {
    // Scrolling reads records through the file buffer; the guard restores it when the event is
    // done.
    KeepBuffer keep(*def_.file);
    const bool rows = Rows() > 0;
    switch (Event()) {
      case EVENT::ScrollUp:
      case EVENT::ScrollDown:
        // List events return true even when there are no rows to act on, so the caller does not
        // handle them again.
        if (rows) ScrollBy(Event() == EVENT::ScrollDown);
        return true;
      case EVENT::PageUp:
      case EVENT::PageDown:
        if (rows) PageBy(Event() == EVENT::PageDown);
        return true;
      case EVENT::ScrollTop:
        if (rows) LoadTop();
        return true;
      case EVENT::ScrollBottom:
        if (rows) LoadBottom();
        return true;
      case EVENT::Locate:
        if (!failed_) Locate(KEY::Character(KeyCode()));
        return true;
      case EVENT::ScrollDrag:
        if (!failed_) DragThumb();
        return true;
      case EVENT::NewSelection:
        SetThumb();
        return true;
      case EVENT::AlertKey:
        PressFor(KeyCode());
        return true;
    }
    return false;
  }
  // A button press is taken only when the list has a form.
  if (Event() != EVENT::Accepted || !def_.form || Field() == 0) return false;
  if (Field() == def_.insert_button) {
    Ask(REQUEST::Insert);
  } else if (Field() == def_.change_button) {
    Ask(REQUEST::Change);
  } else if (Field() == def_.delete_button) {
    Ask(REQUEST::Delete);
  } else {
    return false;
  }
  return true;
}

bool ListWindowEvent(ProcedureScope& proc, Browse& browse, const std::function<void()>& fit,
                     const std::function<void()>& update) {
  // Without an `update` callback, the list is simply read again by Refresh.
  auto update_list = [&] { update ? update() : browse.Refresh(); };
  switch (Event()) {
    case EVENT::OpenWindow:
      proc.OpenWindowEvent(fit, browse.list());
      return true;
    case EVENT::GainFocus:
      proc.GainFocusEvent(fit, update_list);
      return true;
    case EVENT::Sized:
      fit();
      proc.Refresh(update_list);
      return true;
    case EVENT::Rejected:
      proc.RejectedEvent();
      return true;
  }
  return false;
}

}  // namespace kv
