// The list control on Qt: a queue's rows shown through the format's columns and
// pictures, the list keys and the thumb as scroll events, and a column the person
// resizes written back into the list's format string.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "runtime/picture.h"
#include "runtime/queue.h"
#include "ui/qt/list_view.h"
#include "ui/qt/qt_backend.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

bool RunUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    WaitIdle(50);
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
  }
  return false;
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
  qt::ListView* list = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    std::vector<int> ids = OpenWindowIds();
    id = ids.empty() ? 0 : ids.front();
    list = qobject_cast<qt::ListView*>(backend.ControlWidget(id, 1));
    return list && list->isVisible() && list->topLevelItemCount() == 5;
  }));

  // Rows through the pictures; widths and justification from the column records.
  ASSERT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Service");
  EXPECT_EQ(list->topLevelItem(3)->text(0).toStdString(), "Service 3   ");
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

}  // namespace
}  // namespace kv
