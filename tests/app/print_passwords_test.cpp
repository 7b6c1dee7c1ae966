// The printed password lists through the headless driver, started from File > Print as a
// person would: each order lists every record of the chosen user (whatever the letter
// case of the records' user name) in its key's order and none of another user's, with
// passwords cut to 20 characters and long notes carried whole over the page break; the
// percentage on its estimate of 500 records; Cancel; and the runs that print nothing.
// What was printed is read from the built-in printer's pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/procedures.h"
#include "app/windows/progress_window.h"
#include "tests/app/config_sandbox.h"
#include "tests/app/integrity_fixture.h"
#include "tests/app/print_passwords_fixture.h"
#include "tests/ui/printed_text.h"
#include "tests/ui/sample_report.h"
#include "ui/print_device.h"

namespace kv {
namespace {

using testing::PasswordRow;
using testing::PrintItem;
using testing::PrintItems;
using testing::Words;

const std::string kLongPassword = "p4ssw0rd-of-25-charact";  // with "ers": 25

class PrintPasswordsTest : public testing::DataDirectory {
 protected:
  void SetUp() override {
    DataDirectory::SetUp();
    SetPrintDevice(&device_);
    RegisterProcedures();
  }
  void TearDown() override {
    if (frame_) {
      for (const WindowSnapshot& open : d_.Windows())
        (void)d_.CloseBox(open.id);
      EXPECT_TRUE(d_.WaitEnd());
    }
    SetPrintDevice(nullptr);
    DataDirectory::TearDown();
  }
  void StartProgram() {
    d_.Start(ProgramBody);
    ASSERT_TRUE(d_.WaitIdle());
    frame_ = d_.Find("MAIN$APPFRAME");
    ASSERT_NE(frame_, 0);
  }
  // The text runs of each printed page, in the order they were drawn.
  std::vector<std::vector<std::string>> PrintedPages() {
    std::vector<std::vector<std::string>> pages;
    for (const PagePicture& page : device_.Pages()) {
      pages.emplace_back();
      for (const PictureItem& item : page.items)
        if (item.op == PictureOp::kText) pages.back().push_back(item.text);
    }
    return pages;
  }
  int Preview() { return d_.Find(testing::kPreviewWindow); }

  testing::PageDirectory pages_dir_;
  BuiltinPrintDevice device_;
  Driver d_;
  int frame_ = 0;
};

TEST_F(PrintPasswordsTest, EachOrderListsEveryRecordOfTheUserInItsOrderAndNoneOfAnothers) {
  const std::string note =
      testing::NumberedNote(1200);  // longer than a page, within the memo's 10,000
  testing::SeedPrintData(
      {"Ann", "Bob"},
      {
          {"Ann", "Bank", "https://c.example/login", "zed", "short", "Bank notes"},
          {"ANN", "Mail", "https://a.example", "mike", kLongPassword + "ers", "Mail notes"},
          {"ann", "Forum", "https://b.example", "alpha", "x", note},
          {"Bob", "Aardvark", "https://0.example", "aaron", "bobs-secret", "bobs notes"},
      });
  struct Case {
    const PrintItem& item;
    std::vector<std::string> services;
  };
  const Case cases[] = {
      {PrintItems()[0], {"Bank", "Forum", "Mail"}},
      {PrintItems()[1], {"Mail", "Forum", "Bank"}},  // a., b., c.example
      {PrintItems()[2], {"Forum", "Mail", "Bank"}},  // alpha, mike, zed
  };
  StartProgram();
  size_t printed_before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.item);
    testing::ChoosePrint(d_, frame_, c.item, 1);  // Ann
    int progress = d_.Find(c.item.progress);
    ASSERT_NE(progress, 0);
    EXPECT_EQ(d_.Window(progress)->caption, "Generating Report");
    EXPECT_EQ(d_.Value(progress, PROGRESSFIELD::Task), "");
    EXPECT_EQ(testing::RunProgress(d_, c.item), 1);
    ASSERT_NE(Preview(), 0);
    EXPECT_FALSE(pages_dir_.Files().empty());
    ASSERT_TRUE(d_.ChooseMenu(Preview(), PREVIEW::Print));
    ASSERT_TRUE(d_.WaitIdle());
    EXPECT_EQ(Preview(), 0);
    EXPECT_TRUE(pages_dir_.Files().empty()) << "the page files go with the report";

    ASSERT_EQ(device_.Jobs().size(), size_t(&c - cases) + 1);
    EXPECT_EQ(device_.Jobs().back(), c.item.title);
    std::vector<std::vector<std::string>> all = PrintedPages();
    std::vector<std::vector<std::string>> pages(all.begin() + long(printed_before), all.end());
    printed_before = all.size();
    ASSERT_GE(pages.size(), 2u);
    std::vector<std::string> services, words;
    int first_note_page = 0, last_note_page = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(pages[p].front(), c.item.title);
      // "Page" and the number right-aligned in four places.
      EXPECT_EQ(pages[p].back(), "Page " + std::string(4 - std::to_string(p + 1).size(), ' ') +
                                     std::to_string(p + 1));
      for (const std::string& text : pages[p]) {
        EXPECT_EQ(text.find("Aardvark"), std::string::npos);
        EXPECT_EQ(text.find("bobs"), std::string::npos);
        EXPECT_NE(text, kLongPassword + "ers");
        if (std::find(c.services.begin(), c.services.end(), text) != c.services.end())
          services.push_back(text);
        for (const std::string& w : Words(text)) {
          if (w == "n1") first_note_page = int(p) + 1;
          if (w == "n1200") last_note_page = int(p) + 1;
          words.push_back(w);
        }
      }
    }
    EXPECT_EQ(services, c.services);
    // The password's first 20 characters, and the note whole, over more than one page.
    EXPECT_NE(std::find(words.begin(), words.end(), kLongPassword.substr(0, 20)), words.end());
    EXPECT_LT(first_note_page, last_note_page);
    auto at = words.begin();
    for (const std::string& want : Words(note)) {
      at = std::find(at, words.end(), want);
      ASSERT_NE(at, words.end()) << "missing from the printed pages: " << want;
    }
  }
}

TEST_F(PrintPasswordsTest, ThePercentageReaches100AtThe500thRecordAndStays) {
  std::vector<PasswordRow> rows;
  for (int i = 1; i <= 1000; ++i)
    rows.push_back({"Ann", "service" + std::to_string(10000 + i), "", "", "pw", ""});
  testing::SeedPrintData({"Ann"}, rows);
  StartProgram();
  const PrintItem& item = PrintItems()[0];
  testing::ChoosePrint(d_, frame_, item, 1);  // the only user: chosen at once
  int w = d_.Find(item.progress);
  ASSERT_NE(w, 0);
  EXPECT_EQ(d_.Value(w, PROGRESSFIELD::Percent), "0% Completed");
  // The first record is read as the window opens; each tick prints 25 and reads 25.
  struct Step {
    int ticks;  // in all
    const char* percent;
    const char* bar;
  };
  int fired = 0;
  for (const Step& step : {Step{1, "  5% Completed", "5"}, Step{19, " 95% Completed", "95"},
                           Step{20, "100% Completed", "100"}, Step{39, "100% Completed", "100"}}) {
    for (; fired < step.ticks; ++fired) {
      ASSERT_TRUE(d_.FireTimer(w));
      ASSERT_TRUE(d_.WaitIdle());
    }
    EXPECT_EQ(d_.Value(w, PROGRESSFIELD::Percent), step.percent) << step.ticks;
    EXPECT_EQ(d_.Value(w, PROGRESSFIELD::Progress), step.bar) << step.ticks;
  }
  // The 40th tick reads past the 1,000th record: the report is complete.
  EXPECT_EQ(testing::RunProgress(d_, item), 1);
  ASSERT_NE(Preview(), 0);
  ASSERT_TRUE(d_.ChooseMenu(Preview(), PREVIEW::Exit));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_TRUE(device_.Jobs().empty()) << "Exit prints nothing";
  EXPECT_TRUE(pages_dir_.Files().empty());
}

TEST_F(PrintPasswordsTest, CancelOrTheCloseBoxDuringPrintingShowsNoPreviewAndPrintsNothing) {
  std::vector<PasswordRow> rows;
  for (int i = 1; i <= 200; ++i)
    rows.push_back({"Ann", "service" + std::to_string(1000 + i), "", "", "pw", "a note"});
  testing::SeedPrintData({"Ann"}, rows);
  StartProgram();
  for (bool cancel_button : {true, false}) {
    SCOPED_TRACE(cancel_button ? "Cancel" : "close box");
    const PrintItem& item = PrintItems()[1];
    testing::ChoosePrint(d_, frame_, item, 1);
    int w = d_.Find(item.progress);
    ASSERT_NE(w, 0);
    for (int tick = 0; tick < 3; ++tick) {
      ASSERT_TRUE(d_.FireTimer(w));
      ASSERT_TRUE(d_.WaitIdle());
    }
    EXPECT_FALSE(pages_dir_.Files().empty()) << "pages were made";
    ASSERT_TRUE(cancel_button ? d_.Click(w, PROGRESSFIELD::Cancel) : d_.CloseBox(w));
    ASSERT_TRUE(d_.WaitIdle());
    EXPECT_EQ(d_.Find(item.progress), 0);
    EXPECT_EQ(Preview(), 0);
    EXPECT_TRUE(d_.Shown().empty()) << "nothing to say";
    EXPECT_TRUE(pages_dir_.Files().empty());
  }
  EXPECT_TRUE(device_.Jobs().empty());
  EXPECT_TRUE(device_.Pages().empty());
}

TEST_F(PrintPasswordsTest, NoUserChosenOrNoRecordOfTheUserShowsNothingFurther) {
  testing::SeedPrintData({"Ann", "Bob"}, {{"Bob", "Mail", "https://a.example", "bob", "pw", ""}});
  StartProgram();
  const PrintItem& item = PrintItems()[2];
  // The user choice cancelled: no progress window at all.
  ASSERT_TRUE(d_.ChooseMenu(frame_, {"File", "Print", item.item}));
  ASSERT_TRUE(d_.WaitIdle());
  int choice = d_.Find("Select User");
  ASSERT_NE(choice, 0);
  ASSERT_TRUE(d_.Click(choice, SELECTUSERS::Cancel));
  ASSERT_TRUE(d_.WaitIdle());
  for (const WindowSnapshot& w : d_.Windows())
    EXPECT_TRUE(w.name == "MAIN$APPFRAME" || w.name == "SPLASHR$WINDOW") << w.name;
  // Ann has no records: the progress window closes as it opens, without a preview.
  testing::ChoosePrint(d_, frame_, item, 1);
  EXPECT_EQ(d_.Find(item.progress), 0);
  EXPECT_EQ(Preview(), 0);
  EXPECT_TRUE(d_.Shown().empty());
  EXPECT_TRUE(pages_dir_.Files().empty());
  EXPECT_TRUE(device_.Jobs().empty());
}

// A list that cannot be made whole (no printer to lay the pages out for, page files that
// cannot be written) says why once the progress window has closed, and shows no preview.
TEST_F(PrintPasswordsTest, AListThatCannotBeMadeSaysWhyAndShowsNoPreview) {
  std::vector<PasswordRow> rows;
  for (int i = 1; i <= 60; ++i)
    rows.push_back({"Ann", "service" + std::to_string(100 + i), "", "", "pw", ""});
  testing::SeedPrintData({"Ann"}, rows);
  StartProgram();
  struct Case {
    const char* what;
    std::function<void(bool)> fault;  // on (true) and off again
    const char* error;
  };
  const Case cases[] = {
      {"no printer", [this](bool on) { device_.SetAvailable(!on); },
       "Unexpected error opening printer device (524)"},
      {"no page file",
       [this](bool on) { setenv("TMPDIR", on ? "/nonexistent/kv" : pages_dir_.path().c_str(), 1); },
       "File Not Found (302)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fault(true);
    const PrintItem& item = PrintItems()[0];
    testing::ChoosePrint(d_, frame_, item, 1);
    (void)testing::RunProgress(d_, item);
    std::optional<Request> box = d_.WaitForRequest();
    c.fault(false);
    ASSERT_TRUE(box);
    EXPECT_EQ(d_.Find(item.progress), 0);
    EXPECT_EQ(box->caption, "Generating Report");
    EXPECT_EQ(box->lines, std::vector<std::string>{"The password list could not be made: " +
                                                   std::string(c.error) + "."});
    ASSERT_TRUE(d_.AnswerMessage(BUTTON::Ok));
    ASSERT_TRUE(d_.WaitIdle());
    EXPECT_EQ(Preview(), 0);
    EXPECT_TRUE(pages_dir_.Files().empty());
  }
  EXPECT_TRUE(device_.Jobs().empty());
}

// "Print" in the preview sends the list to the printer. A printer that refuses the job is
// told once the preview has closed; a job the person cancels (no printer chosen) is not.
TEST_F(PrintPasswordsTest, APrinterThatRefusesThePreviewedListIsToldACancelledJobIsNot) {
  testing::SeedPrintData({"Ann"}, {{"Ann", "Bank", "", "", "pw", ""}});
  StartProgram();
  struct Case {
    const char* what;
    std::function<void(bool)> fault;   // on (true) and off again
    std::vector<std::string> message;  // none when empty
  };
  const Case cases[] = {
      {"refused",
       [this](bool on) { device_.SetRefuseJobs(on); },
       {"The password list could not be printed: Unexpected error opening printer device "
        "(524)."}},
      {"cancelled", [this](bool on) { device_.SetCancelJobs(on); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PrintItem& item = PrintItems()[0];
    testing::ChoosePrint(d_, frame_, item, 1);
    EXPECT_EQ(testing::RunProgress(d_, item), 1);
    ASSERT_NE(Preview(), 0);
    size_t shown_before = d_.Shown().size();
    c.fault(true);
    ASSERT_TRUE(d_.ChooseMenu(Preview(), PREVIEW::Print));
    if (!c.message.empty()) {
      std::optional<Request> box = d_.WaitForRequest();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->caption, "Generating Report");
      EXPECT_EQ(box->lines, c.message);
      ASSERT_TRUE(d_.AnswerMessage(BUTTON::Ok));
    }
    ASSERT_TRUE(d_.WaitIdle());
    EXPECT_EQ(d_.Shown().size(), shown_before + (c.message.empty() ? 0 : 1));
    c.fault(false);
    EXPECT_EQ(Preview(), 0);
    EXPECT_TRUE(pages_dir_.Files().empty());
  }
  EXPECT_TRUE(device_.Jobs().empty());
  EXPECT_TRUE(device_.Pages().empty());
}

}  // namespace
}  // namespace kv
