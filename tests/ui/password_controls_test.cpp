// The controls a password form is made of, through the headless driver: a masked entry
// and its reveal button, the strength line under it, a text that holds a limited number
// of characters, and text dragged from one field and dropped on another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless/driver.h"
#include "ui/password_strength.h"
#include "ui/window.h"

namespace kv {
namespace {

constexpr int kSecret = 1, kStrength = 2, kNote = 3, kPlain = 4, kOk = 5;

const WindowDef& PasswordForm() {
  static const WindowDef def{
      .name = "TEST$PASSWORDS",
      .caption = "Passwords",
      .at = {0, 0, 200, 120},
      .menu = {MenuDef{
          .text = "&Edit",
          .items = {MenuDef{.text = "&Copy", .field = -1, .action = StdAction::kCopy},
                    MenuDef{.text = "&Paste", .field = -2, .action = StdAction::kPaste}}}},
      .controls =
          {
              ControlDef{.kind = ControlKind::kEntry,
                         .field = kSecret,
                         .picture = "@s20",
                         .masked = true,
                         .drag_drop = true},
              ControlDef{.kind = ControlKind::kString, .field = kStrength, .strength_of = kSecret},
              ControlDef{
                  .kind = ControlKind::kText, .field = kNote, .max_length = 10, .drag_drop = true},
              ControlDef{.kind = ControlKind::kEntry, .field = kPlain, .picture = "@s20"},
              ControlDef{.kind = ControlKind::kButton, .field = kOk, .text = "&OK"},
          },
  };
  return def;
}

// The form's variables, and the drag and drop events as the program saw them.
struct Program {
  std::string secret = std::string(20, ' ');
  std::string note = std::string(40, ' ');
  std::string plain = std::string(20, ' ');
  std::vector<std::string> seen;  // "Drag 1", "Drop 3 text"

  void Run() {
    Window w;
    ASSERT_TRUE(w.Open(PasswordForm()));
    w.Use(kSecret, UseRef::String(&secret, 20));
    w.Use(kNote, UseRef::String(&note, 40));
    w.Use(kPlain, UseRef::String(&plain, 20));
    while (w.Accept()) {
      if (Event() == EVENT::Drag) seen.push_back("Drag " + std::to_string(Field()));
      if (Event() == EVENT::Drop) {
        seen.push_back("Drop " + std::to_string(Field()) + " " + DropText());
        w.Change(Field(), DropText());
      }
      if (Event() == EVENT::Accepted && Field() == kOk) PostEvent(EVENT::CloseWindow);
    }
  }
};

TEST(PasswordControls, AMaskedEntryShowsDotsUntilRevealedAndKeepsItsContents) {
  Program program;
  Driver d;
  d.Start([&] { program.Run(); });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("TEST$PASSWORDS");
  ASSERT_TRUE(d.Type(w, kSecret, "Tr0ub4dor"));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Shown(w, kSecret), std::string(9, kMaskCharacter));
  EXPECT_EQ(d.Value(w, kSecret), "Tr0ub4dor");
  EXPECT_EQ(program.secret, "Tr0ub4dor" + std::string(11, ' '));
  ASSERT_TRUE(d.Reveal(w, kSecret, true));
  EXPECT_EQ(d.Shown(w, kSecret), "Tr0ub4dor");
  ASSERT_TRUE(d.Reveal(w, kSecret, false));
  EXPECT_EQ(d.Shown(w, kSecret), std::string(9, kMaskCharacter));
  EXPECT_FALSE(d.Reveal(w, kPlain, true));  // only a masked entry has the button
  EXPECT_EQ(d.Shown(w, kPlain), "");
  // Copying from the masked entry copies its contents, not the dots.
  ASSERT_TRUE(d.Focus(w, kSecret));
  ASSERT_TRUE(d.ChooseMenu(w, -1));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Clipboard(), "Tr0ub4dor");
  ASSERT_TRUE(d.Click(w, kOk));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_TRUE(program.seen.empty());  // revealing is no event of the program's
}

TEST(PasswordControls, TheStrengthLineFollowsTheEntryAsThePersonTypes) {
  Program program;
  Driver d;
  d.Start([&] { program.Run(); });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("TEST$PASSWORDS");
  EXPECT_EQ(d.Value(w, kStrength), "");
  ASSERT_TRUE(d.SetValue(w, kSecret, "abc"));  // typed, not yet accepted
  EXPECT_EQ(d.Value(w, kStrength), "Strength: 14 bits, very weak");
  ASSERT_TRUE(d.Key(w, 'D' | KEY::Shift, kSecret));
  ASSERT_TRUE(d.Key(w, '7', kSecret));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(w, kSecret), "abcD7");
  EXPECT_EQ(d.Value(w, kStrength), "Strength: 29 bits, weak");
  ASSERT_TRUE(d.SetValue(w, kSecret, ""));
  EXPECT_EQ(d.Value(w, kStrength), "");
}

TEST(PasswordStrength, EntropyFromLengthAndCharacterClasses) {
  struct Case {
    std::string password;
    int bits;
    std::string rating;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"      ", 0, ""},            // blanks only: no password
      {"aaaaaa  ", 28, "weak"},     // 6 x log2(26) = 28.2; trailing blanks do not count
      {"abcdef", 28, "weak"},       // a pattern scores as random letters do
      {"123456", 19, "very weak"},  // 6 x log2(10)
      {"Abcdef12", 47, "fair"},     // 8 x log2(62) = 47.6
      {"Abcdef12!", 59, "fair"},    // 9 x log2(95) = 59.1
      {"Abcdef12!x", 65, "good"},   // 10 x log2(95)
      {"Kt7-mWq2-Zp!x9#", 98, "strong"},
      {"\xe9t\xe9", 20, "very weak"},  // 3 x log2(26 + 96) = 20.8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    PasswordStrength s = EstimatePasswordStrength(c.password);
    EXPECT_EQ(s.bits, c.bits);
    EXPECT_EQ(std::string(s.rating), c.rating);
  }
}

TEST(PasswordControls, ATextTakesNoMoreThanItsLimitTypedOrPasted) {
  Program program;
  Driver d;
  d.Start([&] { program.Run(); });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("TEST$PASSWORDS");
  ASSERT_TRUE(d.Type(w, kNote, "line one\nline two"));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(w, kNote), "line one\nl");
  EXPECT_EQ(program.note.substr(0, 11), "line one\nl ");
  ASSERT_TRUE(d.Key(w, 'X', kNote));  // full: the key is not taken
  EXPECT_EQ(d.Value(w, kNote), "line one\nl");
  ASSERT_TRUE(d.SetValue(w, kNote, "short"));
  d.SetClipboard("pasted from elsewhere");
  ASSERT_TRUE(d.Focus(w, kNote));
  ASSERT_TRUE(d.ChooseMenu(w, -2));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(w, kNote), "pasted fro");
}

TEST(PasswordControls, TextDraggedOntoAFieldReachesTheProgramAsDragThenDrop) {
  Program program;
  Driver d;
  d.Start([&] { program.Run(); });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("TEST$PASSWORDS");
  ASSERT_TRUE(d.Type(w, kSecret, "hunter2"));
  ASSERT_TRUE(d.DragText(w, kSecret, kNote));  // the contents, not the dots
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(w, kNote), "hunter2");
  EXPECT_FALSE(d.Drop(w, kPlain, "x"));  // a field that takes no drops
  ASSERT_TRUE(d.Drop(w, kSecret, "from another program"));
  ASSERT_TRUE(d.Click(w, kOk));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(program.seen,
            (std::vector<std::string>{"Drag 1", "Drop 3 hunter2", "Drop 1 from another program"}));
  EXPECT_EQ(program.note.substr(0, 8), "hunter2 ");
  EXPECT_EQ(program.secret, "from another program");
}

}  // namespace
}  // namespace kv
