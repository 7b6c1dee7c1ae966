// ReportPreview, Preview:JumpToPage and Preview:SelectDisplay.
#include "app/report_preview.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/procedure.h"
#include "app/windows/report_preview.h"
#include "runtime/text_trim.h"
#include "ui/use_variable.h"
#include "ui/window.h"

namespace kv {
namespace {

// The zoom choices in the order of the Zoom menu's items 11 to 16 and of the zoom
// button's popup items 2 to 7.
enum class Zoom { kNone, kPageWidth, k50, k75, k100, k200, k300 };
// ORDER: enum Zoom.
constexpr double kZoomFactors[] = {0, 0, 0.5, 0.75, 1.0, 2.0, 3.0};
// Indexed by Zoom; DrawZoomed shows the entry in status part 3, and never the empty one, because
// it skips kNone.
constexpr const char* kZoomTexts[] = {"",           "Zoom (Page Width)", "Zoom (50%)",
                                      "Zoom (75%)", "Zoom (100%)",       "Zoom (200%)",
                                      "Zoom (300%)"};
// Index 1 is the separator, which ZoomPopup writes as a bare "-"; Popup counts only the real
// items, so "Page Width" comes back as 2.
constexpr const char* kZoomPopup[] = {"No Zoom", "-",    "Page Width", "50%",
                                      "75%",     "100%", "200%",       "300%"};
// Space left between neighbouring thumbnail cells, across and down.
constexpr int kCellGap = 3;

// The number a spin shows, brought within its range: above it the upper limit, below it
// (or no number at all) the lower one.
int32_t SpinValue(Window& w, int field) {
  // High is never below low. Example: with range 1 to 10, "14" gives 10, no text gives 1, and
  // "3.7" gives 3, since the cast truncates.
  int32_t low = w.GetInt(field, PROP::RangeLow);
  int32_t high = std::max(low, w.GetInt(field, PROP::RangeHigh));
  std::optional<double> shown = ui::ParseNumber(w.Get(field, PROP::ScreenText));
  if (!shown) return low;
  return static_cast<int32_t>(std::clamp<double>(*shown, low, high));
}

// EVENT:Rejected on a spin: the value it refused is corrected to the nearest limit.
void CorrectToRange(Window& w, int field) {
  w.Change(field, std::to_string(SpinValue(w, field)));
}

// The preview's state: the first page shown, the grid shape, the zoom and the natural page size.
// Open runs once; each handler changes the state through Next, Previous, Choose and the others,
// and Draw then shows it.
class Preview {
 public:
  Preview(Window& w, QueueDecl& pages) : w_(w), pages_(pages) {}

  void Open();
  void Draw();
  void Next();
  void Previous();
  // Every new selection clears the thumbnail view and the zoom choice, then sets one.
  void Choose(bool thumbnails, Zoom zoom) {
    thumbnails_ = thumbnails;
    zoom_ = zoom;
  }
  void ZoomPopup();
  void ClickThumbnail(int i);
  // The dialog returns current_ unchanged when it is cancelled.
  void JumpToPage() { current_ = PreviewJumpToPage(current_, total_); }
  // The dialog edits across_ and down_ in place; Draw rebuilds the grid when their shape changes.
  void ChangeDisplay() { PreviewSelectDisplay(across_, down_); }
  // A spin's value taken as it shows now (its NewSelection).
  void TakeSpin(int field);

  // Set by Print; ReportPreview turns it into the procedure's response.
  bool print_chosen = false;

 private:
  // Trailing blanks are trimmed; a page outside 1 to total_ gives an empty name.
  std::string PageName(int page) {
    return page >= 1 && page <= total_ ? TrimRight(EntryField(pages_, page, 1).Text())
                                       : std::string();
  }
  void DrawThumbnails(int width, int height);
  void DrawZoomed(int width);
  void DestroyGrid();
  void Place(int field, int x, int y, int width, int height);

  Window& w_;
  QueueDecl& pages_;
  int32_t total_ = 0;
  // In the thumbnail view this is the page in the top-left cell.
  int32_t current_ = 1;
  int32_t across_ = 1;
  int32_t down_ = 1;
  int32_t displayed_ = 0;  // across x down of the grid, 0 when there is none
  // The shape of the thumbnail controls that exist now; DrawThumbnails compares it with across_
  // and down_ to decide whether to rebuild.
  int grid_across_ = 0;
  int grid_down_ = 0;
  bool zoomed_exists_ = false;
  bool thumbnails_ = false;
  Zoom zoom_ = Zoom::kNone;
  // Stays 0 until a zoom is chosen; kNone leaves the last factor in place.
  double factor_ = 0;
  int page_width_ = 0;
  int page_height_ = 0;
  // Page height over width; 1 when the probe reported no size.
  double ratio_ = 1;
};

void Preview::Open() {
  using namespace PREVIEW;
  // The page's natural size: a picture of the first page, measured and let go.
  total_ = QueueRows(pages_);
  // A temporary picture of page 1 is created only to read its size, then destroyed.
  w_.CreateControl({.kind = ControlKind::kImage, .field = NaturalSizeProbe, .text = PageName(1)});
  page_width_ = w_.GetInt(NaturalSizeProbe, PROP::Width);
  page_height_ = w_.GetInt(NaturalSizeProbe, PROP::Height);
  w_.DestroyControl(NaturalSizeProbe);
  // Example: 850 by 1100 gives 1100/850 ≈ 1.294.
  ratio_ = page_width_ > 0 && page_height_ > 0 ? double(page_height_) / page_width_ : 1.0;

  // The spins are bound to the members, so Display shows the members' current values.
  w_.Use(Page, UseRef::Long(&current_));
  w_.Use(Across, UseRef::Long(&across_));
  w_.Use(Down, UseRef::Long(&down_));
  // With one page or none, the spins and the View menu are disabled and the Page spin's upper
  // limit is never set.
  if (total_ <= 1) {
    w_.Disable(Page);
    w_.Disable(Across);
    w_.Disable(Down);
    w_.Disable(ViewMenu);
  } else {
    w_.Set(Page, PROP::RangeHigh, total_);
    w_.Set(Page, PROP::StatusText, "Enter a page number from 1 to " + std::to_string(total_));
  }
  Draw();
}

void Preview::Next() {
  if (thumbnails_) {
    // Moves a full screen only when the next screen's first page exists. With total 10 and a 2 by
    // 2 grid, page 5 goes to 9 (9 and 10 shown, two cells hidden); page 9 stays, since 13 > 10.
    if (current_ + displayed_ <= total_) current_ += displayed_;
  } else if (current_ < total_) {
    ++current_;
  }
}

void Preview::Previous() {
  if (thumbnails_) {
    current_ = std::max(1, current_ - displayed_);
  } else if (current_ > 1) {
    --current_;
  }
}

void Preview::ZoomPopup() {
  // "+" marks the current choice: "No Zoom" in the thumbnail view, else the zoom.
  int marked = thumbnails_ ? 0 : zoom_ == Zoom::kNone ? -1 : static_cast<int>(zoom_) + 1;
  std::string items;
  // Builds "+No Zoom|-|-Page Width|..." with "+" on the marked item and "-" before the others.
  for (int i = 0; i < 8; ++i) {
    if (i) items += '|';
    if (i == 1) {
      items += '-';
      continue;
    }
    items += (i == marked ? '+' : '-') + std::string(kZoomPopup[i]);
  }
  // Any result other than 1 to 7 changes nothing.
  int chosen = Popup(items);
  if (chosen == 1) Choose(true, Zoom::kNone);
  if (chosen >= 2 && chosen <= 7) Choose(false, static_cast<Zoom>(chosen - 1));
}

// i is the cell index, so the chosen page is current_ + i, shown at page width.
void Preview::ClickThumbnail(int i) {
  // A hidden cell cannot be clicked; the page stays within the report all the same.
  current_ = std::clamp(current_ + i, 1, std::max(total_, 1));
  Choose(false, Zoom::kPageWidth);
}

void Preview::TakeSpin(int field) {
  int32_t value = SpinValue(w_, field);
  if (field == PREVIEW::Page) current_ = value;
  if (field == PREVIEW::Across) across_ = value;
  if (field == PREVIEW::Down) down_ = value;
}

void Preview::Place(int field, int x, int y, int width, int height) {
  w_.Set(field, PROP::X, x);
  w_.Set(field, PROP::Y, y);
  w_.Set(field, PROP::Width, width);
  w_.Set(field, PROP::Height, height);
}

void Preview::DestroyGrid() {
  // Each cell owns two controls, the picture and the box over it.
  for (int i = 0; i < grid_across_ * grid_down_; ++i) {
    w_.DestroyControl(PREVIEW::FirstThumbnail + i);
    w_.DestroyControl(PREVIEW::FirstThumbnailBox + i);
  }
  grid_across_ = grid_down_ = 0;
  displayed_ = 0;
}

void Preview::DrawThumbnails(int width, int height) {
  using namespace PREVIEW;
  if (zoomed_exists_) {
    w_.DestroyControl(ZoomedPage);
    zoomed_exists_ = false;
  }
  // The grid is rebuilt only when its shape changed; otherwise the existing controls are just
  // placed again.
  if (across_ != grid_across_ || down_ != grid_down_) {
    DestroyGrid();
    for (int i = 0; i < across_ * down_; ++i) {
      w_.CreateControl({.kind = ControlKind::kImage, .field = FirstThumbnail + i});
      // The frame box lies over its picture and takes the click (key code 1).
      w_.CreateControl(
          {.kind = ControlKind::kBox, .field = FirstThumbnailBox + i, .alerts = {KEY::MouseLeft}});
    }
    grid_across_ = across_;
    grid_down_ = down_;
  }
  displayed_ = across_ * down_;
  // One unit of border on each side and a gap between cells. Example: width 600 and 3 across give
  // (600 - 8) / 3 = 197.
  int cell_width = (width - ((across_ - 1) * kCellGap + 2)) / across_;
  int cell_height = (height - ToolBarHeight - ((down_ - 1) * kCellGap + 2)) / down_;
  // Each picture keeps the page's proportions inside its cell.
  int picture_width = cell_width, picture_height = cell_height;
  // The picture keeps the cell's width when the cell is taller than the page, and its height
  // otherwise. Example: cell 197 by 300 with ratio 1.294 gives 1.52 > 1.294, so the height becomes
  // 254.
  if (double(cell_height) / std::max(cell_width, 1) > ratio_) {
    picture_height = static_cast<int>(cell_width * ratio_);
  } else {
    picture_width = static_cast<int>(cell_height / ratio_);
  }
  for (int i = 0; i < displayed_; ++i) {
    int x = 1 + (i % across_) * (cell_width + kCellGap);
    int y = ToolBarHeight + 1 + (i / across_) * (cell_height + kCellGap);
    int page = current_ + i;
    // Cells past the last page are hidden, together with their boxes.
    bool shown = page <= total_;
    Place(FirstThumbnailBox + i, x, y, cell_width, cell_height);
    Place(FirstThumbnail + i, x + (cell_width - picture_width) / 2,
          y + (cell_height - picture_height) / 2, picture_width, picture_height);
    w_.SetText(FirstThumbnail + i, PageName(page));
    w_.Hide(FirstThumbnail + i, !shown);
    w_.Hide(FirstThumbnailBox + i, !shown);
  }
  w_.Set(0, PROP::StatusText, "No Zoom", 3);
  // Example: page 9, four cells, total 10 gives last 10 and "Pages 9-10 of 10"; from page 10 it
  // gives "Page 10 of 10".
  int last = std::min(current_ + displayed_ - 1, total_);
  std::string of = " of " + std::to_string(total_);
  w_.Set(0, PROP::StatusText,
         displayed_ > 1 && last != current_
             ? "Pages " + std::to_string(current_) + "-" + std::to_string(last) + of
             : "Page " + std::to_string(current_) + of,
         2);
  // With one page the buttons keep the state they already had.
  if (total_ > 1) {
    w_.Enable(PreviousPages, current_ != 1);
    w_.Enable(NextPages, current_ + displayed_ <= total_);
  }
}

void Preview::DrawZoomed(int width) {
  using namespace PREVIEW;
  // The zoomed view throws the thumbnail grid away and creates its one scrolling picture once.
  DestroyGrid();
  if (!zoomed_exists_) {
    w_.CreateControl({.kind = ControlKind::kImage,
                      .field = ZoomedPage,
                      .scroll = true,
                      .alerts = {KEY::MouseLeft}});
    zoomed_exists_ = true;
  }
  if (zoom_ == Zoom::kPageWidth) {
    // Page width means the window's width over the natural width; 800 over 850 gives about 0.94.
    factor_ = double(width) / std::max(page_width_, 1);
  } else if (zoom_ != Zoom::kNone) {
    factor_ = kZoomFactors[static_cast<int>(zoom_)];
  }
  if (zoom_ != Zoom::kNone) w_.Set(0, PROP::StatusText, kZoomTexts[static_cast<int>(zoom_)], 3);
  // Before any zoom choice the factor is 0: the page is shown at its own size.
  double factor = factor_ > 0 ? factor_ : 1.0;
  w_.SetText(ZoomedPage, PageName(current_));
  // Placed under the tool bar at the left, at the natural size times the factor.
  Place(ZoomedPage, 0, ToolBarHeight, static_cast<int>(page_width_ * factor),
        static_cast<int>(page_height_ * factor));
  w_.Set(0, PROP::StatusText, "Page " + std::to_string(current_) + " of " + std::to_string(total_),
         2);
}

void Preview::Draw() {
  using namespace PREVIEW;
  // The window size is read on every draw, so EVENT::Sized needs only Draw.
  int width = w_.GetInt(0, PROP::Width);
  int height = w_.GetInt(0, PROP::Height);
  if (thumbnails_) {
    DrawThumbnails(width, height);
  } else {
    DrawZoomed(width);
  }
  // This relies on the menu items NoZoom to Zoom300 being consecutive and in Zoom's order; NoZoom
  // is checked for the thumbnail view.
  for (int item = NoZoom; item <= Zoom300; ++item) {
    bool checked = thumbnails_ ? item == NoZoom
                               : zoom_ != Zoom::kNone && item == NoZoom + static_cast<int>(zoom_);
    w_.Set(item, PROP::Checked, checked ? 1 : 0);
  }
  // Shows the spins again from their bound members after any change.
  w_.Display(Page);
  w_.Display(Across);
  w_.Display(Down);
}

}  // namespace

void ReportPreview(QueueDecl& pages) {
  using namespace PREVIEW;
  ProcedureScope proc("ReportPreview");
  // With no window, the procedure returns before any response is set.
  if (!proc.Open(ReportPreviewWindow())) return;
  Window& w = proc.window();
  Preview preview(w, pages);
  preview.Open();
  while (w.Accept()) {
    int field = Field();
    switch (Event()) {
      case EVENT::Sized:
        preview.Draw();
        break;
      case EVENT::NewSelection:
        // Only the three spins react to a new selection.
        if (field != Page && field != Across && field != Down) break;
        preview.TakeSpin(field);
        // A new Across or Down switches to the thumbnail view; a new Page keeps the current view.
        if (field != Page) preview.Choose(true, Zoom::kNone);
        preview.Draw();
        break;
      case EVENT::Rejected:
        CorrectToRange(w, field);
        preview.Draw();
        break;
      case EVENT::AlertKey:
        // Page Up and Page Down are posted as presses of the paging buttons, so they run the same
        // code as a click.
        if (KeyCode() == KEY::PgUp) {
          PostEvent(EVENT::Accepted, PreviousPages);
        } else if (KeyCode() == KEY::PgDn) {
          PostEvent(EVENT::Accepted, NextPages);
        } else if (field == ZoomedPage) {
          preview.Choose(true, Zoom::kNone);
          preview.Draw();
        } else if (field >= FirstThumbnailBox && field < FirstThumbnailBox + 100) {
          preview.ClickThumbnail(field - FirstThumbnailBox);
          preview.Draw();
        }
        break;
      case EVENT::Accepted:
        switch (field) {
          case Print:
          case PrintButton:
            preview.print_chosen = true;
            PostEvent(EVENT::CloseWindow);
            break;
          case Exit:
          case ExitButton:
            PostEvent(EVENT::CloseWindow);
            break;
          case ZoomButton:
            preview.ZoomPopup();
            preview.Draw();
            break;
          case Page:
            preview.Draw();
            break;
          case NextPages:
            preview.Next();
            preview.Draw();
            break;
          case PreviousPages:
            preview.Previous();
            preview.Draw();
            break;
          case JumpToPage:
            preview.JumpToPage();
            preview.Draw();
            break;
          case ChangeDisplay:
            preview.ChangeDisplay();
            preview.Draw();
            break;
          default:
            if (field >= NoZoom && field <= Zoom300) {
              // NoZoom chooses the thumbnail view; every other item is the zoom at its offset from
              // NoZoom.
              preview.Choose(field == NoZoom, static_cast<Zoom>(field - NoZoom));
              preview.Draw();
            }
            break;
        }
        break;
    }
  }
  proc.response = preview.print_chosen ? RESPONSE::Completed : RESPONSE::Cancelled;
}

namespace {

// The two dialogs' loop: `first` has the focus, a spin's refused value is corrected to
// its limit, "OK" takes the values (`take`) and closes, "Cancel" (when there is one)
// closes.
void RunSpinDialog(ProcedureScope& proc, int first, int ok, int cancel,
                   const std::function<void(Window&)>& take) {
  Window& w = proc.window();
  while (w.Accept()) {
    switch (Event()) {
      case EVENT::OpenWindow:
        // Focus goes to the first spin only once the window has opened.
        w.Select(first);
        break;
      case EVENT::Rejected:
        CorrectToRange(w, Field());
        break;
      case EVENT::Accepted:
        if (Field() == ok) {
          take(w);
          proc.response = RESPONSE::Completed;
          PostEvent(EVENT::CloseWindow);
        } else if (cancel != 0 && Field() == cancel) {
          PostEvent(EVENT::CloseWindow);
        }
        break;
    }
  }
}

}  // namespace

int32_t PreviewJumpToPage(int32_t current, int32_t total) {
  using namespace JUMPTOPAGE;
  ProcedureScope proc("Preview:JumpToPage");
  if (!proc.Open(JumpToPageWindow())) return current;
  Window& w = proc.window();
  int32_t page = current;
  int32_t chosen = current;
  // The upper limit is at least 1, even for an empty report.
  w.Set(Page, PROP::RangeHigh, std::max(total, 1));
  // The spin is bound to a local, so a cancelled dialog leaves chosen at current.
  w.Use(Page, UseRef::Long(&page));
  // OK takes the spin's shown value brought within range, not the bound local.
  RunSpinDialog(proc, Page, Ok, Cancel, [&chosen](Window& w) { chosen = SpinValue(w, Page); });
  return chosen;
}

void PreviewSelectDisplay(int32_t& across, int32_t& down) {
  using namespace SELECTDISPLAY;
  ProcedureScope proc("Preview:SelectDisplay");
  if (!proc.Open(SelectDisplayWindow())) return;
  Window& w = proc.window();
  // The spins are bound straight to the caller's variables; OK writes both values again, each
  // brought within its range.
  w.Use(Across, UseRef::Long(&across));
  w.Use(Down, UseRef::Long(&down));
  // Passing 0 means this dialog offers no Cancel button.
  RunSpinDialog(proc, Across, Ok, 0, [&across, &down](Window& w) {
    across = SpinValue(w, Across);
    down = SpinValue(w, Down);
  });
}

}  // namespace kv
