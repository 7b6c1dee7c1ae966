// The program's QPrinter, the print set-up dialog and the Qt print device.
#include "ui/qt/qt_printer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPushButton>
#include <QThread>
#include <cmath>

#include "ui/qt/page_painting.h"
#include "ui/qt/text_codec.h"
#include "ui/window_def.h"

namespace kv::qt {
namespace {

// Something to print on: a named PDF file, or a printer that exists.
bool Usable(const QPrinter& printer) {
  // A PDF target counts only once a file name is set; a real printer must be valid and have a
  // name.
  if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
  return printer.isValid() && !printer.printerName().isEmpty();
}

}  // namespace

QPrinter& Printer() {
  // Made on the first call and returned on every later one, so what Print Setup chooses carries
  // over to every later job.
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);  // for the whole run
  return *printer;
}

void DressPrintDialog(QPrintDialog& dialog) {
  dialog.setWindowTitle(QStringLiteral("Print Setup"));
  // Relabels the Ok button in each button box in the dialog; a box without one is skipped.
  for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
}

bool RunPrintSetup(QWidget* parent) {
  QPrintDialog dialog(&Printer(), parent);
  DressPrintDialog(dialog);
  return dialog.exec() == QDialog::Accepted;
}

QtPrintDevice::QtPrintDevice(QObject* owner) : owner_(owner) {}
QtPrintDevice::~QtPrintDevice() = default;

template <typename Work>
void QtPrintDevice::OnQtThread(Work&& work) {
  // On the owner's thread the work runs at once, since a blocking queued call to one's own thread
  // would never return. From any other thread the caller waits until the Qt thread has run it,
  // which keeps the lambdas' captured references valid.
  if (QThread::currentThread() == owner_->thread()) {
    work();
  } else {
    QMetaObject::invokeMethod(owner_, std::forward<Work>(work), Qt::BlockingQueuedConnection);
  }
}

bool QtPrintDevice::Geometry(PageGeometry* out) {
  bool ok = false;
  OnQtThread([&] {
    QPrinter& printer = Printer();
    int dpi = printer.resolution();
    QPageLayout layout = printer.pageLayout();
    QRect paint = layout.paintRectPixels(dpi);
    // A resolution of zero or less, or an empty printable area, leaves *out untouched and reports
    // false.
    if (dpi <= 0 || paint.isEmpty()) return;
    *out = {.width = paint.width(),
            .height = paint.height(),
            .dpi_x = dpi,
            .dpi_y = dpi,
            .left = paint.left(),
            .top = paint.top()};
    ok = true;
  });
  return ok;
}

int QtPrintDevice::TextWidth(const PrintFont& font, std::string_view text) {
  QFontMetricsF metrics(ReportFont(font.face, font.height, font.style));
  // Measured on the calling thread and rounded up, so a width of 41.2 pixels counts as 42.
  return static_cast<int>(std::ceil(metrics.horizontalAdvance(FromProgram(std::string(text)))));
}

int QtPrintDevice::LineHeight(const PrintFont& font) {
  QFontMetricsF metrics(ReportFont(font.face, font.height, font.style));
  return static_cast<int>(std::ceil(metrics.lineSpacing()));
}

JobStart QtPrintDevice::StartJob(const std::string& title) {
  // Stays kRefused when the printer is still unusable after setup or when the painter cannot
  // begin.
  JobStart start = JobStart::kRefused;
  OnQtThread([&] {
    QPrinter& printer = Printer();
    // Nothing to print on yet: the person chooses a printer, or cancels the job.
    if (!Usable(printer)) {
      if (!RunPrintSetup(QApplication::activeWindow())) {
        start = JobStart::kCancelled;
        return;
      }
      if (!Usable(printer)) return;
    }
    printer.setDocName(FromProgram(title));
    // The painter lives across pages until EndJob.
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer)) {
      painter_.reset();
      return;
    }
    first_page_ = true;
    start = JobStart::kStarted;
  });
  return start;
}

bool QtPrintDevice::PrintPage(const PagePicture& page, const Sheet& sheet) {
  bool ok = false;
  OnQtThread([&] {
    if (!painter_) return;
    QPrinter& printer = Printer();
    // The first page is the one begin() opened; each later page needs newPage(), and if that fails
    // nothing is painted.
    if (!first_page_ && !printer.newPage()) return;
    first_page_ = false;
    // The sheet over the whole paper: its corner lies at minus the printable offsets.
    int dpi = printer.resolution();
    QPageLayout layout = printer.pageLayout();
    QRect paint = layout.paintRectPixels(dpi);
    QRect full = layout.fullRectPixels(dpi);
    PaintPage(*painter_, page, sheet,
              QRectF(-paint.left(), -paint.top(), full.width(), full.height()));
    ok = true;
  });
  return ok;
}

void QtPrintDevice::EndJob() {
  OnQtThread([&] {
    // With no started job, or after EndJob has already run, there is no painter and nothing is
    // ended.
    if (painter_) painter_->end();
    painter_.reset();
  });
}

}  // namespace kv::qt
