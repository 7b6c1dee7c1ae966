// The chosen printer through Qt PrintSupport: one QPrinter for the program's run, set up
// in File > Print Setup (Qt's print dialog: a CUPS printer, or a PDF file), and the
// print device that reports measure their text with and print their pages on.
//
// Every use of the QPrinter happens on the Qt thread: program threads reach it through
// blocking calls. Text is measured on the calling thread (fonts are reentrant).
// Starting a job with nothing to print on (no printer installed and no PDF file named)
// shows the print dialog first, which then offers the PDF file; cancelling it refuses
// the job.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "ui/print_device.h"

class QObject;
class QPrintDialog;
class QWidget;

namespace kv::qt {

// The program's printer (Qt thread only).
QPrinter& Printer();
// The print dialog as the program shows it: captioned "Print Setup", its accept button
// reading "OK". True when the person accepted it.
bool RunPrintSetup(QWidget* parent);
// Gives a print dialog its caption and the "OK" button.
void DressPrintDialog(QPrintDialog& dialog);

class QtPrintDevice : public PrintDevice {
 public:
  // `owner` lives on the Qt thread; calls from other threads are carried to it.
  explicit QtPrintDevice(QObject* owner);
  ~QtPrintDevice() override;

  bool Geometry(PageGeometry* out) override;
  int TextWidth(const PrintFont& font, std::string_view text) override;
  int LineHeight(const PrintFont& font) override;
  JobStart StartJob(const std::string& title) override;
  bool PrintPage(const PagePicture& page, const Sheet& sheet) override;
  void EndJob() override;

 private:
  template <typename Work>
  void OnQtThread(Work&& work);
  QObject* owner_;
  std::unique_ptr<QPainter> painter_;
  bool first_page_ = true;
};

}  // namespace kv::qt
