// The list control on Qt: a queue's rows shown through the format's columns and
// pictures, the list keys and the thumb as scroll events, and a column the person
// resizes written back into the list's format string.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "runtime/picture.h"
#include "runtime/queue.h"
#include "tests/qt/run_until.h"
#include "ui/qt/list_view.h"
#include "ui/qt/qt_backend.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

// Waits until the first open window's list (field 1) shows `rows` rows; its window id in
// *id.
qt::ListView* ShownList(QtBackend& backend, int rows, int* id) {
  qt::ListView* list = nullptr;
  bool shown = RunUntil([&] {
    std::vector<int> ids = OpenWindowIds();
    *id = ids.empty() ? 0 : ids.front();
    list = qobject_cast<qt::ListView*>(backend.ControlWidget(*id, 1));
    return list && list->isVisible() && list->topLevelItemCount() == rows;
  });
  return shown ? list : nullptr;
}

constexpr const char* kFormat = "80L(2)|M~Service~@s12@40R(1)~Amount~L@n7@";

const WindowDef kListWindow{
    .name = "LISTVIEW$WINDOW",
    .caption = "Amounts",
    .at = {0, 0, 200, 120},
    .controls =
        {ControlDef{
             .kind = ControlKind::kList, .field = 1, .format = kFormat, .at = {4, 4, 190, 90}},
         ControlDef{
             .kind = ControlKind::kButton, .field = 2, .text = "OK", .at = {150, 100, 40, 14}}},
};

struct Row {
  char service[12];
  int32_t amount;
};

TEST(QtList, ShowsAQueueThroughItsFormatAndKeepsResizedWidths) {
  QtBackend backend;
  std::vector<int> events;
  std::string final_format;
  int dragged_to = -1;
  Begin(&backend, [&] {
    Row row{};
    QueueDecl q{sizeof(Row),
                {{QueueFieldKind::kString, offsetof(Row, service), 12},
                 {QueueFieldKind::kLong, offsetof(Row, amount), 4}},
                reinterpret_cast<unsigned char*>(&row),
                {}};
    for (int i = 0; i < 5; ++i) {
      BufferField(q, 1).SetText("Service " + std::to_string(i));
      BufferField(q, 2).SetNumber(i * 1000);
      Add(q);
    }
    Window w;
    if (!w.Open(kListWindow)) return;
    w.UseQueue(1, &q);
    while (w.Accept()) {
      if (Field() == 1 && Event() != EVENT::NewSelection) events.push_back(Event());
      if (Field() == 1 && Event() == EVENT::ScrollDrag) dragged_to = w.GetInt(1, PROP::Thumb);
      if (Event() == EVENT::Accepted && Field() == 2) PostEvent(EVENT::CloseWindow);
      if (Event() == EVENT::CloseWindow) final_format = w.Get(1, PROP::Format);
    }
    Free(q);
  });
  int id = 0;
  qt::ListView* list = ShownList(backend, 5, &id);
  ASSERT_NE(list, nullptr);

  // Rows through the pictures; widths and justification from the column records.
  ASSERT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Service");
  // The picture pads to its width; a left-justified cell shows the text without the blanks,
  // so a short value is never cut short with an ellipsis.
  EXPECT_EQ(list->topLevelItem(3)->text(0).toStdString(), "Service 3");
  EXPECT_EQ(list->topLevelItem(3)->text(1).toStdString(), FormatFunction(3000.0, "@n7"));
  EXPECT_EQ(list->columnWidth(0), list->format().columns[0].width);
  EXPECT_GT(list->columnWidth(0), list->columnWidth(1) * 3 / 2);
  EXPECT_TRUE(list->topLevelItem(0)->textAlignment(1) & Qt::AlignRight);
  EXPECT_TRUE(list->headerItem()->textAlignment(1) & Qt::AlignLeft) << "the header's own";
  EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_EQ(list->header()->sectionResizeMode(1), QHeaderView::Fixed);

  // The list keys: inside the rows shown the list moves itself; at the edges, on pages,
  // jumps and typed characters the program hears of it.
  list->setFocus();
  list->setCurrentItem(list->topLevelItem(4));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_PageDown);
  QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_M);
  list->thumb()->setValue(40);
  emit list->thumb()->sliderReleased();
  ASSERT_TRUE(RunUntil([&] { return IsIdle() && events.size() >= 5; }));
  EXPECT_EQ(events, (std::vector<int>{EVENT::ScrollDown, EVENT::PageDown, EVENT::ScrollTop,
                                      EVENT::Locate, EVENT::ScrollDrag}));
  EXPECT_EQ(dragged_to, 40);

  // The person drags the first column wider: the format string takes the new width.
  const int wider = list->columnWidth(0) + 60;
  list->header()->resizeSection(0, wider);
  WindowSnapshot s;
  ASSERT_TRUE(RunUntil([&] { return Snapshot(id, &s) && s.Control(1)->format != kFormat; }));
  const std::string resized = s.Control(1)->format;
  ListFormat parsed = ParseListFormat(resized);
  EXPECT_GT(parsed.columns[0].width_units, 80);
  EXPECT_EQ(resized.substr(resized.find('L')), "L(2)|M~Service~@s12@40R(1)~Amount~L@n7@");
  EXPECT_NEAR(list->columnWidth(0), wider, 2) << "shown again at (about) the same width";

  qobject_cast<QPushButton*>(backend.ControlWidget(id, 2))->click();
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
  EXPECT_EQ(final_format, resized);
}

// A list with colours, an icon, a tree, a fixed column and a scrolling column: the
// pixels on screen are the ones the queue's fields ask for.
struct Node {
  char name[8];
  int32_t colours[4];  // foreground, background, selected foreground, selected background
  int32_t size;
  int32_t icon;
  int32_t level;
  char notes[40];
};

constexpr uint32_t kBack = 0x00336699;  // 0x00BBGGRR: red 0x99, green 0x66, blue 0x33
constexpr uint32_t kSelectedBack = 0x0000C000;

const WindowDef kTreeWindow{
    .name = "TREEVIEW$WINDOW",
    .caption = "Nodes",
    .at = {0, 0, 200, 120},
    .controls = {ControlDef{.kind = ControlKind::kList,
                            .field = 1,
                            .format = "[60L*F~Name~@s8@60RIT~Size~@n5@]|~Nodes~"
                                      "200L(2)S(600)~Notes~@s40@",
                            .at = {4, 4, 150, 90}}},
};

bool HasColour(const QImage& image, const QRect& area, QColor colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == colour.rgb()) return true;
  return false;
}

TEST(QtList, DrawsColoursIconsTreesAndKeepsFixedColumnsInPlace) {
  QTemporaryDir dir;
  const std::string icon_file = dir.filePath("red.png").toStdString();
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString(icon_file)));

  QtBackend backend;
  std::vector<int> events;
  Begin(&backend, [&] {
    Node node{};
    QueueDecl q{sizeof(Node), {}, reinterpret_cast<unsigned char*>(&node), {}};
    q.fields.push_back({QueueFieldKind::kString, offsetof(Node, name), 8});
    for (int i = 0; i < 4; ++i)
      q.fields.push_back({QueueFieldKind::kLong, offsetof(Node, colours) + 4 * i, 4});
    q.fields.push_back({QueueFieldKind::kLong, offsetof(Node, size), 4});
    q.fields.push_back({QueueFieldKind::kLong, offsetof(Node, icon), 4});
    q.fields.push_back({QueueFieldKind::kLong, offsetof(Node, level), 4});
    q.fields.push_back({QueueFieldKind::kString, offsetof(Node, notes), 40});
    const int levels[] = {1, 2, 2, 1};
    for (int i = 0; i < 4; ++i) {
      BufferField(q, 1).SetText("node " + std::to_string(i));
      node.colours[0] = 0;
      node.colours[1] = static_cast<int32_t>(kBack);
      node.colours[2] = 0xFFFFFF;
      node.colours[3] = static_cast<int32_t>(kSelectedBack);
      node.size = i * 10;
      node.icon = i == 1 ? 1 : 0;
      node.level = levels[i];
      BufferField(q, 9).SetText(std::string(39, static_cast<char>('a' + i)));
      Add(q);
    }
    Window w;
    if (!w.Open(kTreeWindow)) return;
    w.Set(1, PROP::IconList, icon_file, 1);
    w.UseQueue(1, &q);
    while (w.Accept()) {
      if (Field() == 1) events.push_back(Event());
    }
    Free(q);
  });
  int id = 0;
  qt::ListView* list = ShownList(backend, 4, &id);
  ASSERT_NE(list, nullptr);
  list->setCurrentItem(list->topLevelItem(0));
  list->clearFocus();  // the style's focus mark would tint the selected row
  auto cell = [&](int row, int column) {
    return list->visualItemRect(list->topLevelItem(row))
        .intersected(QRect(list->header()->sectionViewportPosition(column), 0,
                           list->columnWidth(column), 100000));
  };
  auto grab = [&] { return list->viewport()->grab().toImage(); };
  QImage shown = grab();

  // Colours: the right end of a name cell (past its text) is the row's background.
  const QRect name = cell(2, 0);
  EXPECT_EQ(shown.pixel(name.right() - 3, name.center().y()), qRgb(0x99, 0x66, 0x33));
  const QRect chosen = cell(0, 0);

  EXPECT_EQ(shown.pixel(chosen.right() - 3, chosen.center().y()), qRgb(0, 0xC0, 0))
      << "the selected row takes the selected background";

  // The icon: row 2 of the queue (icon 1) shows the red picture, the others none.
  EXPECT_TRUE(HasColour(shown, cell(1, 1), QColor(255, 0, 0)));
  EXPECT_FALSE(HasColour(shown, cell(2, 1), QColor(255, 0, 0)));

  // The tree: a level-2 row's elbow runs down the middle of the second step.
  const QRect child = cell(1, 1);
  const int step = child.height();
  const QRgb line = list->palette().color(QPalette::Mid).rgb();
  EXPECT_EQ(shown.pixel(child.left() + step + step / 2, child.top() + 1), line);
  EXPECT_NE(shown.pixel(child.left() + step / 2, child.top() + 1), line)
      << "top-level rows are not joined";

  // A click on the first row's box (a row with deeper rows after it) asks to contract it.
  const QRect parent = cell(0, 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    QPoint(parent.left() + parent.height() / 2, parent.center().y()));
  ASSERT_TRUE(RunUntil([&] { return IsIdle() && !events.empty(); }));
  EXPECT_EQ(events, std::vector<int>{EVENT::Contracting});

  // The group: its header in a band above the columns' headers, its border after its
  // last column.
  EXPECT_GE(list->header()->height(), 2 * list->fontMetrics().height());
  const QRect size_cell = cell(2, 1);
  EXPECT_EQ(shown.pixel(size_cell.right(), size_cell.center().y()), line);
  EXPECT_NE(shown.pixel(name.right(), name.center().y()), line) << "no border inside the group";

  // The notes scroll inside their column by its own bar.
  QScrollBar* bar = list->ColumnBar(2);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(list->ColumnBar(0), nullptr);
  EXPECT_GT(bar->maximum(), 0);
  const QRect notes = cell(3, 2);
  const QImage before = shown.copy(notes);
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  EXPECT_NE(grab().copy(notes), before) << "the notes moved";

  // Scrolled across, the fixed name column stays where it was; the rest move.
  ASSERT_TRUE(list->fixed_view()->isVisible());
  EXPECT_EQ(list->fixed_view()->width(), list->columnWidth(0));
  list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
  ASSERT_GT(list->horizontalScrollBar()->value(), 0);
  QApplication::processEvents();
  QImage across = list->grab().toImage();
  const QPoint at = list->viewport()->mapTo(list, QPoint(name.right() - 3, name.center().y()));
  EXPECT_EQ(across.pixel(at), qRgb(0x99, 0x66, 0x33));

  ASSERT_TRUE(InputEvent(id, EVENT::CloseWindow));
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
}

// A scrolling group: its two columns' contents move together by one bar under the group,
// while the column before it stays still.
struct Keyed {
  char key[10];
  char first[30];
  char second[30];
};

const WindowDef kGroupWindow{
    .name = "GROUPVIEW$WINDOW",
    .caption = "Keyed",
    .at = {0, 0, 200, 120},
    .controls = {ControlDef{.kind = ControlKind::kList,
                            .field = 1,
                            .format = "40L~Key~@s10@[40L~First~@s30@40L~Second~@s30@]S(200)",
                            .at = {4, 4, 190, 90}}},
};

TEST(QtList, AScrollingGroupMovesItsColumnsTogether) {
  QtBackend backend;
  Begin(&backend, [&] {
    Keyed row{};
    QueueDecl q{sizeof(Keyed), {}, reinterpret_cast<unsigned char*>(&row), {}};
    q.fields.push_back({QueueFieldKind::kString, offsetof(Keyed, key), 10});
    q.fields.push_back({QueueFieldKind::kString, offsetof(Keyed, first), 30});
    q.fields.push_back({QueueFieldKind::kString, offsetof(Keyed, second), 30});
    for (int i = 0; i < 3; ++i) {
      BufferField(q, 1).SetText("key " + std::to_string(i));
      BufferField(q, 2).SetText("first " + std::to_string(i));
      BufferField(q, 3).SetText("second " + std::to_string(i));
      Add(q);
    }
    Window w;
    if (!w.Open(kGroupWindow)) return;
    w.UseQueue(1, &q);
    while (w.Accept()) {
    }
    Free(q);
  });
  int id = 0;
  qt::ListView* list = ShownList(backend, 3, &id);
  ASSERT_NE(list, nullptr);

  // One bar for both of the group's columns, lying under them.
  QScrollBar* bar = list->ColumnBar(1);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(list->ColumnBar(2), bar);
  EXPECT_EQ(list->ColumnBar(0), nullptr);
  EXPECT_EQ(bar->x(), list->viewport()->x() + list->header()->sectionViewportPosition(1));
  EXPECT_EQ(bar->width(), list->columnWidth(1) + list->columnWidth(2));
  EXPECT_GT(bar->maximum(), 0);

  auto cell = [&](int column) {
    return list->visualItemRect(list->topLevelItem(0))
        .intersected(QRect(list->header()->sectionViewportPosition(column), 0,
                           list->columnWidth(column), 100000));
  };
  auto grab = [&] { return list->viewport()->grab().toImage(); };
  const QImage before = grab();
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  const QImage after = grab();
  EXPECT_EQ(after.copy(cell(0)), before.copy(cell(0))) << "the key column stays";
  EXPECT_NE(after.copy(cell(1)), before.copy(cell(1))) << "the first column moved";
  EXPECT_NE(after.copy(cell(2)), before.copy(cell(2))) << "the second column moved";

  ASSERT_TRUE(InputEvent(id, EVENT::CloseWindow));
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
}

// A format with '/' shows each row in two lines: the second line's column starts again at
// the row's start, under the first.
struct TwoLines {
  char first[6];
  int32_t first_colours[4];
  char second[6];
  int32_t second_colours[4];
};

TEST(QtList, ASlashStartsASecondLineInEachRow) {
  QtBackend backend;
  Begin(&backend, [&] {
    TwoLines row{};
    QueueDecl q{sizeof(TwoLines), {}, reinterpret_cast<unsigned char*>(&row), {}};
    q.fields.push_back({QueueFieldKind::kString, offsetof(TwoLines, first), 6});
    for (int i = 0; i < 4; ++i)
      q.fields.push_back({QueueFieldKind::kLong, offsetof(TwoLines, first_colours) + 4 * i, 4});
    q.fields.push_back({QueueFieldKind::kString, offsetof(TwoLines, second), 6});
    for (int i = 0; i < 4; ++i)
      q.fields.push_back({QueueFieldKind::kLong, offsetof(TwoLines, second_colours) + 4 * i, 4});
    for (int i = 0; i < 3; ++i) {
      row.first_colours[1] = row.first_colours[3] = 0x0000FF;    // red
      row.second_colours[1] = row.second_colours[3] = 0xFF0000;  // blue
      Add(q);
    }
    Window w;
    if (!w.Open(WindowDef{.name = "TWOLINES$WINDOW",
                          .caption = "Two lines",
                          .at = {0, 0, 200, 120},
                          .controls = {ControlDef{.kind = ControlKind::kList,
                                                  .field = 1,
                                                  .format = "60L*~Up~@s6@/40L*~Down~@s6@",
                                                  .at = {4, 4, 190, 90}}}}))
      return;
    w.UseQueue(1, &q);
    while (w.Accept()) {
    }
    Free(q);
  });
  int id = 0;
  qt::ListView* list = ShownList(backend, 3, &id);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->isColumnHidden(0));
  EXPECT_TRUE(list->isColumnHidden(1)) << "the second line's column has no section";
  list->clearFocus();
  const QImage shown = list->viewport()->grab().toImage();
  const QRect row = list->visualItemRect(list->topLevelItem(1));
  const int line = row.height() / 2;
  const int down_width = list->format().columns[1].width;
  ASSERT_GT(down_width, 4);
  EXPECT_EQ(shown.pixel(row.left() + 2, row.top() + line / 2), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(row.left() + 2, row.top() + line + line / 2), qRgb(0, 0, 255));
  EXPECT_NE(shown.pixel(row.left() + down_width + 4, row.top() + line + line / 2), qRgb(0, 0, 255))
      << "the second line's column is only as wide as its own width";
  ASSERT_TRUE(InputEvent(id, EVENT::CloseWindow));
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
}

}  // namespace
}  // namespace kv
