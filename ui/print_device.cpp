// The chosen printer and the built-in sheet.
#include "ui/print_device.h"

#include <atomic>
#include <cstring>

#include "ui/window_def.h"

namespace kv {
namespace {

// Atomic, so one thread can install a device while another reads the pointer.
std::atomic<PrintDevice*> g_device{nullptr};

// Rounds halves up for non-negative values; a zero divisor yields 0 instead of dividing.
int64_t Rounded(int64_t num, int64_t den) {
  return den == 0 ? 0 : (num + den / 2) / den;
}

}  // namespace

// With dpi_x 300 and dpi_y 600, the unit is 600 per inch and 100 horizontal pixels become 100 ·
// 600 / 300 = 200.
int PageGeometry::SheetX(int pixels) const {
  return static_cast<int>(Rounded(static_cast<int64_t>(pixels) * UnitsPerInch(), dpi_x));
}
int PageGeometry::SheetY(int pixels) const {
  return static_cast<int>(Rounded(static_cast<int64_t>(pixels) * UnitsPerInch(), dpi_y));
}

BuiltinPrintDevice::BuiltinPrintDevice(PageGeometry geometry) : geometry_(geometry) {}

PageGeometry BuiltinPrintDevice::Letter600() {
  // 8.5 x 11 inches at 600 pixels per inch, a quarter inch unprintable all round.
  return {.width = 4800, .height = 6300, .dpi_x = 600, .dpi_y = 600, .left = 150, .top = 150};
}

bool BuiltinPrintDevice::Geometry(PageGeometry* out) {
  std::lock_guard lock(mu_);
  if (!available_) return false;
  *out = geometry_;
  return true;
}

// A character in neither set counts 55. For "Hi" at height 100: 80 + 30 = 110 hundredths, so 110
// units; bold makes it 121.
int BuiltinPrintDevice::TextWidth(const PrintFont& font, std::string_view text) {
  // Widths in hundredths of the font height: narrow letters and punctuation, the wide
  // capitals and 'm'/'w', everything else normal; bold is a tenth wider.
  int64_t total = 0;
  for (char ch : text) {
    int w = 55;
    if (std::strchr("iljtfrI.,;:'!|() ", ch)) w = 30;
    if (std::strchr("mwMWOQGDHNU@%", ch)) w = 80;
    total += w;
  }
  if (font.style & FONT::Bold) total = total * 11 / 10;
  return static_cast<int>(Rounded(total * font.height, 100));
}

// A line is 115% of the font height: 40 units give 46.
int BuiltinPrintDevice::LineHeight(const PrintFont& font) {
  return static_cast<int>(Rounded(int64_t{font.height} * 115, 100));
}

// Refusal is checked before cancellation, so a refused device never reports a cancel.
JobStart BuiltinPrintDevice::StartJob(const std::string& title) {
  std::lock_guard lock(mu_);
  if (refuse_ || !available_) return JobStart::kRefused;
  if (cancel_) return JobStart::kCancelled;
  jobs_.push_back(title);
  return JobStart::kStarted;
}

// Records the page even when no job was started; the sheet is ignored.
bool BuiltinPrintDevice::PrintPage(const PagePicture& page, const Sheet&) {
  std::lock_guard lock(mu_);
  pages_.push_back(page);
  return true;
}

void BuiltinPrintDevice::EndJob() {}

std::vector<std::string> BuiltinPrintDevice::Jobs() {
  std::lock_guard lock(mu_);
  return jobs_;
}

std::vector<PagePicture> BuiltinPrintDevice::Pages() {
  std::lock_guard lock(mu_);
  return pages_;
}

void BuiltinPrintDevice::SetRefuseJobs(bool refuse) {
  std::lock_guard lock(mu_);
  refuse_ = refuse;
}

void BuiltinPrintDevice::SetCancelJobs(bool cancel) {
  std::lock_guard lock(mu_);
  cancel_ = cancel;
}

void BuiltinPrintDevice::SetAvailable(bool available) {
  std::lock_guard lock(mu_);
  available_ = available;
}

void SetPrintDevice(PrintDevice* device) {
  g_device = device;
}

// Created on the first call and never deleted.
BuiltinPrintDevice& TheBuiltinPrintDevice() {
  static BuiltinPrintDevice* device = new BuiltinPrintDevice;  // used until _Exit
  return *device;
}

// Reads the pointer once, so the check and the result use the same device.
PrintDevice& ChosenPrintDevice() {
  PrintDevice* device = g_device;
  return device ? *device : TheBuiltinPrintDevice();
}

}  // namespace kv
