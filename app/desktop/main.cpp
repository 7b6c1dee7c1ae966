// The desktop program: the application's procedures shown through the Qt backend.
#include <QApplication>
#include <QGuiApplication>
#include <cstdio>

#include "app/main_frame.h"
#include "app/windows/generate_password.h"
#include "app/windows/main_windows.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/screenshot.h"
#include "ui/threads.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Keyvora"));
  QApplication::setDesktopFileName(QStringLiteral("keyvora"));
  // The program ends when its first thread ends, not when a window closes.
  QApplication::setQuitOnLastWindowClosed(false);

  kv::QtBackend backend;
  backend.InstallSignalHandlers();
  QObject::connect(&backend, &kv::QtBackend::ProgramEnded, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  kv::ScheduleScreenshot(backend);

  kv::RegisterMainWindows();
  kv::RegisterGeneratePasswordWindows();
  kv::Begin(&backend, kv::ProgramBody);
  app.exec();
  kv::WaitEnd();
  return 0;
}
