// A printed password list on a PDF printer, used through the headless driver as a person
// would: File > Print > by URL for a user with 60 records, the preview's Print, and the
// PDF's text (pdftotext) holds exactly that user's records in URL order with every note
// whole. The Qt print device does its printer work on a thread of its own here, since
// the test's thread waits on the driver instead of running Qt's event loop.
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/procedures.h"
#include "tests/app/integrity_fixture.h"
#include "tests/app/print_passwords_fixture.h"
#include "tests/ui/printed_text.h"
#include "tests/ui/sample_report.h"
#include "ui/qt/qt_printer.h"

namespace kv {
namespace {

using testing::PasswordRow;
using testing::Words;

std::string Two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

class PrintPasswordsPdfTest : public testing::DataDirectory {
 protected:
  void SetUp() override {
    DataDirectory::SetUp();
    pdf_ = dir_ + "/list.pdf";
    qt::Printer().setOutputFormat(QPrinter::PdfFormat);
    qt::Printer().setOutputFileName(QString::fromStdString(pdf_));
    owner_ = std::make_unique<QObject>();
    owner_->moveToThread(&printer_thread_);
    printer_thread_.start();
    device_ = std::make_unique<qt::QtPrintDevice>(owner_.get());
    SetPrintDevice(device_.get());
    RegisterProcedures();
  }
  void TearDown() override {
    SetPrintDevice(nullptr);
    printer_thread_.quit();
    printer_thread_.wait();
    qt::Printer().setOutputFileName(QString());
    DataDirectory::TearDown();
  }

  testing::PageDirectory pages_dir_;
  std::string pdf_;
  QThread printer_thread_;
  std::unique_ptr<QObject> owner_;
  std::unique_ptr<qt::QtPrintDevice> device_;
};

TEST_F(PrintPasswordsPdfTest, ByUrlPrintsExactlyTheUsersRecordsInUrlOrderWithEveryNoteWhole) {
  // 60 records of Ann whose URLs run in another order than their services; every tenth
  // has a note long enough to run over a page's foot. Bob's records must not show.
  std::vector<PasswordRow> rows;
  std::vector<std::string> by_url(60);
  for (int i = 0; i < 60; ++i) {
    int url = (i * 37) % 60;  // a permutation of 0..59
    std::string note = i % 10 == 3 ? testing::NumberedNote(700) : "short note " + Two(i);
    rows.push_back({i % 2 ? "ann" : "Ann", "Service-" + Two(i),
                    "https://site" + Two(url) + ".example/login", "login" + Two(i),
                    "pw-" + Two(i) + "-ABCDEFGHIJKLMNOPQRST", note});
    by_url[size_t(url)] = "Service-" + Two(i);
  }
  for (int i = 0; i < 5; ++i)
    rows.push_back({"Bob", "Bobs-Service-" + Two(i), "https://site" + Two(i) + ".example/bob",
                    "bob", "bobs-secret", "bobs note"});
  testing::SeedPrintData({"Ann", "Bob"}, rows);

  Driver d;
  d.Start(ProgramBody);
  ASSERT_TRUE(d.WaitIdle());
  int frame = d.Find("MAIN$APPFRAME");
  ASSERT_NE(frame, 0);
  const testing::PrintItem& item = testing::PrintItems()[1];
  testing::ChoosePrint(d, frame, item, 1);
  EXPECT_EQ(testing::RunProgress(d, item), 3);  // 25 records a tick
  int preview = d.Find(testing::kPreviewWindow);
  ASSERT_NE(preview, 0);
  ASSERT_TRUE(d.ChooseMenu(preview, PREVIEW::Print));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.CloseBox(frame));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_TRUE(pages_dir_.Files().empty());

  std::string text = testing::PdfText(pdf_);
  ASSERT_FALSE(text.empty()) << "pdftotext read nothing from " << pdf_;
  std::vector<std::string> words = Words(text);
  std::vector<std::string> services;
  for (const std::string& w : words) {
    if (w.rfind("Service-", 0) == 0) services.push_back(w);
    EXPECT_EQ(w.find("bob"), std::string::npos) << w;
    EXPECT_EQ(w.find("Bob"), std::string::npos) << w;
  }
  EXPECT_EQ(services, by_url);
  EXPECT_NE(text.find("Passwords by URL "), std::string::npos);
  EXPECT_NE(text.find("Page 2 "), std::string::npos);
  // Passwords cut to their first 20 characters.
  EXPECT_NE(text.find("pw-00-ABCDEFGHIJKLMN "), std::string::npos);
  EXPECT_EQ(text.find("ABCDEFGHIJKLMNO"), std::string::npos);
  // Every note whole: each long one's words in order after its record's service.
  for (int i = 3; i < 60; i += 10) {
    auto at = std::find(words.begin(), words.end(), "Service-" + Two(i));
    ASSERT_NE(at, words.end());
    for (const std::string& want : Words(testing::NumberedNote(700))) {
      at = std::find(at, words.end(), want);
      ASSERT_NE(at, words.end()) << "record " << i << " lost: " << want;
    }
  }
  for (int i = 0; i < 60; ++i) {
    if (i % 10 == 3) continue;
    EXPECT_NE(text.find("short note " + Two(i) + " "), std::string::npos) << i;
  }
}

}  // namespace
}  // namespace kv
