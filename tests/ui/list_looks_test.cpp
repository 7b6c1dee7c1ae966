// A list's cell looks and icon list reach what a backend reads: its snapshot.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "runtime/queue.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

// Builds a queue of three rows, each a one-letter name, four colour longs and an icon number, and
// shows it in a two-column list whose first column takes colours and an icon. Before the window
// loop it sets the icon list three ways and saves three reads of it in g_icons_read. The test then
// checks the snapshot's icons, row texts and per-cell looks. A click makes the window replace the
// rows with plain text, after which the snapshot has no looks.
struct Row {
  char name[4];
  int32_t colours[4];
  int32_t icon;
};

std::string g_icons_read;

void ColouredList() {
  Row row{};
  QueueDecl q{sizeof(Row), {}, reinterpret_cast<unsigned char*>(&row), {}};
  // Field order matters: "*I" on the first column reads fields 2 to 5 as its colours and field 6
  // as its icon, after its own field 1.
  q.fields.push_back({QueueFieldKind::kString, offsetof(Row, name), 4});
  for (int i = 0; i < 4; ++i)
    q.fields.push_back({QueueFieldKind::kLong, offsetof(Row, colours) + 4 * i, 4});
  q.fields.push_back({QueueFieldKind::kLong, offsetof(Row, icon), 4});
  for (int i = 0; i < 3; ++i) {
    BufferField(q, 1).SetText(std::string(1, static_cast<char>('a' + i)));
    row.colours[0] = i;
    // A colour field of -1 means no colour, so the snapshot shows kNoColour as the background.
    row.colours[1] = -1;
    row.icon = i;
    Add(q);
  }
  Window w;
  if (!w.Open(WindowDef{.name = "LOOKS$WINDOW",
                        .caption = "Looks",
                        .at = {0, 0, 100, 80},
                        .controls = {ControlDef{.kind = ControlKind::kList,
                                                .field = 1,
                                                .format = "40L*I~Name~@s4@20L~Plain~#1#",
                                                .at = {4, 4, 90, 60}}}}))
    return;
  w.Set(1, PROP::IconList, "one.gif|two.gif");
  // Index 3 appends after the two names set just above; the -1 set leaves the list unchanged.
  w.Set(1, PROP::IconList, "three.pcx", 3);
  w.Set(1, PROP::IconList, "ignored.gif", -1);
  g_icons_read = w.Get(1, PROP::IconList, 2) + "," + w.Get(1, PROP::IconList, 4) + "," +
                 w.Get(1, PROP::IconList);
  w.UseQueue(1, &q);
  while (w.Accept()) {
    if (Event() == EVENT::Accepted) w.SetRows(1, {"x\ty"});
  }
  Free(q);
}

TEST(ListLooks, TheSnapshotCarriesLooksAndIcons) {
  Driver d;
  d.Start(ColouredList);
  ASSERT_TRUE(d.WaitIdle());
  const int w = d.Find("Looks");
  std::optional<WindowSnapshot> s = d.Window(w);
  ASSERT_TRUE(s);
  const ControlSnapshot* c = s->Control(1);
  EXPECT_EQ(g_icons_read, "two.gif,,one.gif|two.gif|three.pcx");
  EXPECT_EQ(c->icons, (std::vector<std::string>{"one.gif", "two.gif", "three.pcx"}));
  ASSERT_EQ(c->items.size(), 3u);
  // Looks are stored row by row, two per row: looks[4] is row 3, column 0, with foreground 2 and
  // icon 2.
  ASSERT_EQ(c->looks.size(), 6u) << "three rows of two columns";
  EXPECT_EQ(c->items[2], "c   \tc");
  EXPECT_TRUE(c->looks[4].colours);
  EXPECT_EQ(c->looks[4].foreground, 2u);
  EXPECT_EQ(c->looks[4].background, kNoColour);
  EXPECT_EQ(c->looks[4].icon, 2);
  EXPECT_FALSE(c->looks[5].colours) << "the plain column";
  // Rows set as texts have no looks.
  ASSERT_TRUE(d.Click(w, 1));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_TRUE(d.Window(w)->Control(1)->looks.empty());
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitEnd());
}

}  // namespace
}  // namespace kv
