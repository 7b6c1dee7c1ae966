// The report engine: page files, text wrapping, the page flow with its page-break rule
// and cut bands, printing collected pages, and the report errors.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "tests/ui/sample_report.h"
#include "ui/headless/driver.h"
#include "ui/page_file.h"
#include "ui/report.h"
#include "ui/window.h"

namespace kv {
namespace {

using testing::kSampleAcross;
using testing::kSampleLine;
using testing::kSampleNoteText;
using testing::kSampleTall;
using testing::kSampleText;

// Page files go to a directory of the test's own, which must be empty at the end; the
// printer is a built-in sheet of the test's own.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPrintDevice(&device_); }
  void TearDown() override { SetPrintDevice(nullptr); }
  std::vector<std::string> Files() { return pages_dir_.Files(); }
  static const ReportDef& TestReport() { return testing::SampleReport(); }

  testing::PageDirectory pages_dir_;
  BuiltinPrintDevice device_;
};

// The text runs of a page, top to bottom.
std::vector<std::string> Texts(const PagePicture& page) {
  std::vector<std::string> out;
  for (const PictureItem& item : page.items)
    if (item.op == PictureOp::kText) out.push_back(item.text);
  return out;
}

std::vector<PagePicture> ReadPages(PageQueue& pages) {
  std::vector<PagePicture> out;
  for (const std::string& name : pages.Names()) {
    PageHeader header;
    PagePicture page;
    EXPECT_TRUE(ReadPageFile(name, &header, &page)) << name;
    out.push_back(page);
  }
  return out;
}

TEST_F(ReportTest, HeaderOfUnequalResolutionsIsInTheLargerOneAndVerifies) {
  // 300 across and 600 down: the width is scaled up to 600 per inch.
  BuiltinPrintDevice device(
      {.width = 2400, .height = 6300, .dpi_x = 300, .dpi_y = 600, .left = 75, .top = 150});
  SetPrintDevice(&device);
  PageQueue pages;
  Report report;
  ASSERT_TRUE(report.Open(TestReport(), &pages.queue));
  report.Print(kSampleLine);
  report.EndPage();
  ASSERT_EQ(pages.Names().size(), 1u);
  std::string path = pages.Names()[0];

  // The file: in TMPDIR, named ZPH..., private to the user.
  EXPECT_EQ(path.rfind(pages_dir_.path() + "/ZPH", 0), 0u) << path;
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char b[22];
  ASSERT_EQ(std::fread(b, 1, 22, f), 22u);
  std::fclose(f);
  auto word = [&b](int at) { return b[at] | b[at + 1] << 8; };
  EXPECT_EQ(word(0) | word(2) << 16, static_cast<int>(kPageFileKey));
  EXPECT_EQ(word(4) | word(6) | word(8), 0);
  EXPECT_EQ(word(10), (2400 + 150) * 2);  // 8.5 inches at 600
  EXPECT_EQ(word(12), 6300 + 300);        // 11 inches at 600
  EXPECT_EQ(word(14), 600);
  EXPECT_EQ(word(16) | word(18), 0);
  EXPECT_EQ(word(20), 0x5711 ^ word(10) ^ word(12) ^ word(14));

  // The page's items are in the header's unit: the title at 0.5 inch down sits at the
  // top offset (0.25 inch) plus 0.5 inch, the same whichever axis.
  PageHeader header;
  PagePicture page;
  ASSERT_TRUE(ReadPageFile(path, &header, &page));
  ASSERT_FALSE(page.items.empty());
  EXPECT_EQ(page.items[0].text, "Sample Report Title");
  EXPECT_EQ(page.items[0].x, 150);
  EXPECT_EQ(page.items[0].y, 150 + 300);

  // A damaged checksum is not a page file.
  b[20] ^= 1;
  EXPECT_FALSE(DecodeHeader(std::string(reinterpret_cast<char*>(b), 22), &header));
  report.Close();
  EXPECT_TRUE(Files().empty());
}

TEST(PagePicture, EveryItemKindRoundTripsAndDamageIsRefused) {
  PagePicture picture;
  picture.items.push_back({.op = PictureOp::kText,
                           .x = 1,
                           .y = -2,
                           .width = 300,
                           .height = 40,
                           .face = "Arial",
                           .font_height = 33,
                           .style = FONT::Bold,
                           .align = TextAlign::kRight,
                           .text = "caf\xE9 & co"});
  picture.items.push_back(
      {.op = PictureOp::kLine, .x = 5, .y = 6, .width = -7, .height = 8, .pen = 3});
  picture.items.push_back({.op = PictureOp::kBox,
                           .x = 9,
                           .y = 10,
                           .width = 11,
                           .height = 12,
                           .pen = 0,
                           .fill = 0xFFFFFF});
  picture.items.push_back(
      {.op = PictureOp::kImage, .x = 0, .y = 0, .width = 50, .height = 60, .text = ":/splash.gif"});
  std::string bytes;
  ASSERT_TRUE(EncodePicture(picture, &bytes));
  PagePicture back;
  ASSERT_TRUE(DecodePicture(bytes, &back));
  EXPECT_EQ(back, picture);
  // Cut anywhere before its end record, or with a wrong tag, it is refused.
  for (size_t n : {size_t{0}, size_t{5}, size_t{10}, bytes.size() - 1})
    EXPECT_FALSE(DecodePicture(std::string_view(bytes).substr(0, n), &back)) << n;
  std::string wrong = bytes;
  wrong[0] = 'X';
  EXPECT_FALSE(DecodePicture(wrong, &back));
  // A run longer than a record can hold is refused as a whole.
  PagePicture huge;
  huge.items.push_back({.op = PictureOp::kText, .text = std::string(70000, 'x')});
  std::string none;
  EXPECT_FALSE(EncodePicture(huge, &none));
  EXPECT_TRUE(none.empty());
}

TEST(WrapText, LinesBreakBetweenWordsAndNoCharacterIsLost) {
  auto measure = [](std::string_view s) { return static_cast<int>(s.size()); };  // 1 a char
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"one  two", 8, {"one  two"}},                  // blanks inside a line stay
      {"one    two", 5, {"one", "two"}},              // blanks at a break go
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},  // a word wider than the line
      {"ab abcdefghijkl", 5, {"ab", "abcde", "fghij", "kl"}},
      {"first\r\nsecond\n\nfourth", 20, {"first", "second", "", "fourth"}},
      {"  indented", 20, {"  indented"}},
      {"no wrap at width 0", 0, {"no wrap at width 0"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WrapText(c.text, c.width, measure), c.lines) << c.text;
}

// A font whose joins are not free: "x" before a blank takes one more. Near the limit the
// whole line is measured, so no line is wider than its width; and a long paragraph is
// measured in about its own length, not once per word over the line so far.
TEST(WrapText, NearTheLimitTheWholeLineIsMeasuredAndLongTextCostsItsLength) {
  size_t measured = 0;
  auto measure = [&measured](std::string_view s) {
    measured += s.size();
    int width = static_cast<int>(s.size());
    for (size_t i = 0; i + 1 < s.size(); ++i)
      width += s[i] == 'x' && s[i + 1] == ' ';
    return width;
  };
  EXPECT_EQ(WrapText("aax bb", 6, measure), (std::vector<std::string>{"aax", "bb"}));
  EXPECT_EQ(WrapText("aax bb", 7, measure), (std::vector<std::string>{"aax bb"}));
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "word" + std::to_string(i) + " ";
  measured = 0;
  std::vector<std::string> lines = WrapText(text, 100, measure);
  for (const std::string& line : lines)
    EXPECT_LE(measure(line), 100) << line;
  EXPECT_GT(lines.size(), 100u);
  EXPECT_LT(measured, 4 * text.size());
}

TEST_F(ReportTest, PagesBreakWhenABandDoesNotFitAndCarryTheirNumbers) {
  PageQueue pages;
  char name[20];
  {
    Report report;
    ASSERT_TRUE(report.Open(TestReport(), &pages.queue));
    report.Use(kSampleText, UseRef::Bytes(name, sizeof name));
    // 8 inches of detail area hold 32 lines of a quarter inch: 100 lines fill 4 pages.
    for (int i = 1; i <= 100; ++i) {
      std::snprintf(name, sizeof name, "Record %-12d", i);
      report.Print(kSampleLine);
    }
    report.EndPage();
    EXPECT_EQ(report.pages(), 4);
    std::vector<PagePicture> read = ReadPages(pages);
    ASSERT_EQ(read.size(), 4u);
    int next = 1;
    for (int p = 0; p < 4; ++p) {
      std::vector<std::string> texts = Texts(read[p]);
      ASSERT_GE(texts.size(), 2u);
      EXPECT_EQ(texts.front(), "Sample Report Title");
      EXPECT_EQ(texts.back(), "Page    " + std::to_string(p + 1));
      for (size_t i = 1; i + 1 < texts.size(); ++i)
        EXPECT_EQ(texts[i], "Record " + std::to_string(next++));
      EXPECT_EQ(texts.size() - 2, p < 3 ? 32u : 4u);
    }
    EXPECT_EQ(next, 101);
    EXPECT_EQ(Files().size(), 4u);
    // Closing removes the report's page files; the destructor closes it.
  }
  EXPECT_TRUE(Files().empty());
}

TEST_F(ReportTest, ABandTallerThanAPageIsCutBetweenLinesAndLosesNone) {
  PageQueue pages;
  std::string note;
  for (int i = 1; i <= 400; ++i)
    note += "Line " + std::to_string(i) + (i % 7 ? " " : "\n");
  char name[20] = "Before";
  Report report;
  ASSERT_TRUE(report.Open(TestReport(), &pages.queue));
  report.Use(kSampleText, UseRef::Bytes(name, sizeof name));
  report.Use(kSampleNoteText, UseRef::String(&note, note.size()));
  report.Print(kSampleLine);
  report.Print(kSampleTall);  // does not fit below "Before": a new page, then cut
  report.EndPage();
  std::vector<PagePicture> read = ReadPages(pages);
  ASSERT_GE(read.size(), 3u);
  EXPECT_EQ(Texts(read[0]),
            (std::vector<std::string>{"Sample Report Title", "Before", "Page    1"}));
  // Every word of the note, in order, across the pages; no text run crosses the detail
  // area's foot (0.25 + 1 + 8 inches at 600 per inch).
  std::string joined;
  for (size_t p = 1; p < read.size(); ++p) {
    for (const PictureItem& item : read[p].items) {
      if (item.op != PictureOp::kText || item.text == "Sample Report Title" ||
          item.text.rfind("Page", 0) == 0)
        continue;
      EXPECT_LE(item.bottom(), 150 + 9 * 600) << item.text;
      joined += item.text + " ";
    }
  }
  std::string expected;
  for (int i = 1; i <= 400; ++i)
    expected += "Line " + std::to_string(i) + " ";
  EXPECT_EQ(joined, expected);
  // The 20-inch box is split with the band: a part on each page.
  for (size_t p = 1; p < read.size(); ++p) {
    int boxes = 0;
    for (const PictureItem& item : read[p].items)
      boxes += item.op == PictureOp::kBox;
    EXPECT_EQ(boxes, 1) << p;
  }
}

TEST_F(ReportTest, ABandGrowsByTheLinesBeyondItsTextBoxAndKeepsTheSpaceBelowIt) {
  // At 600 units an inch: the band 360 high, the text box from 60 to 180.
  const ReportDef def{
      .name = "GROW$REPORT",
      .font = {.face = "Arial", .size = 10},
      .bands = {BandDef{.kind = BandKind::kDetail,
                        .field = 1,
                        .at = {0, 0, 7500, 600},
                        .controls = {ReportControlDef{
                            .kind = ControlKind::kText, .field = 2, .at = {0, 100, 3000, 200}}}}}};
  const BandDef& band = def.bands[0];
  std::string note;
  BandValues values{.value = [&note](int, std::string* raw) {
    *raw = note;
    return true;
  }};
  int line = device_.LineHeight(ControlFont(def, band.controls[0], 600));
  ASSERT_LT(line, 120);
  note = "one line";
  EXPECT_EQ(RecordBand(def, band, values, device_, 600).height, 360);
  note = "1\n2\n3\n4\n5";
  EXPECT_EQ(RecordBand(def, band, values, device_, 600).height, 60 + 5 * line + 180);
}

// A band that may split at the foot: with room for its defined height (the head and the
// note's first line) its note goes on at the top of the next page; with less room it
// moves there whole.
TEST_F(ReportTest, ABandThatMaySplitContinuesItsNoteOnTheNextPage) {
  std::string note;
  for (int i = 1; i <= 40; ++i)
    note += "Note " + std::to_string(i) + "\n";
  std::vector<std::string> notes;
  for (int i = 1; i <= 40; ++i)
    notes.push_back("Note " + std::to_string(i));
  for (int lines : {30, 31}) {
    SCOPED_TRACE(lines);
    PageQueue pages;
    std::string text;
    Report report;
    ASSERT_TRUE(report.Open(TestReport(), &pages.queue));
    report.Use(kSampleNoteText, UseRef::String(&note, note.size()));
    testing::PrintSampleLines(report, lines, &text);
    report.Print(testing::kSampleSplit);
    report.EndPage();
    std::vector<PagePicture> read = ReadPages(pages);
    ASSERT_EQ(read.size(), 2u);
    std::vector<std::string> first = Texts(read[0]), second = Texts(read[1]);
    // After the title and the lines: the head and the note's start, or the footer.
    ASSERT_GE(first.size(), size_t(lines) + 2);
    if (lines == 30) {
      EXPECT_EQ(first[lines + 1], "Split head");
      EXPECT_EQ(first[lines + 2], "Note 1");
      EXPECT_EQ(second[1].rfind("Note ", 0), 0u) << second[1];
    } else {
      EXPECT_EQ(first[lines + 1], "Page    1");
      EXPECT_EQ(second[1], "Split head");
    }
    // Every note line once, in order, none below the detail area's foot.
    std::vector<std::string> printed;
    for (const PagePicture& page : read) {
      for (const PictureItem& item : page.items) {
        if (item.op != PictureOp::kText || item.text.rfind("Note", 0) != 0) continue;
        EXPECT_LE(item.bottom(), 150 + 9 * 600) << item.text;
        printed.push_back(item.text);
      }
    }
    EXPECT_EQ(printed, notes);
  }
}

TEST_F(ReportTest, AcrossBandsFillALineThenWrapToTheNext) {
  PageQueue pages;
  char name[20];
  Report report;
  ASSERT_TRUE(report.Open(TestReport(), &pages.queue));
  report.Use(kSampleText, UseRef::Bytes(name, sizeof name));
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "%-19c", 'A' + i);
    report.Print(kSampleAcross);  // 2.5 inches wide: three to a 7.5-inch line
  }
  report.EndPage();
  std::vector<PagePicture> read = ReadPages(pages);
  ASSERT_EQ(read.size(), 1u);
  std::vector<std::pair<int, int>> at;
  for (const PictureItem& item : read[0].items)
    if (item.text.size() == 1) at.push_back({item.x, item.y});
  int left = 150, top = 150 + 600;
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{
                    {left, top}, {left + 1500, top}, {left + 3000, top}, {left, top + 150}}));
}

TEST_F(ReportTest, PreviewOffPrintsTheCollectedPagesInOrderPassingOverUnreadableOnes) {
  PageQueue pages;
  char name[20];
  Report report;
  ASSERT_TRUE(report.Open(TestReport(), &pages.queue));
  EXPECT_EQ(report.Get(PROP::PreviewOff), "0");
  report.Use(kSampleText, UseRef::Bytes(name, sizeof name));
  for (int i = 1; i <= 70; ++i) {
    std::snprintf(name, sizeof name, "R%-18d", i);
    report.Print(kSampleLine);
  }
  report.EndPage();
  ASSERT_EQ(pages.Names().size(), 3u);
  EXPECT_TRUE(device_.Jobs().empty());
  ::unlink(pages.Names()[1].c_str());  // page 2 can no longer be loaded
  report.Set(PROP::PreviewOff, 1);
  EXPECT_EQ(report.Get(PROP::PreviewOff), "1");
  EXPECT_EQ(device_.Jobs(), std::vector<std::string>{"Sample report"});
  std::vector<PagePicture> printed = device_.Pages();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(Texts(printed[0]).back(), "Page    1");
  EXPECT_EQ(Texts(printed[1]).back(), "Page    3");
  report.Close();
  EXPECT_TRUE(Files().empty());
  EXPECT_FALSE(report.failed());
}

TEST_F(ReportTest, WithoutPreviewPagesGoStraightToThePrinter) {
  char name[20] = "Only";
  Report report;
  ASSERT_TRUE(report.Open(TestReport()));
  EXPECT_EQ(report.Get(PROP::PreviewOff), "1");
  report.Use(kSampleText, UseRef::Bytes(name, sizeof name));
  report.Print(kSampleLine);
  report.Close();  // finishes the last page
  ASSERT_EQ(device_.Pages().size(), 1u);
  EXPECT_EQ(Texts(device_.Pages()[0]),
            (std::vector<std::string>{"Sample Report Title", "Only", "Page    1"}));
  EXPECT_TRUE(Files().empty());

  // A job the system refuses marks the report failed and is posted; nothing is printed.
  device_.SetRefuseJobs(true);
  ASSERT_TRUE(report.Open(TestReport()));
  Clear();
  report.Print(kSampleLine);
  report.Close();
  EXPECT_TRUE(report.failed());
  EXPECT_EQ(ErrorCode(), 524);
  EXPECT_EQ(device_.Pages().size(), 1u);
  device_.SetRefuseJobs(false);

  // A job the person cancels over two pages is neither failed nor posted.
  device_.SetCancelJobs(true);
  ASSERT_TRUE(report.Open(TestReport()));
  Clear();
  report.Print(kSampleLine);
  report.EndPage();
  report.Print(kSampleLine);
  report.Close();
  EXPECT_FALSE(report.failed());
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(device_.Pages().size(), 1u);
  device_.SetCancelJobs(false);
}

TEST_F(ReportTest, Errors) {
  auto error_of = [](const std::function<void()>& step) {
    Clear();
    step();
    return ErrorCode();
  };
  Report report;
  EXPECT_EQ(error_of([&] { report.Print(kSampleLine); }), 538);  // not open
  EXPECT_EQ(error_of([&] { report.EndPage(); }), 539);
  ASSERT_TRUE(report.Open(TestReport()));
  EXPECT_EQ(error_of([&] { report.Open(TestReport()); }), 525);
  EXPECT_EQ(error_of([&] { report.Print(99); }), 538);  // no such detail band
  report.Close();
  device_.SetAvailable(false);
  EXPECT_EQ(error_of([&] { EXPECT_FALSE(report.Open(TestReport())); }), 524);
  EXPECT_FALSE(report.IsOpen());
}

TEST_F(ReportTest, AnEventPostedToAReportControlIsRefused) {
  static const WindowDef window{
      .name = "TEST$WINDOW",
      .controls = {ControlDef{.kind = ControlKind::kButton, .field = 1, .text = "OK"}}};
  std::vector<int> codes;
  Driver d;
  d.Start([&codes] {
    Window w;
    ASSERT_TRUE(w.Open(window));
    Report report;
    ASSERT_TRUE(report.Open(TestReport()));
    Clear();
    PostEvent(EVENT::Accepted, kSampleText);  // a control of the report
    codes.push_back(ErrorCode());
    Clear();
    PostEvent(EVENT::Accepted, 1);  // the window's own button
    codes.push_back(ErrorCode());
    report.Close();
  });
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(codes, (std::vector<int>{522, 0}));
}

TEST_F(ReportTest, AHaltRemovesThePageFilesOfOpenReports) {
  EXPECT_EXIT(
      {
        PageQueue pages;
        Report report;
        if (!report.Open(TestReport(), &pages.queue)) std::_Exit(3);
        report.Print(kSampleLine);
        report.EndPage();
        report.Print(kSampleLine);
        report.EndPage();
        if (Files().size() != 2) std::_Exit(4);
        Fatal(525);
      },
      ::testing::ExitedWithCode(2), "Report is already open");
  EXPECT_TRUE(Files().empty());
}

}  // namespace
}  // namespace kv
