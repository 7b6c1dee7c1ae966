// A small browse over 10,000 sorted names, driven through the headless driver as a person
// would: the list keys scroll, page, jump and locate; the thumb drags; a resized column
// survives closing and reopening the browse through the list's format string.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/queue.h"
#include "ui/headless/driver.h"
#include "ui/list_format.h"
#include "ui/window.h"

namespace kv {
namespace {

constexpr int kList = 1;
constexpr int kPage = 10;
constexpr int kTotal = 10000;

// At the headless font (16-pixel lines) a list 88 dialog units high shows a one-line
// header and 10 rows.
const WindowDef kBrowseDef{
    .name = "BROWSEWORDS$QUICKWINDOW",
    .kind = WindowKind::kWindow,
    .caption = "Words",
    .at = {0, 0, 200, 140},
    .controls = {ControlDef{.kind = ControlKind::kList,
                            .field = kList,
                            .format = "60L(2)|M~Name~@s8@40R(2)M~Number~@n6@",
                            .at = {4, 4, 190, 88},
                            .alerts = {KEY::MouseLeft2}}},
};

// Name i: a letter (400 names each) and four digits, so the names are in sorted order.
std::string NameOf(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "%c%04d", 'a' + i / 400, i % 400);
  return name;
}

struct Row {
  char name[8];
  int32_t number;
};

std::string g_saved_format;  // what the browse saves on close (its INI entry)
std::string g_chosen;        // the row double-clicked

void BrowseWords() {
  Row row{};
  QueueDecl page{sizeof(Row),
                 {{QueueFieldKind::kString, offsetof(Row, name), 8},
                  {QueueFieldKind::kLong, offsetof(Row, number), 4}},
                 reinterpret_cast<unsigned char*>(&row),
                 {}};
  Window w;
  if (!w.Open(kBrowseDef)) return;
  if (!g_saved_format.empty()) w.Set(kList, PROP::Format, g_saved_format);
  w.UseQueue(kList, &page);
  int top = 0;
  // Loads the page starting at record `first` and highlights row `select`.
  auto fill = [&](int first, int select) {
    top = std::clamp(first, 0, kTotal - kPage);
    Free(page);
    for (int i = top; i < top + kPage; ++i) {
      BufferField(page, 1).SetText(NameOf(i));
      BufferField(page, 2).SetNumber(i);
      Add(page);
    }
    w.Set(kList, PROP::Selected, std::clamp(select, 1, kPage));
    w.Set(kList, PROP::Thumb, top * 100 / (kTotal - kPage));
  };
  fill(0, 1);
  while (w.Accept()) {
    if (Field() != kList) {
      if (Event() == EVENT::CloseWindow) g_saved_format = w.Get(kList, PROP::Format);
      continue;
    }
    const int selected = w.GetInt(kList, PROP::Selected);
    switch (Event()) {
      case EVENT::ScrollUp:
        fill(top - 1, 1);
        break;
      case EVENT::ScrollDown:
        fill(top + 1, kPage);
        break;
      case EVENT::PageUp:
        fill(top - kPage, selected);
        break;
      case EVENT::PageDown:
        fill(top + kPage, selected);
        break;
      case EVENT::ScrollTop:
        fill(0, 1);
        break;
      case EVENT::ScrollBottom:
        fill(kTotal - kPage, kPage);
        break;
      case EVENT::ScrollDrag: {
        int p = w.GetInt(kList, PROP::Thumb);
        if (p <= 1)
          PostEvent(EVENT::ScrollTop, kList);
        else if (p >= 100)
          PostEvent(EVENT::ScrollBottom, kList);
        else
          fill((kTotal - kPage) * p / 100, 1);
        break;
      }
      case EVENT::Locate: {
        char c = KEY::Character(KeyCode());
        if (c == ' ') break;
        std::string key(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        int at = 0;
        while (at < kTotal && NameOf(at) < key)
          ++at;
        fill(at, at - std::clamp(at, 0, kTotal - kPage) + 1);
        break;
      }
      case EVENT::AlertKey:
        Get(page, selected);
        g_chosen = BufferField(page, 1).Text();
        break;
    }
  }
}

void TwoBrowses() {
  BrowseWords();
  BrowseWords();
}

class ListBrowse : public ::testing::Test {
 protected:
  void SetUp() override {
    g_saved_format.clear();
    g_chosen.clear();
    d.Start(TwoBrowses);
    ASSERT_TRUE(d.WaitIdle());
    w = d.Find("Words");
    ASSERT_NE(w, 0);
  }
  void Press(int keycode) {
    ASSERT_TRUE(d.Key(w, keycode, kList));
    ASSERT_TRUE(d.WaitIdle());
  }
  // The names shown, first and last, and the selected row.
  std::string Shown() {
    std::optional<WindowSnapshot> s = d.Window(w);
    const ControlSnapshot* c = s ? s->Control(kList) : nullptr;
    if (!c || c->items.empty()) return "none";
    auto name = [](const std::string& r) { return r.substr(0, r.find_first_of(" \t")); };
    return name(c->items.front()) + ".." + name(c->items.back()) + " @" +
           std::to_string(c->selected);
  }

  Driver d;
  int w = 0;
};

TEST_F(ListBrowse, KeysScrollPageJumpAndLocate) {
  std::optional<WindowSnapshot> s = d.Window(w);
  const ControlSnapshot* c = s->Control(kList);
  ASSERT_EQ(c->items.size(), 10u);
  EXPECT_EQ(c->items[3], "a0003   \t     3") << "cells through the column pictures";
  EXPECT_EQ(Shown(), "a0000..a0009 @1");

  struct Step {
    int keycode;
    const char* shown;
  };
  const Step steps[] = {
      {KEY::Up, "a0000..a0009 @1"},                // at the top: nothing above
      {KEY::Down, "a0000..a0009 @2"},              // inside the page: the list moves itself
      {KEY::End, "a0000..a0009 @10"},              // the last row shown
      {KEY::Down, "a0001..a0010 @10"},             // ScrollDown at the last row shown
      {KEY::PgDn, "a0011..a0020 @10"},             // PageDown
      {KEY::Home, "a0011..a0020 @1"},              // the first row shown
      {KEY::Up, "a0010..a0019 @1"},                // ScrollUp at the first row shown
      {KEY::PgUp, "a0000..a0009 @1"},              // PageUp
      {KEY::Ctrl | KEY::End, "y0390..y0399 @10"},  // ScrollBottom
      {KEY::PgDn, "y0390..y0399 @10"},
      {KEY::Ctrl | KEY::Home, "a0000..a0009 @1"},   // ScrollTop
      {KEY::ForCharacter('m'), "m0000..m0009 @1"},  // the locator
      {KEY::ForCharacter('Y'), "y0000..y0009 @1"},
      {KEY::ForCharacter(' '), "y0000..y0009 @1"},   // a blank does nothing
      {KEY::ForCharacter('z'), "y0390..y0399 @10"},  // after every name: the last one
  };
  for (const Step& s : steps) {
    Press(s.keycode);
    EXPECT_EQ(Shown(), s.shown) << std::hex << s.keycode;
  }
  Press(KEY::MouseLeft2);  // alerted on the list
  EXPECT_EQ(g_chosen, "y0399   ");
}

TEST_F(ListBrowse, TheThumbDragsToStops) {
  const struct {
    int position;
    const char* shown;
  } drags[] = {{50, "m0195..m0204 @1"},
               {100, "y0390..y0399 @10"},
               {1, "a0000..a0009 @1"},
               {99, "y0290..y0299 @1"}};
  for (const auto& drag : drags) {
    ASSERT_TRUE(d.DragThumb(w, kList, drag.position));
    ASSERT_TRUE(d.WaitIdle());
    EXPECT_EQ(Shown(), drag.shown) << drag.position;
  }
  EXPECT_EQ(d.Window(w)->Control(kList)->thumb, 98);
}

TEST_F(ListBrowse, RightButtonSelectsTheRow) {
  ASSERT_TRUE(d.RightClickRow(w, kList, 4));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(Shown(), "a0000..a0009 @4");
}

TEST_F(ListBrowse, ColumnWidthsSurviveCloseAndReopen) {
  ASSERT_TRUE(d.ResizeColumn(w, kList, 1, 55));
  ASSERT_TRUE(d.ResizeColumn(w, kList, 0, 90));
  EXPECT_FALSE(d.ResizeColumn(w, kList, 2, 90)) << "no such column";
  EXPECT_EQ(d.Window(w)->Control(kList)->format, "90L(2)|M~Name~@s8@55R(2)M~Number~@n6@");
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(g_saved_format, "90L(2)|M~Name~@s8@55R(2)M~Number~@n6@");
  int again = d.Find("Words");
  ASSERT_NE(again, 0);
  ASSERT_NE(again, w);
  std::optional<WindowSnapshot> s = d.Window(again);
  const ControlSnapshot* c = s->Control(kList);
  EXPECT_EQ(c->format, g_saved_format);
  EXPECT_EQ(ParseListFormat(c->format).columns[0].width_units, 90);
  EXPECT_EQ(c->items.size(), 10u);
  ASSERT_TRUE(d.CloseBox(again));
  ASSERT_TRUE(d.WaitEnd());
}

}  // namespace
}  // namespace kv
