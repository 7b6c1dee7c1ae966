// Reports through Qt PrintSupport on the offscreen platform: a previewed report printed
// to a PDF file holds every line (read back with pdftotext), the print set-up dialog
// accepts with "OK", printing with nowhere to print offers the PDF file, the preview
// draws its pages, and SIGTERM during a preview leaves no page file behind.
//
// With KEYVORA_SCREENSHOT_DIR set, the preview test also writes preview-single.png and
// preview-thumbnails.png there (scripts/screenshot --preview).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/report_preview.h"
#include "app/windows/main_windows.h"
#include "app/windows/report_preview.h"
#include "tests/qt/run_until.h"
#include "tests/ui/printed_text.h"
#include "tests/ui/sample_report.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_printer.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

using testing::kSampleNote;
using testing::kSampleNoteText;
using testing::PdfText;
using testing::PrintSampleLines;
using testing::SampleLine;
using testing::SampleReport;
using testing::Words;

// A long note: words of every length, one longer than the note's width.
std::string LongNote() {
  std::string note;
  for (int i = 1; i <= 120; ++i)
    note += "word" + std::to_string(i) + (i % 9 == 0 ? " extraordinarily " : " ");
  return note +
         "Supercalifragilisticexpialidocious0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ end";
}

class QtReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kvpdfXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    out_dir_ = dir;
    backend_ = std::make_unique<QtBackend>();
    backend_->InstallSignalHandlers();
  }
  void TearDown() override {
    EndRun(*backend_);
    backend_.reset();
    std::remove(Pdf().c_str());
    ::rmdir(out_dir_.c_str());
  }
  std::string Pdf() const { return out_dir_ + "/report.pdf"; }
  bool RunToEnd() {
    return RunUntil([] { return !ProgramRunning(); });
  }
  int FindWindow(const std::string& name) {
    for (int id : OpenWindowIds()) {
      WindowSnapshot s;
      if (Snapshot(id, &s) && s.name == name) return id;
    }
    return 0;
  }

  testing::PageDirectory pages_;
  std::string out_dir_;
  std::unique_ptr<QtBackend> backend_;
};

TEST_F(QtReportTest, APreviewedReportPrintedToPdfHoldsEveryLine) {
  qt::Printer().setOutputFormat(QPrinter::PdfFormat);
  qt::Printer().setOutputFileName(QString::fromStdString(Pdf()));
  int pages = 0;
  bool failed = true;
  Begin(backend_.get(), [&] {
    PageQueue queue;
    Report report;
    std::string text, note = LongNote();
    if (!report.Open(SampleReport(), &queue.queue)) return;
    PrintSampleLines(report, 150, &text);
    report.Use(kSampleNoteText, UseRef::String(&note, note.size()));
    report.Print(kSampleNote);
    report.EndPage();
    pages = report.pages();
    report.Set(PROP::PreviewOff, 1);
    report.Close();
    failed = report.failed();
  });
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(failed);
  EXPECT_EQ(pages, 6);
  EXPECT_TRUE(pages_.Files().empty());

  std::string text = PdfText(Pdf());
  ASSERT_FALSE(text.empty()) << "pdftotext read nothing from " << Pdf();
  for (int n = 1; n <= 150; ++n)
    EXPECT_NE(text.find(SampleLine(n) + " "), std::string::npos) << SampleLine(n);
  for (int p = 1; p <= pages; ++p)
    EXPECT_NE(text.find("Page " + std::to_string(p) + " "), std::string::npos) << p;
  // The note's words in order, none lost or cut, except the one word wider than the note,
  // which is broken over lines with all its letters.
  std::vector<std::string> words = Words(text);
  size_t at = std::find(words.begin(), words.end(), "word1") - words.begin();
  std::vector<std::string> expected = Words(LongNote());
  std::string long_word = expected[expected.size() - 2];
  expected.erase(expected.end() - 2);
  std::string broken;
  for (const std::string& want : expected) {
    while (at < words.size() && words[at] != want) {
      if (broken.size() < long_word.size()) broken += words[at];
      ++at;
    }
    ASSERT_LT(at, words.size()) << "missing from the PDF: " << want;
    ++at;
  }
  EXPECT_EQ(broken, long_word);
}

TEST_F(QtReportTest, PrintSetupAcceptsWithOk) {
  std::vector<std::string> buttons;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    person.stop();
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
      for (QAbstractButton* b : box->buttons())
        buttons.push_back(b->text().toStdString());
    dialog->reject();
  });
  person.start(10);
  bool confirmed = true;
  Begin(backend_.get(), [&] { confirmed = PrintSetup(); });
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(confirmed);
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), "OK"), buttons.end());
  EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "&Print"), buttons.end());
}

TEST_F(QtReportTest, PrintingWithNowhereToPrintOffersThePdfFile) {
  qt::Printer().setOutputFormat(QPrinter::PdfFormat);
  qt::Printer().setOutputFileName(QString());
  bool offered = false;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    person.stop();
    // The person names the PDF file and accepts.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
      if (edit->objectName() == QStringLiteral("filename") && edit->isEnabled()) {
        edit->setText(QString::fromStdString(Pdf()));
        offered = true;
      }
    }
    dialog->accept();
  });
  person.start(10);
  Begin(backend_.get(), [&] {
    Report report;
    std::string text;
    if (!report.Open(SampleReport())) return;
    PrintSampleLines(report, 3, &text);
    report.Close();
  });
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(offered);
  std::string printed = PdfText(Pdf());
  EXPECT_NE(printed.find(SampleLine(3)), std::string::npos) << printed;
}

// The preview under the Qt backend: the zoomed page and the thumbnails are drawn from
// their page files; then SIGTERM ends the program, and the report removes its pages.
TEST_F(QtReportTest, ThePreviewDrawsItsPagesAndSigtermLeavesNoPageFile) {
  Begin(backend_.get(), [] {
    Window frame;
    if (!frame.Open(MainFrameWindow())) return;
    Start([] {
      PageQueue queue;
      Report report;
      std::string text;
      if (!report.Open(SampleReport(), &queue.queue)) return;
      PrintSampleLines(report, 150, &text);
      report.EndPage();
      ReportPreview(queue.queue);
      report.Close();
    });
    while (frame.Accept()) {
    }
  });
  int preview = 0;
  ASSERT_TRUE(RunUntil([&] { return (preview = FindWindow("REPORTPREVIEW$PREVIEW:WINDOW")); }));
  EXPECT_EQ(pages_.Files().size(), 5u);
  // Dark pixels (text) on the white page.
  auto drawn = [&](int field) {
    QWidget* w = backend_->ControlWidget(preview, field);
    auto* label = qobject_cast<QLabel*>(w);
    if (!label && w) label = w->findChild<QLabel*>();  // inside its scroll area
    if (!label || label->pixmap().isNull()) return 0;
    QImage image = label->pixmap().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2)
        dark += qGray(image.pixel(x, y)) < 128;
    return dark;
  };
  ASSERT_TRUE(RunUntil([&] { return drawn(PREVIEW::ZoomedPage) > 100; }));
  // At the page's width, from the Zoom menu.
  ASSERT_TRUE(InputAccepted(preview, PREVIEW::PageWidth));
  ASSERT_TRUE(RunUntil([&] {
    WindowSnapshot s;
    return Snapshot(preview, &s) && s.status_texts.size() == 3 &&
           s.status_texts[2] == "Zoom (Page Width)";
  }));
  QWidget* window = backend_->WindowWidget(preview);
  ASSERT_NE(window, nullptr);
  QString shots = qEnvironmentVariable("KEYVORA_SCREENSHOT_DIR");
  if (!shots.isEmpty()) window->window()->grab().save(shots + "/preview-single.png");

  ASSERT_TRUE(InputValue(preview, PREVIEW::Across, "2"));
  ASSERT_TRUE(InputEvent(preview, EVENT::NewSelection, PREVIEW::Across));
  ASSERT_TRUE(RunUntil([&] { return drawn(PREVIEW::FirstThumbnail) > 0; }));
  ASSERT_TRUE(InputValue(preview, PREVIEW::Down, "2"));
  ASSERT_TRUE(InputEvent(preview, EVENT::NewSelection, PREVIEW::Down));
  ASSERT_TRUE(RunUntil([&] {
    for (int i = 0; i < 4; ++i)
      if (drawn(PREVIEW::FirstThumbnail + i) == 0) return false;
    return true;
  }));
  if (!shots.isEmpty()) window->window()->grab().save(shots + "/preview-thumbnails.png");

  // A click on the third thumbnail shows its page at the page's width.
  QWidget* third = backend_->ControlWidget(preview, PREVIEW::FirstThumbnailBox + 2);
  ASSERT_NE(third, nullptr);
  QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
  ASSERT_TRUE(RunUntil([&] {
    WindowSnapshot s;
    return Snapshot(preview, &s) && s.status_texts.size() == 3 &&
           s.status_texts[1] == "Page 3 of 5" && s.status_texts[2] == "Zoom (Page Width)";
  }));
  // A click on the zoomed page goes back to the thumbnails.
  QWidget* zoomed = backend_->ControlWidget(preview, PREVIEW::ZoomedPage);
  ASSERT_NE(zoomed, nullptr);
  QWidget* page = zoomed->findChild<QLabel*>();
  ASSERT_NE(page, nullptr);
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(RunUntil([&] {
    WindowSnapshot s;
    return Snapshot(preview, &s) && s.status_texts.size() == 3 &&
           s.status_texts[1] == "Pages 3-5 of 5" && s.status_texts[2] == "No Zoom";
  }));

  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(OpenWindowIds().empty());
  EXPECT_TRUE(pages_.Files().empty());
}

}  // namespace
}  // namespace kv
