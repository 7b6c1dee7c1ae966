// A sample report for the report, preview and printing tests: a bold title, numbered
// lines of a quarter inch (32 to a page in the detail area of 7.5 by 8 inches from one
// inch down), a note that wraps over 3 inches, a note inside a box 20 inches tall, a
// head line with a note below it that may split at a page's foot, a band of 2.5 inches
// placed across, and "Page" with the number at the foot of each page.
// Also: a directory of its own for the page files of each test (TMPDIR).
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/report.h"

namespace kv::testing {

enum SampleField {
  kSampleLine = 1,
  kSampleNote = 2,
  kSampleAcross = 3,
  kSampleTall = 4,
  kSampleSplit = 5,
  kSampleText = 10,
  kSampleNoteText = 11,
};
constexpr int kSampleLinesPerPage = 32;

// Points TMPDIR at a new empty directory while it lives, and removes it at the end.
class PageDirectory {
 public:
  PageDirectory() {
    char dir[] = "/tmp/kvpagesXXXXXX";
    if (::mkdtemp(dir) == nullptr) std::abort();
    dir_ = dir;
    const char* old = std::getenv("TMPDIR");
    if (old) old_ = old;
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  ~PageDirectory() {
    if (old_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", old_.c_str(), 1);
    }
    for (const std::string& f : Files())
      ::unlink((dir_ + "/" + f).c_str());
    ::rmdir(dir_.c_str());
  }
  PageDirectory(const PageDirectory&) = delete;
  PageDirectory& operator=(const PageDirectory&) = delete;

  const std::string& path() const { return dir_; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir_.c_str())) {
      while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      ::closedir(d);
    }
    return names;
  }

 private:
  std::string dir_, old_;
};

inline const ReportDef& SampleReport() {
  static const ReportDef
      def{
          .name = "SAMPLE$REPORT",
          .title = "Sample report",
          .font = {.face = "Arial", .size = 10},
          .detail_area = {0, 1000, 7500, 8000},
          .bands =
              {
                  BandDef{.kind = BandKind::kHeader,
                          .at = {0, 500, 7500, 300},
                          .controls = {ReportControlDef{.kind = ControlKind::kPrompt,
                                                        .text = "Sample Report Title",
                                                        .at = {0, 0, 6000, 250},
                                                        .font = {.size = 12, .style = FONT::Bold}},
                                       ReportControlDef{.kind = ControlKind::kLine,
                                                        .at = {0, 280, 7500, 0}}}},
                  BandDef{.kind = BandKind::kDetail,
                          .field = kSampleLine,
                          .at = {0, 0, 7500, 250},
                          .controls = {ReportControlDef{.kind = ControlKind::kString,
                                                        .field = kSampleText,
                                                        .picture = "@s60",
                                                        .at = {0, 0, 7500, 250}}}},
                  BandDef{.kind = BandKind::kDetail,
                          .field = kSampleNote,
                          .at = {0, 0, 7500, 250},
                          .controls = {ReportControlDef{.kind = ControlKind::kText,
                                                        .field = kSampleNoteText,
                                                        .at = {500, 0, 3000, 250}}}},
                  BandDef{.kind = BandKind::kDetail,
                          .field = kSampleAcross,
                          .at = {0, 0, 2500, 250},
                          .across = true,
                          .controls = {ReportControlDef{.kind = ControlKind::kString, .field = kSampleText, .at = {0, 0, 2500, 250}}}},
                  BandDef{.kind = BandKind::kDetail,
                          .field = kSampleTall,
                          .at = {0, 0, 7500, 250},
                          .controls = {ReportControlDef{.kind = ControlKind::kText,
                                                        .field = kSampleNoteText,
                                                        .at = {500, 0, 3000, 250}},
                                       ReportControlDef{.kind = ControlKind::kBox,
                                                        .at = {0, 0, 7500, 20000}}}},
                  BandDef{.kind = BandKind::kDetail,
                          .field = kSampleSplit,
                          .at = {0, 0, 7500, 500},
                          .split_at_foot = true,
                          .controls = {ReportControlDef{
                                           .kind = ControlKind::kPrompt, .text = "Split head", .at = {0, 0, 3000, 250}},
                                       ReportControlDef{.kind = ControlKind::kText,
                                                        .field = kSampleNoteText,
                                                        .at = {500, 250, 3000, 250}}}},
                  BandDef{
                      .kind = BandKind::kFooter,
                      .at = {0, 9500, 7500, 250},
                      .controls = {ReportControlDef{.kind = ControlKind::kString, .picture = "pPage <<<#p", .at = {6000, 0, 1500, 250}, .align = TextAlign::kRight, .page_number = true}}},
              },
      };
  return def;
}

inline std::string SampleLine(int n) {
  return "Line " + std::to_string(n) + " of the sample report";
}

// The report's lines 1..`lines`; the text variable must live as long as the report.
inline void PrintSampleLines(Report& report, int lines, std::string* text) {
  *text = std::string(60, ' ');
  report.Use(kSampleText, UseRef::String(text, 60));
  for (int n = 1; n <= lines; ++n) {
    *text = SampleLine(n);
    text->resize(60, ' ');
    report.Print(kSampleLine);
  }
}

// Full pages of lines: `pages` pages exactly.
inline void PrintSamplePages(Report& report, int pages, std::string* text) {
  PrintSampleLines(report, pages * kSampleLinesPerPage, text);
}

}  // namespace kv::testing
