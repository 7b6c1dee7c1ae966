// The clipboard filter's rule, Edit > "Filter Clipboard Contents" in the frame, the
// password list's variant, and the "Clipboard Contents:" field that follows the
// clipboard, through the headless driver.
#include <gtest/gtest.h>

#include <string>

#include "app/clipboard.h"
#include "app/main_frame.h"
#include "app/procedure.h"
#include "runtime/text_trim.h"
#include "tests/app/config_sandbox.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

struct FilterCase {
  const char* what;
  std::string clipboard;
  std::string expected;  // the clipboard afterwards ("" = empty)
};

TEST(ClipboardFilter, KeepsLettersDigitsAndPunctuationAndDropsTheRest) {
  const std::string x10000(10000, 'x');
  const FilterCase cases[] = {
      {"two spaces become one", "a  b", "a b"},
      {"a run of spaces becomes one", "a     b  c", "a b c"},
      {"a tab goes without leaving a space", "a\tb", "ab"},
      {"line ends go", "one\r\ntwo\n", "onetwo"},
      {"a space is compared with what follows it before that goes", "a \t b", "a  b"},
      {"brackets, braces, bar, tilde, underscore, backslash, caret, grave go",
       "[a]{b}|c~d_e\\f^g`h", "abcdefgh"},
      {"codes 33 to 47 stay", "!\"#$%&'()*+,-./", "!\"#$%&'()*+,-./"},
      {"codes 58 to 64 and digits stay", ":;<=>?@0123456789", ":;<=>?@0123456789"},
      {"code 31 stays, code 30 and DEL go",
       "a\x1f\x1e\x7f"
       "b",
       "a\x1f"
       "b"},
      {"bytes above 127 go", "caf\xe9 \xa9 na\xefve \xff", "caf  nave"},
      {"one leading space stays, trailing ones go", "   lead  ", " lead"},
      {"only control characters empty the clipboard", "\x01\x02\t\r\n\x1b", ""},
      {"only unwanted characters and spaces empty it", " _ ~ ", ""},
      {"text beyond 10000 characters is cut off", x10000 + "yyyy", x10000},
      {"the cut comes before the filter", "\t" + x10000 + "z", x10000.substr(1)},
  };
  for (const FilterCase& c : cases) {
    std::string result = FilterClipText(c.clipboard);
    result.erase(result.find_last_not_of(' ') + 1);
    EXPECT_EQ(result, c.expected) << c.what;
  }
}

class ClipboardTest : public ::testing::Test {
 protected:
  void TearDown() override { ClipContents.assign(kClipContentsWidth, ' '); }
  std::string Contents() { return TrimRight(ClipContents); }
  Driver d;
};

TEST_F(ClipboardTest, TheFramesFilterCleansTheClipboardAndSetsClipContents) {
  d.Start(ProgramBody);
  ASSERT_TRUE(d.WaitIdle());
  int frame = d.Find("MAIN$APPFRAME");
  ASSERT_NE(frame, 0);

  d.SetClipboard("Hello,\tworld  [1]\n" + std::string(120, 'q'));
  ASSERT_TRUE(d.ChooseMenu(frame, {"Edit", "Filter Clipboard Contents"}));
  ASSERT_TRUE(d.WaitIdle());
  std::string cleaned = "Hello,world 1" + std::string(120, 'q');
  EXPECT_EQ(d.Clipboard(), cleaned);
  EXPECT_EQ(d.backend().ClipboardFormat(kClipboardHintFormat), "secret");
  EXPECT_EQ(Contents(), cleaned.substr(0, 90));

  d.SetClipboard("\x01\x02\r\n");
  ASSERT_TRUE(d.ChooseMenu(frame, {"Edit", "Filter Clipboard Contents"}));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.backend().ClipboardBlock(), "");
  EXPECT_EQ(Contents(), "");
  ASSERT_TRUE(d.ChooseMenu(frame, {"File", "Exit"}));
  ASSERT_TRUE(d.WaitEnd());
}

// The list's variant reads the clipboard back into ClipContents; the zero byte of the
// clipboard's block and anything after it never reach the result.
TEST_F(ClipboardTest, TheListsFilterReadsTheClipboardBack) {
  d.backend().SetClipboardBlock(std::string("  a__b  c") + '\0' + "junk" + '\0');
  d.Start([] {
    std::string work(kClipWorkSize, ' ');
    FilterClipboard(work, ClipFilterCaller::kList);
  });
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(d.Clipboard(), " ab c");
  EXPECT_EQ(d.backend().ClipboardBlock(), std::string(" ab c") + '\0');
  EXPECT_EQ(ClipContents, " ab c" + std::string(85, ' '));
}

// A window with a "Clipboard Contents:" entry (16) and a button (1), as the list and the
// form have them.
const WindowDef kClipWindow{
    .name = "CLIPTEST$WINDOW",
    .caption = "Clip",
    .at = {0, 0, 200, 60},
    .controls = {ControlDef{.kind = ControlKind::kButton, .field = 1, .text = "&Button"},
                 ControlDef{.kind = ControlKind::kEntry, .field = 16, .picture = "@s90"}},
};

void ClipWindow() {
  ProcedureScope proc("ClipWindow");
  if (!proc.Open(kClipWindow)) return;
  Window& w = proc.window();
  w.Use(16, UseRef::String(&ClipContents, kClipContentsWidth));
  while (w.Accept()) {
    FollowClipboard(w, 16);
    if (Event() == EVENT::OpenWindow) w.Select(1);
    if (Event() == EVENT::Accepted && Field() == 16) AcceptClipContents();
  }
}

TEST_F(ClipboardTest, ClipboardContentsFollowsTheClipboardExceptWhileBeingEdited) {
  d.SetClipboard(std::string(100, 'k'));
  d.Start(ClipWindow);
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("CLIPTEST$WINDOW");
  ASSERT_NE(w, 0);
  EXPECT_EQ(d.Value(w, 16), std::string(90, 'k'));

  // Accepting the field puts its 90 characters, without trailing blanks, on the clipboard.
  ASSERT_TRUE(d.Type(w, 16, "typed  "));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Clipboard(), "typed");
  EXPECT_EQ(d.backend().ClipboardFormat(kClipboardHintFormat), "secret");

  // While the field has the focus the clipboard does not overwrite it.
  ASSERT_TRUE(d.Focus(w, 16));
  d.SetClipboard("elsewhere");
  ASSERT_TRUE(d.Click(w, 1));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(TrimRight(d.Value(w, 16)), "typed");

  // Elsewhere it follows; a clipboard without text shows an empty field and stays empty.
  ASSERT_TRUE(d.Focus(w, 1));
  ASSERT_TRUE(d.Click(w, 1));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(TrimRight(d.Value(w, 16)), "elsewhere");
  d.SetClipboard("");
  ASSERT_TRUE(d.Click(w, 1));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(TrimRight(d.Value(w, 16)), "");
  EXPECT_EQ(d.backend().ClipboardBlock(), "");
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitEnd());
}

}  // namespace
}  // namespace kv
