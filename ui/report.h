// The report engine: bands printed one at a time become pages, and pages go either to
// page files for the preview or to the chosen printer.
//
//   PageQueue pages;                        // the page-file names, for the preview
//   Report report;
//   if (!report.Open(PasswordReport(), &pages.queue)) return;   // 525, 524
//   report.Use(kService, UseRef::Bytes(P_Service, 30));
//   while (NextRecord()) report.Print(kDetail);                 // 538 for no such band
//   report.EndPage();                                           // 539 when not open
//   ReportPreview(pages.queue);
//   if (CallResponse == 1) report.Set(PROP::PreviewOff, 1);     // prints the page files
//   report.Close();                                             // page files removed
//
// Page flow. A page starts when a band is placed and none is open: the form band and the
// page header are drawn first (unless the band suppresses them). A band placed across
// goes beside the previous one while the detail area's width has room; any other band
// starts a new line below. A band taller than the height still free ends the page and
// goes to the next one; a band taller than the whole free height of an empty page is cut
// at the page's foot at a line boundary and goes on at the top of the next page, so no
// line of it is lost. A band marked split_at_foot is cut so at once, when the room left
// holds its defined height: its text continues on the next page. Ending a page draws the page
// footer, and the page goes to a page file (preview) or to the printer. Page numbers count from 1.
//
// Errors (posted; the call then does nothing): 525 Open on an open report; 524 the
// chosen printer cannot be opened or its sheet does not fit a page file; 538 Print on a
// report that is not open or with a number that names none of its detail bands; 539
// EndPage on a report that is not open; 523 a page that cannot be written as a page
// file (a text run too long for one record); 522 an event posted (PostEvent) to a field
// that is a control of an open report rather than of the thread's window. A print job
// that the system refuses to start (or a page it refuses) is posted as 524 and marks the
// report failed (failed()); a page file that cannot be written is posted with the
// system's error and marks it failed too. A job whose printer the person was asked for
// and not given is cancelled, not failed: nothing is printed and nothing is posted.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/queue.h"
#include "ui/page_file.h"
#include "ui/print_device.h"
#include "ui/properties.h"
#include "ui/report_band.h"
#include "ui/report_def.h"
#include "ui/use_variable.h"

namespace kv {

// A queue of page-file names, one string field wide enough for any path.
struct PageQueue {
  static constexpr size_t kNameSize = 260;
  PageQueue();
  char name[kNameSize];
  QueueDecl queue;
  // The names in the queue, trailing blanks removed.
  std::vector<std::string> Names();
};

class Report {
 public:
  Report() = default;
  ~Report();  // closes an open report
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Opens the report on the chosen printer. With `pages`, preview is on: each finished
  // page goes to a page file whose name is added to `pages` (its first field).
  bool Open(const ReportDef& def, QueueDecl* pages = nullptr);
  bool IsOpen() const { return def_ != nullptr; }

  // Binds a string or text control's variable (by the control's field number).
  void Use(int field, const UseRef& variable);
  // Places detail band `band`, starting a page first when none is open.
  void Print(int band);
  // Finishes the current page (nothing when no page is open).
  void EndPage();
  // Finishes the last page, ends the print job, removes every page file of the report.
  void Close();

  // PROP::PreviewOff: reads "1" when pages go to the printer. Writing 1 turns preview
  // off and prints the page files collected so far, in queue order (a file that cannot
  // be read is passed over).
  std::string Get(int prop) const;
  void Set(int prop, int value);

  int pages() const { return page_count_; }  // pages finished
  bool failed() const { return failed_; }
  const PageGeometry& geometry() const { return geometry_; }

 private:
  struct Placed {
    BandPicture band;
    bool suppress = false;
  };
  void StartPage(bool suppress_page_bands);
  // `keep`: the defined height of a band that may split at the foot: below other bands,
  // its lines within it stay together (0: the band moves to the next page whole).
  void PlaceBelow(BandPicture band, bool suppress, int keep = 0);
  void PlaceAcross(const BandPicture& band, bool suppress);
  void Draw(const PagePicture& picture, int x, int y);
  void EndLine();
  bool StartJob();
  void PrinterFailed();
  void PrintCollected();
  BandPicture Record(const BandDef& band);
  const BandDef* FindBand(BandKind kind, int field = 0) const;

  const ReportDef* def_ = nullptr;
  PrintDevice* device_ = nullptr;
  PageGeometry geometry_;
  PageHeader header_;
  QueueDecl* pages_ = nullptr;
  bool preview_ = false;
  bool job_started_ = false;
  bool failed_ = false;
  bool cancelled_ = false;  // the person cancelled the print job
  std::map<int, UseRef> uses_;
  std::vector<std::string> files_;  // page files made by this report
  bool form_recorded_ = false;
  BandPicture form_;
  // The open page (sheet units).
  bool page_open_ = false;
  bool page_has_bands_ = false;
  bool suppressed_ = false;  // a band on this page suppresses the page-level bands
  PagePicture page_;
  int page_count_ = 0;
  int area_x_ = 0, area_y_ = 0, area_width_ = 0, area_height_ = 0;  // on the sheet
  int x_ = 0, y_ = 0;    // next position, from the detail area's top-left
  int line_height_ = 0;  // height of the line of across bands being filled
  int free_ = 0;         // height still free below the current line
};

namespace detail {
// True when `field` names a control of a report open on the calling thread.
bool ThreadReportHasControl(int field);
}  // namespace detail

}  // namespace kv
