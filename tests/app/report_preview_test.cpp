// The report preview through the headless driver: paging in the single-page and the
// thumbnail views, the zoom menu and button, the spins and their limits, the two
// dialogs, Print and Exit; and the report's page files gone when it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/procedure.h"
#include "app/report_preview.h"
#include "app/windows/report_preview.h"
#include "tests/app/config_sandbox.h"
#include "tests/ui/sample_report.h"
#include "ui/headless/driver.h"
#include "ui/report.h"

namespace kv {
namespace {

using namespace PREVIEW;
using testing::PrintSamplePages;
using testing::SampleReport;

// Each test installs the builtin print device and removes it again, so whatever Print sends can be
// read back from device_.
class ReportPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPrintDevice(&device_); }
  void TearDown() override { SetPrintDevice(nullptr); }
  std::vector<std::string> Files() { return pages_dir_.Files(); }

  // The program: a report of `pages` pages previewed; when the person chooses Print the
  // collected pages are printed; then the report closes.
  void Start(int pages) {
    // The body runs on the driver's program side. names_ keeps the page file names in print order,
    // so PageShown can map a picture's text back to a page number. The report is closed after the
    // preview returns, which is when End expects the page files to be gone.
    d_.Start([this, pages] {
      PageQueue queue;
      Report report;
      std::string text;
      ASSERT_TRUE(report.Open(SampleReport(), &queue.queue));
      PrintSamplePages(report, pages, &text);
      report.EndPage();
      names_ = queue.Names();
      response_ = CallProcedure([&] { ReportPreview(queue.queue); });
      if (response_ == RESPONSE::Completed) report.Set(PROP::PreviewOff, 1);
      report.Close();
    });
    // Start returns only once the preview is up and idle. win_ then holds its id for every other
    // helper.
    ASSERT_TRUE(d_.WaitIdle());
    win_ = d_.Find("REPORTPREVIEW$PREVIEW:WINDOW");
    ASSERT_NE(win_, 0);
  }
  std::string Zone(int zone) {
    std::optional<WindowSnapshot> w = d_.Window(win_);
    // Zones are 1-based. A missing window, or a zone past the last status text, gives "" instead
    // of indexing out of range.
    return w && static_cast<int>(w->status_texts.size()) >= zone ? w->status_texts[zone - 1] : "";
  }
  const ControlSnapshot* Control(int field) {
    // The snapshot is kept in snapshot_, so the returned pointer stays valid until the next call.
    // Tests also read snapshot_->at right after.
    snapshot_ = d_.Window(win_);
    return snapshot_ ? snapshot_->Control(field) : nullptr;
  }
  // The page a picture control shows (1-based), 0 for none.
  int PageShown(int field) {
    // When the control is absent, or its text matches no page name, the loop never returns and the
    // result is 0. A match at names_[4] gives 5.
    const ControlSnapshot* c = Control(field);
    for (size_t i = 0; c && i < names_.size(); ++i)
      if (names_[i] == c->text) return static_cast<int>(i) + 1;
    return 0;
  }
  // Thumbnails as the spins set them: the person turns the spin (NewSelection).
  void Grid(int across, int down) {
    // Each spin is set, posted and waited on before the next one, so Across is applied before Down
    // changes.
    ASSERT_TRUE(d_.SetValue(win_, Across, std::to_string(across)));
    ASSERT_TRUE(d_.Post(win_, EVENT::NewSelection, Across));
    ASSERT_TRUE(d_.WaitIdle());
    ASSERT_TRUE(d_.SetValue(win_, Down, std::to_string(down)));
    ASSERT_TRUE(d_.Post(win_, EVENT::NewSelection, Down));
    ASSERT_TRUE(d_.WaitIdle());
  }
  void Choose(int field) {
    ASSERT_TRUE(d_.ChooseMenu(win_, field));
    ASSERT_TRUE(d_.WaitIdle());
  }
  // End chooses a closing item and waits for the program to finish. It then checks what the
  // preview returned and that closing the report removed every page file.
  void End(int field, int response) {
    ASSERT_TRUE(d_.ChooseMenu(win_, field));
    ASSERT_TRUE(d_.WaitEnd());
    EXPECT_EQ(response_, response);
    EXPECT_TRUE(Files().empty());
  }

  // These are the page files the report writes while it is open. Files() lists them, and End
  // expects the list to be empty.
  testing::PageDirectory pages_dir_;
  BuiltinPrintDevice device_;
  Driver d_;
  int win_ = 0;
  // This holds the page file names in the order the report queued them; index i is page i + 1.
  std::vector<std::string> names_;
  // This is what the preview procedure returned: Completed after Print, Cancelled after Exit.
  int response_ = 0;
  std::optional<WindowSnapshot> snapshot_;
};

TEST_F(ReportPreviewTest, AOnePageReportDisablesTheSpinsAndTheViewMenu) {
  Start(1);
  // With one page there is nothing to page through or lay out, so only the zoom menu stays
  // enabled.
  for (int field : {Page, Across, Down, ViewMenu})
    EXPECT_FALSE(d_.Enabled(win_, field)) << field;
  EXPECT_TRUE(d_.Enabled(win_, ZoomMenu));
  EXPECT_EQ(Zone(2), "Page 1 of 1");
  EXPECT_EQ(Zone(3), "");  // no zoom chosen yet
  EXPECT_EQ(PageShown(ZoomedPage), 1);
  End(Exit, RESPONSE::Cancelled);
  EXPECT_TRUE(device_.Pages().empty());
}

TEST_F(ReportPreviewTest, OpeningShowsTheFirstPageAtItsOwnSizeAndSetsThePageRange) {
  Start(5);
  EXPECT_EQ(Zone(2), "Page 1 of 5");
  // The Page spin's upper limit is the page count, and its status text states the range.
  EXPECT_EQ(Control(Page)->range_high, 5);
  EXPECT_EQ(Control(Page)->status, "Enter a page number from 1 to 5");
  // 8.5 by 11 inches at 64 and 56 dialog units an inch.
  EXPECT_EQ(Control(ZoomedPage)->at, (Rect{0, ToolBarHeight, 544, 616}));
  // There is one page file per printed page while the preview is open.
  EXPECT_EQ(Files().size(), 5u);
  End(ExitButton, RESPONSE::Cancelled);
}

TEST_F(ReportPreviewTest, TwoByTwoThumbnailsPageThroughFivePages) {
  Start(5);
  Grid(2, 2);
  EXPECT_EQ(Zone(2), "Pages 1-4 of 5");
  EXPECT_EQ(Zone(3), "No Zoom");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(PageShown(FirstThumbnail + i), i + 1);
    EXPECT_FALSE(Control(FirstThumbnailBox + i)->hidden);
  }
  EXPECT_EQ(Control(ZoomedPage), nullptr);
  EXPECT_FALSE(d_.Enabled(win_, PreviousPages));
  EXPECT_TRUE(d_.Enabled(win_, NextPages));

  Choose(NextPages);  // 1 + 4 <= 5
  // Four pages forward from page 1 leaves page 5 alone in the first cell, and the other three
  // cells are hidden.
  EXPECT_EQ(Zone(2), "Page 5 of 5");
  EXPECT_EQ(PageShown(FirstThumbnail), 5);
  for (int i = 1; i < 4; ++i)
    EXPECT_TRUE(Control(FirstThumbnail + i)->hidden);
  EXPECT_FALSE(d_.Enabled(win_, NextPages));
  EXPECT_TRUE(d_.Enabled(win_, PreviousPages));
  // Posting Accepted directly skips the disabled menu item, so this checks that the handler itself
  // refuses to page past the end.
  ASSERT_TRUE(d_.Post(win_, EVENT::Accepted, NextPages));  // does nothing now
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Zone(2), "Page 5 of 5");
  // A hidden cell cannot be clicked.
  EXPECT_FALSE(d_.Key(win_, KEY::MouseLeft, FirstThumbnailBox + 2));

  // Page Up steps back like the menu item.
  ASSERT_TRUE(d_.Key(win_, KEY::PgUp));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Zone(2), "Pages 1-4 of 5");

  // Previous from page 3 with 4 pages displayed goes to page 1, not below.
  ASSERT_TRUE(d_.SetValue(win_, Page, "3"));
  ASSERT_TRUE(d_.Post(win_, EVENT::NewSelection, Page));
  ASSERT_TRUE(d_.WaitIdle());
  // From page 3 a 2 by 2 grid holds pages 3, 4 and 5, so the fourth cell is hidden.
  EXPECT_EQ(Zone(2), "Pages 3-5 of 5");
  EXPECT_TRUE(Control(FirstThumbnail + 3)->hidden);
  // Previous steps back by the four cells, 3 - 4 = -1. That is held at page 1, and the Page spin
  // follows.
  Choose(PreviousPages);
  EXPECT_EQ(Zone(2), "Pages 1-4 of 5");
  EXPECT_EQ(d_.Value(win_, Page), "1");
  End(Print, RESPONSE::Completed);
  // All five pages go to the device as one job, named after the report.
  EXPECT_EQ(device_.Pages().size(), 5u);
  EXPECT_EQ(device_.Jobs(), std::vector<std::string>{"Sample report"});
}

TEST_F(ReportPreviewTest, ClickingAThumbnailZoomsItsPageAndClickingThePageGoesBack) {
  Start(8);
  Grid(2, 2);
  ASSERT_TRUE(d_.SetValue(win_, Page, "5"));
  ASSERT_TRUE(d_.Post(win_, EVENT::NewSelection, Page));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Zone(2), "Pages 5-8 of 8");
  // The grid starts at page 5, so cell index 2 is page 5 + 2 = 7. It opens zoomed to the page
  // width.
  ASSERT_TRUE(d_.Key(win_, KEY::MouseLeft, FirstThumbnailBox + 2));  // the third: i = 2
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Zone(2), "Page 7 of 8");
  EXPECT_EQ(Zone(3), "Zoom (Page Width)");
  EXPECT_EQ(PageShown(ZoomedPage), 7);
  EXPECT_EQ(Control(FirstThumbnail), nullptr);
  // At the page's width: as wide as the window.
  EXPECT_EQ(Control(ZoomedPage)->at.width, snapshot_->at.width);

  // Clicking the zoomed page goes back to the 2 by 2 grid, now starting at the page that was
  // zoomed. From 7, only pages 7 and 8 are left to show.
  ASSERT_TRUE(d_.Key(win_, KEY::MouseLeft, ZoomedPage));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Zone(2), "Pages 7-8 of 8");
  EXPECT_EQ(Zone(3), "No Zoom");
  End(Exit, RESPONSE::Cancelled);
}

TEST_F(ReportPreviewTest, SpinValuesOutsideTheirRangeAreCorrectedToTheLimit) {
  Start(5);
  struct Case {
    int field;
    std::string typed, shown;
  } cases[] = {{Across, "12", "10"}, {Down, "0", "1"}, {Page, "9", "5"}, {Page, "0", "1"}};
  // Each typed value is corrected to the nearest limit: Across tops out at 10, Down starts at 1,
  // and Page runs from 1 to the page count of 5.
  for (const Case& c : cases) {
    ASSERT_TRUE(d_.Type(win_, c.field, c.typed));
    ASSERT_TRUE(d_.WaitIdle());
    EXPECT_EQ(d_.Value(win_, c.field), c.shown) << c.field << " " << c.typed;
  }
  End(Exit, RESPONSE::Cancelled);
}

// Menu items 12 to 16 scale the 544-unit width of the page at its own size.
TEST_F(ReportPreviewTest, ZoomMenuButtonAndPagingInTheSinglePageView) {
  Start(5);
  struct Case {
    int item;
    std::string zone;
    double factor;
  } cases[] = {{12, "Zoom (50%)", 0.5},
               {13, "Zoom (75%)", 0.75},
               {14, "Zoom (100%)", 1.0},
               {15, "Zoom (200%)", 2.0},
               {16, "Zoom (300%)", 3.0}};
  for (const Case& c : cases) {
    Choose(c.item);
    EXPECT_EQ(Zone(3), c.zone);
    // At 75%, for example, 544 * 0.75 = 408.
    EXPECT_EQ(Control(ZoomedPage)->at.width, static_cast<int>(544 * c.factor)) << c.zone;
    std::optional<WindowSnapshot> w = d_.Window(win_);
    // Exactly one zoom item is checked: the one just chosen.
    for (int item = NoZoom; item <= Zoom300; ++item)
      EXPECT_EQ(w->MenuItem(item)->checked, item == c.item) << item;
  }
  // The zoom button's popup marks the choice and takes another.
  d_.ScriptPopup(1);  // "No Zoom": the thumbnails
  ASSERT_TRUE(d_.Click(win_, ZoomButton));
  ASSERT_TRUE(d_.WaitIdle());
  ASSERT_FALSE(d_.Shown().empty());
  // The popup lists the zoom choices with a separator after No Zoom. Its last entry is checked
  // because 300% was the last menu choice.
  const Request popup = d_.Shown().back();
  ASSERT_EQ(popup.items.size(), 8u);
  EXPECT_EQ(popup.items[0].text, "No Zoom");
  EXPECT_TRUE(popup.items[1].separator);
  EXPECT_TRUE(popup.items[7].checked);  // 300%
  EXPECT_EQ(Zone(3), "No Zoom");
  EXPECT_EQ(Zone(2), "Page 1 of 5");  // one thumbnail
  d_.ScriptPopup(3);                  // 50%
  ASSERT_TRUE(d_.Click(win_, ZoomButton));
  ASSERT_TRUE(d_.WaitIdle());
  // The popup shown this time marked No Zoom, the choice made before it, in its first entry.
  EXPECT_TRUE(d_.Shown().back().items[0].checked);
  EXPECT_EQ(Zone(3), "Zoom (50%)");

  // Next and Previous, Page Down and Page Up, one page at a time and not past the ends.
  Choose(NextPages);
  ASSERT_TRUE(d_.Key(win_, KEY::PgDn));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Zone(2), "Page 3 of 5");
  EXPECT_EQ(PageShown(ZoomedPage), 3);
  // Four Page Ups from page 3 would reach -1, but the view stops at page 1.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(d_.Key(win_, KEY::PgUp));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Zone(2), "Page 1 of 5");
  End(PrintButton, RESPONSE::Completed);
}

TEST_F(ReportPreviewTest, JumpToAPageAndChangeTheDisplay) {
  Start(5);
  Choose(JumpToPage);
  int jump = d_.Find("PREVIEW:JUMPTOPAGE$JUMPWINDOW");
  ASSERT_NE(jump, 0);
  EXPECT_EQ(d_.Window(jump)->caption, "Jump to a Report Page");
  // The dialog opens on the page currently shown, page 1.
  EXPECT_EQ(d_.Value(jump, JUMPTOPAGE::Page), "1");
  ASSERT_TRUE(d_.Type(jump, JUMPTOPAGE::Page, "4"));
  ASSERT_TRUE(d_.Click(jump, JUMPTOPAGE::Ok));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(d_.Find("PREVIEW:JUMPTOPAGE$JUMPWINDOW"), 0);
  EXPECT_EQ(Zone(2), "Page 4 of 5");

  Choose(JumpToPage);  // cancelled: the page stays
  jump = d_.Find("PREVIEW:JUMPTOPAGE$JUMPWINDOW");
  // The value is set and then cancelled, so the 2 is thrown away and page 4 stays.
  ASSERT_TRUE(d_.SetValue(jump, JUMPTOPAGE::Page, "2"));
  ASSERT_TRUE(d_.Click(jump, JUMPTOPAGE::Cancel));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Zone(2), "Page 4 of 5");

  Choose(ChangeDisplay);
  int select = d_.Find("PREVIEW:SELECTDISPLAY$SELECTWINDOW");
  ASSERT_NE(select, 0);
  EXPECT_EQ(d_.Window(select)->caption, "Change the Report Display");
  // The dialog only sets the Across and Down spins. The zoom stays as it was until No Zoom is
  // chosen below.
  ASSERT_TRUE(d_.SetValue(select, SELECTDISPLAY::Across, "3"));
  ASSERT_TRUE(d_.SetValue(select, SELECTDISPLAY::Down, "2"));
  ASSERT_TRUE(d_.Click(select, SELECTDISPLAY::Ok));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(d_.Value(win_, Across), "3");
  Choose(NoZoom);  // now the grid of 3 by 2 from page 4
  // Six cells from page 4 hold only pages 4 and 5, so cell index 5 is among the hidden ones.
  EXPECT_EQ(Zone(2), "Pages 4-5 of 5");
  EXPECT_EQ(PageShown(FirstThumbnail + 1), 5);
  EXPECT_TRUE(Control(FirstThumbnail + 5)->hidden);
  End(Exit, RESPONSE::Cancelled);
}

}  // namespace
}  // namespace kv
