// The printer as reports see it: its page geometry, text measuring, and the print job.
//
// The program has one chosen printer for its whole run (File > Print Setup changes it).
// The Qt backend installs a device over Qt PrintSupport; without one, reports lay their
// pages out for the built-in sheet (US Letter at 600 pixels per inch, a quarter-inch
// unprintable margin) and a print job goes nowhere but into the device's own list of
// printed pages, which is what the tests read.
//
// Calls come from program threads (the token holder); a device answers them itself or
// hands them to its display thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ui/page_picture.h"

namespace kv {

// A whole sheet in one unit (a page picture's extent).
struct Sheet {
  int width = 0;
  int height = 0;
  int units_per_inch = 0;
};

// In device pixels, each axis in its own resolution.
struct PageGeometry {
  int width = 0;   // printable width (HORZRES)
  int height = 0;  // printable height (VERTRES)
  int dpi_x = 0;   // LOGPIXELSX
  int dpi_y = 0;   // LOGPIXELSY
  int left = 0;    // unprintable offset at the left edge
  int top = 0;     // and at the top

  // The sheet's units: the larger of the two resolutions, shared by both axes.
  int UnitsPerInch() const { return dpi_x > dpi_y ? dpi_x : dpi_y; }
  // Horizontal / vertical device pixels in sheet units.
  int SheetX(int pixels) const;
  int SheetY(int pixels) const;
  int SheetWidth() const { return SheetX(width + 2 * left); }
  int SheetHeight() const { return SheetY(height + 2 * top); }
  Sheet ToSheet() const { return {SheetWidth(), SheetHeight(), UnitsPerInch()}; }
  bool Valid() const { return width > 0 && height > 0 && dpi_x > 0 && dpi_y > 0; }
};

// A font as a report draws it: face ("" = the default sans-serif face), height in sheet
// units, FONT:: style bits.
struct PrintFont {
  std::string face;
  int height = 0;
  int style = 0;
};

// How a print job's start went: the person may cancel the choice of printer that a start
// asks for, which is not a failure.
enum class JobStart { kStarted, kCancelled, kRefused };

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  // The chosen printer's geometry; false when no printer device can be opened.
  virtual bool Geometry(PageGeometry* out) = 0;
  // The width of a single line of text in sheet units.
  virtual int TextWidth(const PrintFont& font, std::string_view text) = 0;
  // Height of one line of text (ascent + descent + leading) in sheet units.
  virtual int LineHeight(const PrintFont& font) = 0;
  // Starts a print job named `title`.
  virtual JobStart StartJob(const std::string& title) = 0;
  // Prints one page of the started job: `page` covers the whole sheet `sheet` (drawn over
  // the paper, so that the unprintable offsets fall outside the printable area).
  virtual bool PrintPage(const PagePicture& page, const Sheet& sheet) = 0;
  virtual void EndJob() = 0;
};

// The built-in sheet. Text is measured with fixed per-character widths (a narrow, a
// normal and a wide class), so layouts are the same on every machine.
class BuiltinPrintDevice : public PrintDevice {
 public:
  explicit BuiltinPrintDevice(PageGeometry geometry = Letter600());
  static PageGeometry Letter600();

  bool Geometry(PageGeometry* out) override;
  int TextWidth(const PrintFont& font, std::string_view text) override;
  int LineHeight(const PrintFont& font) override;
  JobStart StartJob(const std::string& title) override;
  bool PrintPage(const PagePicture& page, const Sheet& sheet) override;
  void EndJob() override;

  // What was printed: one entry per job (its title) and the pages of all jobs in order.
  std::vector<std::string> Jobs();
  std::vector<PagePicture> Pages();
  // Tests: refuse the next print jobs, have the person cancel them, or have no printer.
  void SetRefuseJobs(bool refuse);
  void SetCancelJobs(bool cancel);
  void SetAvailable(bool available);

 private:
  std::mutex mu_;
  PageGeometry geometry_;
  bool refuse_ = false;
  bool cancel_ = false;
  bool available_ = true;
  std::vector<std::string> jobs_;
  std::vector<PagePicture> pages_;
};

// The chosen printer; the built-in device until a backend or a test installs another
// (nullptr restores the built-in one). The device must outlive its use.
void SetPrintDevice(PrintDevice* device);
PrintDevice& ChosenPrintDevice();
BuiltinPrintDevice& TheBuiltinPrintDevice();

}  // namespace kv
