// The desktop program: the application's procedures shown through the Qt backend, working
// in the user's data folder.
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/confirm_password.h"
#include "app/desktop/command_line.h"
#include "app/display_all.h"
#include "app/generate_password.h"
#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/procedures.h"
#include "app/select_users.h"
#include "app/tips.h"
#include "app/update_passwords.h"
#include "app/update_users.h"
#include "app/windows/generate_password.h"
#include "app/windows/main_windows.h"
#include "app/windows/report_preview.h"
#include "app/windows/tips.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "ui/page_file.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/screenshot.h"
#include "ui/threads.h"

namespace {

// The tip form as the tips list opens it for a new tip.
void AddTip() {
  (void)kv::CallProcedure(kv::UpdateTips, kv::REQUEST::Insert);
}

// The user form as the user list opens it for a new user.
void AddUser() {
  kv::ClearRecord(kv::Instance(kv::Users));
  (void)kv::CallProcedure(kv::UpdateUsers, kv::REQUEST::Insert);
}

// The password question for a user who has a password.
void AskPassword() {
  kv::ClearRecord(kv::Instance(kv::Users));
  kv::SetStringField(kv::Instance(kv::Users), kv::users_field::kPassword, "secret");
  (void)kv::CallProcedure(kv::ConfirmPassword);
}

// A sample record in the password buffer, as the password list hands it to the form and
// the full display.
void SampleRecord() {
  kv::FileInstance& p = kv::Instance(kv::Passwords);
  kv::ClearRecord(p);
  kv::SetStringField(kv::Instance(kv::Users), kv::users_field::kName, "ann");
  kv::SetStringField(p, kv::passwords_field::kUser, "ann");
  kv::SetStringField(p, kv::passwords_field::kService, "Online banking");
  kv::SetStringField(p, kv::passwords_field::kUrl, "https://bank.example.com/login");
  kv::SetStringField(p, kv::passwords_field::kName, "ann.smith");
  kv::SetStringField(p, kv::passwords_field::kPassword, "Kt7-mWq2-Zp");
  kv::SetStringField(p, kv::passwords_field::kConfirmPassword, "Kt7-mWq2-Zp");
  kv::SetMemo(p, 1, "Customer number 4471 0923.\nSecurity question: first school.");
  kv::SetMemo(p, 2, "Added March  2, 2026  7:41PM");
}

// The password form as the password list opens it to change a record.
void ChangePassword() {
  SampleRecord();
  (void)kv::CallProcedure(kv::UpdatePasswords, kv::REQUEST::Change);
}

void ShowRecord() {
  SampleRecord();
  (void)kv::CallProcedure(kv::DisplayAll);
}

// Windows a screenshot may show alone.
struct ShownAlone {
  const char* name;
  void (*procedure)();
};
constexpr ShownAlone kShownAlone[] = {{"GeneratePassword", kv::GeneratePassword},
                                      {"AboutR", kv::AboutR},
                                      {"BrowseTips", kv::BrowseTips},
                                      {"UpdateTips", AddTip},
                                      {"UpdateUsers", AddUser},
                                      {"ConfirmPassword", AskPassword},
                                      {"SelectUsers", kv::SelectUsers},
                                      {"UpdatePasswords", ChangePassword},
                                      {"DisplayAll", ShowRecord}};

// What the program runs: its body, or for a screenshot of a window that no menu opens
// (KEYVORA_SCREENSHOT_PROCEDURE) the runtime's start-up and that window's procedure alone.
kv::Procedure ProgramToRun() {
  const char* name = std::getenv("KEYVORA_SCREENSHOT_PROCEDURE");
  if (!name || !*name) return kv::ProgramBody;
  for (const ShownAlone& shown : kShownAlone) {
    if (std::strcmp(name, shown.name) != 0) continue;
    return [procedure = shown.procedure] {
      kv::InitialiseRuntime();
      procedure();
    };
  }
  std::fprintf(stderr, "keyvora: no procedure \"%s\" to show\n", name);
  return kv::ProgramBody;
}

}  // namespace

int main(int argc, char** argv) {
  kv::desktop::KeepMemoryPrivate();
  if (int code = kv::desktop::HandleCommandLine(argc, argv); code >= 0) return code;
  // Before Qt starts: a start from the desktop's menu has the home folder as its working
  // directory, and every data file is opened relative to the working directory.
  std::string folder_problem = kv::desktop::EnterDataDirectory();

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Keyvora"));
  QApplication::setApplicationVersion(QStringLiteral(KEYVORA_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("keyvora"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("keyvora"), QIcon(QStringLiteral(":/keyvora.png"))));
  if (!folder_problem.empty()) {
    std::fprintf(stderr, "keyvora: %s\n", folder_problem.c_str());
    QMessageBox::critical(nullptr, QStringLiteral("Keyvora"),
                          QString::fromLocal8Bit(folder_problem.c_str()));
    return 1;
  }
  // The program ends when its first thread ends, not when a window closes.
  QApplication::setQuitOnLastWindowClosed(false);

  kv::QtBackend backend;
  backend.InstallSignalHandlers();
  // Report pages hold record contents: a crash removes them before the process ends.
  kv::RemovePageFilesOnCrash();
  QObject::connect(&backend, &kv::QtBackend::ProgramEnded, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  kv::ScheduleScreenshot(backend);

  kv::RegisterProcedures();
  kv::Begin(&backend, ProgramToRun());
  app.exec();
  kv::WaitEnd();
  return 0;
}
