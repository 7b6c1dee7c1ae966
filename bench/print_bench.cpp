// A printed password list of 10,000 records to a PDF file, driven through the headless
// driver as a person would: File > Print > by Service, the progress window's timer fired
// until the report is complete, then the preview's Print. The PDF printer is the Qt print
// device (offscreen), doing its printer work on a thread of its own.
//
// Printed: the time until the preview opens (the user's records read through the view
// and laid out into page files), the time of Print (the page files read back and painted
// into the PDF), the pages, the PDF's size, and the process's peak resident memory
// before the run and after it.
//   build/test/bench/print_bench [records]    (default 10000; data in /dev/shm or /tmp)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QObject>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_frame.h"
#include "app/procedures.h"
#include "app/windows/report_preview.h"
#include "app/windows/select_users.h"
#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "ui/headless/driver.h"
#include "ui/qt/qt_printer.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// A note of a few words for most records; one of about 300 words for every 50th.
std::string NoteOf(int i) {
  std::string note = "Account opened for record " + std::to_string(i) + "; security questions set.";
  if (i % 50 == 0)
    for (int w = 0; w < 300; ++w)
      note += " word" + std::to_string(w);
  return note;
}

bool Seed(int records) {
  Open(Users, kOpenReadWriteDenyNone);
  for (const char* name : {"Ann", "Bob"}) {
    ClearRecord(Instance(Users));
    SetStringField(Instance(Users), users_field::kName, name);
    SetStringField(Instance(Users), users_field::kPassword, "Not Required");
    Add(Users);
  }
  Close(Users);
  Open(Passwords, kOpenReadWriteDenyNone);
  FileInstance& p = Instance(Passwords);
  // Ann's records, and a tenth as many of Bob's, which the list must pass over.
  for (int i = 0; i < records + records / 10 && ErrorCode() == 0; ++i) {
    bool ann = i < records;
    std::string n = std::to_string(100000 + i);
    ClearRecord(p);
    SetStringField(p, passwords_field::kUser, ann ? "Ann" : "Bob");
    SetStringField(p, passwords_field::kService, "Service " + n);
    SetStringField(p, passwords_field::kUrl, "https://www.service" + n + ".example/account/login");
    SetStringField(p, passwords_field::kName, "login" + n);
    SetStringField(p, passwords_field::kPassword, "pw-" + n + "-Xq7!kT2#mZ9");
    SetMemo(p, 1, NoteOf(i));
    Add(Passwords);
  }
  bool ok = ErrorCode() == 0;
  Close(Passwords);
  return ok;
}

int Run(int records) {
  std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string dir = base + "/kvprintbenchXXXXXX";
  if (!mkdtemp(dir.data())) return 1;
  std::filesystem::current_path(dir);
  setenv("TMPDIR", dir.c_str(), 1);
  setenv("KEYVORA_CONFIG", dir.c_str(), 1);
  for (const FileDeclaration* file : {&Users, &Passwords, &TipOfTheDay})
    Create(*file);
  if (!Seed(records)) {
    std::fprintf(stderr, "print_bench: the data files could not be written\n");
    return 1;
  }
  std::string pdf = dir + "/list.pdf";
  qt::Printer().setOutputFormat(QPrinter::PdfFormat);
  qt::Printer().setOutputFileName(QString::fromStdString(pdf));
  QThread printer_thread;
  QObject owner;
  owner.moveToThread(&printer_thread);
  printer_thread.start();
  qt::QtPrintDevice device(&owner);
  SetPrintDevice(&device);
  RegisterProcedures();
  double rss_before = PeakRssMb();

  Driver d;
  d.Start(ProgramBody);
  if (!d.WaitIdle()) return 1;
  int frame = d.Find("MAIN$APPFRAME");
  auto start = Clock::now();
  (void)d.ChooseMenu(frame, {"File", "Print", "by Service"});
  (void)d.WaitIdle();
  if (int choice = d.Find("Select User")) {
    (void)d.SelectRow(choice, SELECTUSERS::List, 1);
    (void)d.Click(choice, SELECTUSERS::Select);
    (void)d.WaitIdle();
  }
  int ticks = 0;
  while (int w = d.Find("PRINTP_:KEYSERVICE$PROGRESSWINDOW")) {
    if (!d.FireTimer(w) || !d.WaitIdle(600000)) break;
    ++ticks;
  }
  double generate = Seconds(start);
  int preview = d.Find("REPORTPREVIEW$PREVIEW:WINDOW");
  if (preview == 0) {
    std::fprintf(stderr, "print_bench: no preview\n");
    return 1;
  }
  size_t pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    pages += entry.path().filename().string().rfind("ZPH", 0) == 0;
  start = Clock::now();
  (void)d.ChooseMenu(preview, PREVIEW::Print);
  (void)d.WaitIdle(600000);
  double print = Seconds(start);
  (void)d.CloseBox(frame);
  (void)d.WaitEnd();
  SetPrintDevice(nullptr);
  printer_thread.quit();
  printer_thread.wait();

  struct stat st {};
  ::stat(pdf.c_str(), &st);
  std::printf("records of the user      %d (and %d of another user)\n", records, records / 10);
  std::printf("timer ticks              %d\n", ticks);
  std::printf("pages                    %zu\n", pages);
  std::printf("until the preview        %.2f s (%.0f records/s)\n", generate, records / generate);
  std::printf("Print to PDF             %.2f s (%.0f pages/s)\n", print, pages / print);
  std::printf("PDF size                 %.1f MB\n", st.st_size / 1048576.0);
  std::printf("peak RSS before the run  %.0f MB\n", rss_before);
  std::printf("peak RSS after the run   %.0f MB\n", PeakRssMb());
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int records = argc > 1 ? std::atoi(argv[1]) : 10000;
  return kv::Run(records > 0 ? records : 10000);
}
