// The report engine's page flow (see report.h). Everything on a page is in sheet units
// (the page file's unit); the detail area, the current line and the free height are
// measured from the detail area's top-left corner on the printable area, which itself
// lies at the unprintable offsets from the sheet's corner.
#include "ui/report.h"

#include <algorithm>

#include "runtime/errors.h"
#include "runtime/text_trim.h"
#include "ui/window_errors.h"

namespace kv {
namespace {

// Reports open on this thread, for the 522 check of PostEvent.
thread_local std::vector<const ReportDef*> t_open_reports;

}  // namespace

namespace detail {
bool ThreadReportHasControl(int field) {
  if (field <= 0) return false;
  for (const ReportDef* def : t_open_reports)
    for (const BandDef& band : def->bands)
      for (const ReportControlDef& control : band.controls)
        if (control.field == field) return true;
  return false;
}
}  // namespace detail

PageQueue::PageQueue()
    : name{},
      queue{kNameSize,
            {{QueueFieldKind::kString, 0, kNameSize}},
            reinterpret_cast<unsigned char*>(name),
            {}} {}

std::vector<std::string> PageQueue::Names() {
  std::vector<std::string> names;
  for (int i = 1; i <= QueueRows(queue); ++i)
    names.push_back(TrimRight(EntryField(queue, i, 1).Text()));
  return names;
}

Report::~Report() {
  if (IsOpen()) Close();
}

const BandDef* Report::FindBand(BandKind kind, int field) const {
  for (const BandDef& band : def_->bands)
    if (band.kind == kind && (kind != BandKind::kDetail || band.field == field)) return &band;
  return nullptr;
}

bool Report::Open(const ReportDef& def, QueueDecl* pages) {
  if (IsOpen()) {
    Post(window_error::kReportOpen);
    return false;
  }
  PrintDevice& device = ChosenPrintDevice();
  PageGeometry g;
  PageHeader header;
  if (!device.Geometry(&g) || !HeaderFor(g, &header)) {
    Post(window_error::kPrinterFailed);
    return false;
  }
  def_ = &def;
  device_ = &device;
  geometry_ = g;
  header_ = header;
  pages_ = pages;
  preview_ = pages != nullptr;
  job_started_ = failed_ = cancelled_ = false;
  form_recorded_ = false;
  page_open_ = false;
  page_count_ = 0;
  uses_.clear();
  files_.clear();

  int upi = g.UnitsPerInch();
  int printable_width = g.SheetX(g.width), printable_height = g.SheetY(g.height);
  const BandDef* header_band = FindBand(BandKind::kHeader);
  const BandDef* footer_band = FindBand(BandKind::kFooter);
  const Rect& area = def.detail_area;
  area_x_ = ToSheet(area.x, upi);
  area_y_ = ToSheet(area.y, upi);
  if (area.x == 0 && area.y == 0 && area.height == 0 && header_band)
    area_y_ = ToSheet(header_band->at.y + header_band->at.height, upi);
  area_width_ = area.width > 0 ? ToSheet(area.width, upi) : printable_width - area_x_;
  int foot = footer_band ? ToSheet(footer_band->at.y, upi) : printable_height;
  area_height_ = area.height > 0 ? ToSheet(area.height, upi) : foot - area_y_;
  if (area_height_ <= 0) area_height_ = std::max(1, printable_height - area_y_);
  t_open_reports.push_back(def_);
  return true;
}

void Report::Use(int field, const UseRef& variable) {
  if (IsOpen()) uses_[field] = variable;
}

BandPicture Report::Record(const BandDef& band) {
  BandValues values;
  values.page = page_count_ + 1;
  values.value = [this](int field, std::string* raw) {
    auto it = uses_.find(field);
    if (it == uses_.end() || !it->second.bound()) return false;
    *raw = it->second.Get();
    return true;
  };
  return RecordBand(*def_, band, values, *device_, geometry_.UnitsPerInch());
}

void Report::Draw(const PagePicture& picture, int x, int y) {
  page_.Append(picture, geometry_.SheetX(geometry_.left) + x, geometry_.SheetY(geometry_.top) + y);
}

bool Report::StartJob() {
  if (job_started_) return true;
  if (failed_ || cancelled_) return false;  // asked once per report
  switch (device_->StartJob(def_->title)) {
    case JobStart::kStarted:
      job_started_ = true;
      return true;
    case JobStart::kCancelled:
      cancelled_ = true;
      return false;
    case JobStart::kRefused:
      break;
  }
  PrinterFailed();
  return false;
}

void Report::PrinterFailed() {
  if (!failed_) Post(window_error::kPrinterFailed);  // the first failure is the one to tell
  failed_ = true;
}

void Report::StartPage(bool suppress_page_bands) {
  if (!preview_) StartJob();
  page_ = {};
  page_open_ = true;
  page_has_bands_ = false;
  suppressed_ = suppress_page_bands;
  x_ = y_ = line_height_ = 0;
  free_ = area_height_;
  if (suppress_page_bands) return;
  int upi = geometry_.UnitsPerInch();
  if (const BandDef* form = FindBand(BandKind::kForm)) {
    // The form band shows nothing that changes: it is recorded once for every page.
    if (!form_recorded_) form_ = Record(*form), form_recorded_ = true;
    Draw(form_.picture, ToSheet(form->at.x, upi), ToSheet(form->at.y, upi));
  }
  if (const BandDef* header = FindBand(BandKind::kHeader))
    Draw(Record(*header).picture, ToSheet(header->at.x, upi), ToSheet(header->at.y, upi));
}

void Report::EndLine() {
  y_ += line_height_;
  free_ -= line_height_;
  x_ = line_height_ = 0;
}

void Report::PlaceBelow(BandPicture band, bool suppress, int keep) {
  EndLine();
  for (;;) {
    if (!page_open_) StartPage(suppress);
    if (suppress) suppressed_ = true;
    if (band.height <= free_) {
      Draw(band.picture, area_x_, area_y_ + y_);
      y_ += band.height;
      free_ -= band.height;
      page_has_bands_ = true;
      return;
    }
    int cut = CutPoint(band.picture, free_);
    // Below a page's other bands, only a band that may split there fills the room left,
    // and only when its lines within its defined height (`keep`) stay above the cut;
    // anything else moves on whole.
    bool split_here = keep > 0 && cut <= free_ && IsCleanCut(band.picture, cut) &&
                      cut >= CutPoint(band.picture, std::min(keep, band.height));
    if (page_has_bands_ && !split_here) {
      EndPage();
      continue;
    }
    // Taller than the room left: the part above the cut fills this page, the rest goes
    // on at the top of the next one.
    PagePicture top, rest;
    CutPicture(band.picture, cut, &top, &rest);
    Draw(top, area_x_, area_y_ + y_);
    page_has_bands_ = true;
    EndPage();
    if (rest.items.empty()) return;  // only blank space was left
    band.picture = std::move(rest);
    band.height = std::max(0, band.height - cut);
  }
}

void Report::PlaceAcross(const BandPicture& band, bool suppress) {
  if (page_open_ && x_ > 0 && x_ + band.width > area_width_) EndLine();
  if (page_open_ && band.height > free_ && page_has_bands_) EndPage();
  if (!page_open_) StartPage(suppress);
  if (band.height > free_) {
    PlaceBelow(band, suppress);  // taller than an empty page: cut like any other band
    return;
  }
  if (suppress) suppressed_ = true;
  Draw(band.picture, area_x_ + x_, area_y_ + y_);
  x_ += band.width;
  line_height_ = std::max(line_height_, band.height);
  page_has_bands_ = true;
}

void Report::Print(int band) {
  const BandDef* def = IsOpen() ? FindBand(BandKind::kDetail, band) : nullptr;
  if (!def) {
    Post(window_error::kPrintOutsideReport);
    return;
  }
  BandPicture picture = Record(*def);
  if (def->across) {
    PlaceAcross(picture, def->suppress_page_bands);
  } else {
    int keep =
        def->split_at_foot ? std::max(1, ToSheet(def->at.height, geometry_.UnitsPerInch())) : 0;
    PlaceBelow(std::move(picture), def->suppress_page_bands, keep);
  }
}

void Report::EndPage() {
  if (!IsOpen()) {
    Post(window_error::kEndPageOutsideReport);
    return;
  }
  if (!page_open_) return;
  EndLine();
  const BandDef* footer = FindBand(BandKind::kFooter);
  if (footer && !suppressed_) {
    int upi = geometry_.UnitsPerInch();
    Draw(Record(*footer).picture, ToSheet(footer->at.x, upi), ToSheet(footer->at.y, upi));
  }
  if (preview_) {
    std::string path = WritePageFile(header_, page_);
    if (path.empty()) {
      failed_ = true;
    } else {
      files_.push_back(path);
      if (pages_) {
        SaveState();
        BufferField(*pages_, 1).SetText(path);
        Add(*pages_);
        RestoreState();
      }
    }
  } else if (job_started_ && !device_->PrintPage(page_, geometry_.ToSheet())) {
    PrinterFailed();
  }
  page_ = {};
  page_open_ = false;
  ++page_count_;
}

void Report::PrintCollected() {
  for (int i = 1; i <= QueueRows(*pages_); ++i) {
    std::string path = TrimRight(EntryField(*pages_, i, 1).Text());
    PageHeader header;
    PagePicture page;
    if (!ReadPageFile(path, &header, &page)) continue;
    if (!StartJob()) return;
    if (!device_->PrintPage(page, {header.right, header.bottom, header.units_per_inch})) {
      PrinterFailed();  // the rest would leave a gap in the list
      return;
    }
  }
}

std::string Report::Get(int prop) const {
  if (prop == PROP::PreviewOff) return IsOpen() && !preview_ ? "1" : "0";
  return {};
}

void Report::Set(int prop, int value) {
  if (!IsOpen() || prop != PROP::PreviewOff) return;
  bool was_preview = preview_;
  preview_ = value == 0 && pages_ != nullptr;
  if (was_preview && !preview_ && pages_) PrintCollected();
}

void Report::Close() {
  if (!IsOpen()) return;
  if (page_open_) EndPage();
  if (job_started_) device_->EndJob();
  for (const std::string& path : files_)
    RemovePageFile(path);
  files_.clear();
  auto open = std::find(t_open_reports.begin(), t_open_reports.end(), def_);
  if (open != t_open_reports.end()) t_open_reports.erase(open);
  def_ = nullptr;
  device_ = nullptr;
  pages_ = nullptr;
  job_started_ = false;
  uses_.clear();
}

}  // namespace kv
