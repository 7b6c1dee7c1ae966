// A small two-window program, used from start to clean end through the driver: an
// application frame whose menu starts a note list (an MDI child on its own thread); the
// list takes typed notes, refuses an empty one with a message box, and the frame asks
// before it exits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

constexpr int kMenuNotes = -1;
constexpr int kMenuExit = -2;
constexpr int kNotesList = 1;
constexpr int kNoteEntry = 2;
constexpr int kAddButton = 3;
constexpr int kCloseButton = 4;

const WindowDef kFrameDef{
    .name = "NOTES$APPFRAME",
    .kind = WindowKind::kApplication,
    .caption = "Notes",
    .at = {0, 0, 320, 200},
    .resizable = true,
    .status_zones = {-1},
    .menu = {MenuDef{
        .text = "&File",
        .items = {MenuDef{.text = "&Notes",
                          .status = "Browse the notes",
                          .field = kMenuNotes,
                          .hotkey = KEY::Ctrl | 'N'},
                  MenuDef{.separator = true}, MenuDef{.text = "E&xit", .field = kMenuExit}}}},
};

const WindowDef kListDef{
    .name = "BROWSENOTES$QUICKWINDOW",
    .kind = WindowKind::kMdiChild,
    .caption = "Notes List",
    .at = {10, 10, 200, 140},
    .controls =
        {
            ControlDef{.kind = ControlKind::kList,
                       .field = kNotesList,
                       .format = "80L(2)|M~Note~@s30@",
                       .at = {4, 4, 190, 90}},
            ControlDef{.kind = ControlKind::kEntry,
                       .field = kNoteEntry,
                       .use = "NewNote",
                       .picture = "@s30",
                       .at = {4, 100, 120, 12}},
            ControlDef{.kind = ControlKind::kButton,
                       .field = kAddButton,
                       .text = "&Add",
                       .at = {130, 100, 30, 14},
                       .default_button = true},
            ControlDef{.kind = ControlKind::kButton,
                       .field = kCloseButton,
                       .text = "Cl&ose",
                       .at = {164, 100, 30, 14}},
        },
};

std::vector<std::string> g_notes;

void BrowseNotes() {
  std::string new_note(30, ' ');
  Window w;
  if (!w.Open(kListDef)) return;
  w.Use(kNoteEntry, UseRef::String(&new_note, 30));
  while (w.Accept()) {
    if (Event() != EVENT::Accepted) continue;
    switch (Field()) {
      case kAddButton:
        if (new_note.find_first_not_of(' ') == std::string::npos) {
          Message("There is nothing to add.|Type a note first.", "Notes", ICON::Exclamation);
          w.Select(kNoteEntry);
          break;
        }
        g_notes.push_back(new_note.substr(0, new_note.find_last_not_of(' ') + 1));
        w.SetRows(kNotesList, g_notes);
        new_note.assign(30, ' ');
        break;
      case kCloseButton:
        PostEvent(EVENT::CloseWindow);
        break;
    }
  }
}

void Main() {
  Window frame;
  if (!frame.Open(kFrameDef)) return;
  frame.Set(0, PROP::StatusText, "Ready", 1);
  while (frame.Accept()) {
    if (Event() != EVENT::Accepted) continue;
    if (Field() == kMenuNotes) Start(BrowseNotes, 50000);
    if (Field() == kMenuExit &&
        Message("Exit Notes?", "Notes", ICON::Question, BUTTON::Yes | BUTTON::No) == BUTTON::Yes)
      PostEvent(EVENT::CloseWindow);
  }
}

TEST(TwoWindowProgram, ScriptedFromStartToCleanEnd) {
  g_notes.clear();
  Driver d;
  d.Start(Main);
  ASSERT_TRUE(d.WaitIdle());
  int frame = d.Find("NOTES$APPFRAME");
  ASSERT_NE(frame, 0);
  EXPECT_EQ(d.Window(frame)->status_texts, std::vector<std::string>{"Ready"});

  // File > Notes by its hot key starts the list on its own thread.
  ASSERT_TRUE(d.Key(frame, KEY::Ctrl | 'N'));
  ASSERT_TRUE(d.WaitIdle());
  int list = d.Find("Notes List");
  ASSERT_NE(list, 0);
  EXPECT_NE(d.Window(list)->thread, d.Window(frame)->thread);

  // Typing a note keystroke by keystroke, then Enter on the default button.
  ASSERT_TRUE(d.Focus(list, kNoteEntry));
  for (char c : std::string("milk"))
    ASSERT_TRUE(d.Key(list, KEY::ForCharacter(c)));
  ASSERT_TRUE(d.Key(list, KEY::Tab));  // leaves the entry: accepted
  ASSERT_TRUE(d.Click(list, kAddButton));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.Type(list, kNoteEntry, "bread"));
  ASSERT_TRUE(d.Click(list, kAddButton));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Window(list)->Control(kNotesList)->items,
            (std::vector<std::string>{"milk", "bread"}));
  EXPECT_EQ(d.Value(list, kNoteEntry), "");

  // An empty note is refused with a message box, answered when it appears.
  ASSERT_TRUE(d.Click(list, kAddButton));
  std::optional<Request> box = d.WaitForRequest();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->lines,
            (std::vector<std::string>{"There is nothing to add.", "Type a note first."}));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.AnswerMessage(BUTTON::Ok));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Window(list)->focus, kNoteEntry);

  // A second list opens beside the first; closing it leaves the first.
  ASSERT_TRUE(d.ChooseMenu(frame, {"File", "Notes"}));
  ASSERT_TRUE(d.WaitIdle());
  int second = d.Find("Notes List");
  ASSERT_NE(second, list);
  ASSERT_TRUE(d.Click(second, kCloseButton));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_FALSE(d.Window(second));

  // Exit: answered No first, then Yes; the open list is closed at the program's end.
  d.ScriptMessage(BUTTON::No);
  ASSERT_TRUE(d.ChooseMenu(frame, kMenuExit));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_TRUE(d.Window(frame));
  d.ScriptMessage(BUTTON::Yes);
  ASSERT_TRUE(d.ChooseMenu(frame, kMenuExit));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_TRUE(d.Windows().empty());
  EXPECT_EQ(RunningThreads(), 0);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"milk", "bread"}));
}

}  // namespace
}  // namespace kv
