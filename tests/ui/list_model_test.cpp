#include "ui/list_model.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "runtime/clock.h"
#include "runtime/errors.h"
#include "ui/events.h"

namespace kv {
namespace {

struct Entry {
  char service[6];
  double amount;
  int32_t colours[4];
  int32_t icon;
  int32_t level;
};

class ListModelTest : public ::testing::Test {
 protected:
  Entry entry{};
  QueueDecl q{sizeof(Entry),
              {{QueueFieldKind::kString, offsetof(Entry, service), 6},
               {QueueFieldKind::kReal, offsetof(Entry, amount), 8},
               {QueueFieldKind::kLong, offsetof(Entry, colours), 4},
               {QueueFieldKind::kLong, offsetof(Entry, colours) + 4, 4},
               {QueueFieldKind::kLong, offsetof(Entry, colours) + 8, 4},
               {QueueFieldKind::kLong, offsetof(Entry, colours) + 12, 4},
               {QueueFieldKind::kLong, offsetof(Entry, icon), 4},
               {QueueFieldKind::kLong, offsetof(Entry, level), 4}},
              reinterpret_cast<unsigned char*>(&entry),
              {}};
  ListModel model;

  void SetUp() override { model.SetQueue(&q); }
  void TearDown() override { Free(q); }
  void AddEntry(const char* service, double amount) {
    BufferField(q, 1).SetText(service);
    BufferField(q, 2).SetNumber(amount);
    for (int i = 0; i < 4; ++i)
      entry.colours[i] = 0x100 * (i + 1);
    entry.icon = 3;
    entry.level = 2;
    Add(q);
  }
};

TEST_F(ListModelTest, CellsGoThroughTheColumnPictures) {
  model.SetFormat("40L~S~@s4@40R~A~@n9.2@");
  AddEntry("mail", 1234.5);
  AddEntry("bank", -2);
  EXPECT_EQ(model.Rows(), 2);
  EXPECT_EQ(model.Cell(1, 0).text, "mail");
  EXPECT_EQ(model.Cell(1, 1).text, " 1,234.50");
  EXPECT_EQ(model.RowText(2), "bank\t    -2.00");
  EXPECT_EQ(model.Cell(3, 0).text, "") << "no such row";
  EXPECT_EQ(model.Cell(1, 2).text, "") << "no such column";

  model.SetFormat("40L~S~40L~A~");  // no pictures: the field without trailing blanks
  EXPECT_EQ(model.RowText(1), "mail\t1234.5");
}

TEST_F(ListModelTest, ReadingRowsLeavesTheProgramsBufferPointerAndErrorAlone) {
  model.SetFormat("40L@s6@");
  AddEntry("one", 1);
  AddEntry("two", 2);
  Get(q, 1);
  Get(q, 9);  // the program's error 30 and POINTER 0
  BufferField(q, 1).SetText("typed");
  EXPECT_EQ(model.Cell(2, 0).text, "two   ");
  EXPECT_EQ(ErrorCode(), 30);
  EXPECT_EQ(BufferField(q, 1).Text(), "typed ");
  EXPECT_EQ(Pointer(q), 0);
}

TEST_F(ListModelTest, ColoursIconsAndTreeLevelsComeFromTheirFields) {
  // The amount (field 2) is followed by its four colours, its icon and its tree level.
  model.SetFormat("40L~S~@s6@40R*IT~A~@n5@");
  AddEntry("one", 1);
  EXPECT_FALSE(model.Cell(1, 0).colours);
  ListCell cell = model.Cell(1, 1);
  EXPECT_EQ(cell.text, "    1");
  EXPECT_TRUE(cell.colours);
  EXPECT_EQ(cell.foreground, 0x100u);
  EXPECT_EQ(cell.selected_background, 0x400u);
  EXPECT_EQ(cell.icon, 3);
  EXPECT_EQ(cell.tree_level, 2);
}

// Which fields a column's colours, icon and tree level come from, through the model.
// The entry: service "one", amount 1 (or -1), colours 0x100..0x400, icon 3, level 2.
TEST_F(ListModelTest, LooksFollowTheFieldsTheModifiersName) {
  const struct {
    const char* format;
    int column;
    double amount;
    uint32_t colours[4];  // all 0 when the column has none
    int icon, tree_level;
  } cases[] = {
      {"40L@s6@40R*IT@n5@", 1, 1, {0x100, 0x200, 0x300, 0x400}, 3, 2},
      {"40L@s6@40R*IT@n5@", 0, 1, {0, 0, 0, 0}, 0, 0},
      // Modifiers right after the first field: the amount is the next field they read.
      {"40LI@s6@", 0, 7, {0, 0, 0, 0}, 7, 0},
      {"40LT(LB)@s6@", 0, -3, {0, 0, 0, 0}, 0, -3},  // a contracted row
      {"40L*@s6@", 0, 1, {1, 0x100, 0x200, 0x300}, 0, 0},
      // -1 in a colour field is no colour: the list's own.
      {"40L*@s6@", 0, -1, {kNoColour, 0x100, 0x200, 0x300}, 0, 0},
      // A numbered column reads its extras after its own field.
      {"40L@s6@40L#3#*T", 1, 1, {0x200, 0x300, 0x400, 3}, 0, 2},
      {"40L#2#IT", 0, 1, {0, 0, 0, 0}, 0x100, 0x200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Free(q);
    model.SetFormat(c.format);
    AddEntry("one", c.amount);
    ListCell cell = model.Cell(1, c.column);
    const bool colours = c.colours[0] || c.colours[1];
    EXPECT_EQ(cell.colours, colours);
    EXPECT_EQ(cell.foreground, c.colours[0]);
    EXPECT_EQ(cell.background, c.colours[1]);
    EXPECT_EQ(cell.selected_foreground, c.colours[2]);
    EXPECT_EQ(cell.selected_background, c.colours[3]);
    EXPECT_EQ(cell.icon, c.icon);
    EXPECT_EQ(cell.tree_level, c.tree_level);
    EXPECT_TRUE(model.HasLooks());
  }
  model.SetFormat("40L@s6@40R~I~@n5@");
  EXPECT_FALSE(model.HasLooks());
  EXPECT_TRUE(IsColour(0xFFFFFF));
  EXPECT_FALSE(IsColour(kNoColour));
}

TEST_F(ListModelTest, NoticesQueueChangesByItsCounter) {
  PinClock(LocalDateTime{2024, 1, 2, 3, 4, 5, 0});
  model.SetFormat("40L@s6@");
  AddEntry("one", 1);
  EXPECT_TRUE(model.Changed());
  model.Seen();
  EXPECT_FALSE(model.Changed());
  Get(q, 1);
  EXPECT_FALSE(model.Changed()) << "reading is no change";
  Put(q);
  EXPECT_TRUE(model.Changed());
  model.Seen();
  Free(q);
  EXPECT_TRUE(model.Changed()) << "emptied";
  model.Seen();
  AddEntry("two", 2);
  EXPECT_TRUE(model.Changed());
  model.Seen();
  // Freed and refilled with as many entries within one tick of a pinned clock: the
  // change counter comes back the same, the queue is still seen to change.
  Free(q);
  AddEntry("new", 3);
  EXPECT_TRUE(model.Changed());
  PinClock(std::nullopt);
}

TEST(ListKeys, Table) {
  const struct {
    int keycode, selected, first, last;
    int event, select;
  } cases[] = {
      {KEY::Up, 1, 1, 10, EVENT::ScrollUp, 0},
      {KEY::Up, 5, 1, 10, 0, 4},
      {KEY::Up, 0, 1, 0, EVENT::ScrollUp, 0},  // an empty list
      {KEY::Down, 10, 1, 10, EVENT::ScrollDown, 0},
      {KEY::Down, 3, 1, 10, 0, 4},
      {KEY::Down, 0, 1, 0, EVENT::ScrollDown, 0},
      {KEY::PgUp, 4, 1, 10, EVENT::PageUp, 0},
      {KEY::PgDn, 4, 1, 10, EVENT::PageDown, 0},
      {KEY::Ctrl | KEY::Home, 4, 1, 10, EVENT::ScrollTop, 0},
      {KEY::Ctrl | KEY::End, 4, 1, 10, EVENT::ScrollBottom, 0},
      {KEY::Home, 4, 1, 10, 0, 1},
      {KEY::End, 4, 1, 10, 0, 10},
      {KEY::ForCharacter('q'), 4, 1, 10, EVENT::Locate, 0},
      {KEY::ForCharacter('Q'), 4, 1, 10, EVENT::Locate, 0},
      {KEY::ForCharacter('7'), 4, 1, 10, EVENT::Locate, 0},
      {KEY::Ctrl | 'Q', 4, 1, 10, 0, 0},
      {KEY::Shift | KEY::Down, 4, 1, 10, 0, 0},
      {KEY::Enter, 4, 1, 10, 0, 0},
  };
  for (const auto& c : cases) {
    ListKeyAction a = ListKey(c.keycode, c.selected, c.first, c.last);
    EXPECT_EQ(a.event, c.event) << std::hex << c.keycode << " at " << c.selected;
    EXPECT_EQ(a.select, c.select) << std::hex << c.keycode << " at " << c.selected;
  }
}

TEST(ListKeys, PageRowsFollowTheFontAndTheHeader) {
  ListFontMetrics font{6, 16};
  EXPECT_EQ(ListPageRows(ParseListFormat("40L~A~", font), 88, font), 10);
  EXPECT_EQ(ListPageRows(ParseListFormat("40L", font), 88, font), 11);
  EXPECT_EQ(ListPageRows(ParseListFormat("40L~A~/40L", font), 88, font), 5);
  EXPECT_EQ(ListPageRows(ParseListFormat("40L~A~", font), 4, font), 1);
}

}  // namespace
}  // namespace kv
