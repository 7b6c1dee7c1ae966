// Password records for the printed lists' tests, and a person printing one through the
// frame's File > Print menu: the user chosen in the user choice, the progress window's
// timer fired until the report is complete, the preview answered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/windows/main_windows.h"
#include "app/windows/report_preview.h"
#include "app/windows/select_users.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "ui/headless/driver.h"

namespace kv::testing {

struct PasswordRow {
  std::string user, service, url, name, password, notes;
};

// Adds users (no password) and records to the data files of the working directory.
inline void SeedPrintData(const std::vector<std::string>& users,
                          const std::vector<PasswordRow>& rows) {
  Open(Users, kOpenReadWriteDenyNone);
  for (const std::string& user : users) {
    ClearRecord(Instance(Users));
    SetStringField(Instance(Users), users_field::kName, user);
    SetStringField(Instance(Users), users_field::kPassword, "Not Required");
    SetStringField(Instance(Users), users_field::kConfirmPassword, "Not Required");
    Add(Users);
    EXPECT_EQ(ErrorCode(), 0) << user;
  }
  Close(Users);
  Open(Passwords, kOpenReadWriteDenyNone);
  FileInstance& p = Instance(Passwords);
  for (const PasswordRow& r : rows) {
    ClearRecord(p);
    SetStringField(p, passwords_field::kUser, r.user);
    SetStringField(p, passwords_field::kService, r.service);
    SetStringField(p, passwords_field::kUrl, r.url);
    SetStringField(p, passwords_field::kName, r.name);
    SetStringField(p, passwords_field::kPassword, r.password);
    SetStringField(p, passwords_field::kConfirmPassword, r.password);
    SetMemo(p, 1, r.notes);
    Add(Passwords);
    EXPECT_EQ(ErrorCode(), 0) << r.service;
  }
  Close(Passwords);
}

// A note of `words` numbered words ("n1 n2 ..."), some of them long.
inline std::string NumberedNote(int words) {
  std::string note;
  for (int i = 1; i <= words; ++i)
    note += (i % 7 == 0 ? "notation" : "n") + std::to_string(i) + " ";
  note.pop_back();
  return note;
}

// The menu items of File > Print, and each one's progress window.
struct PrintItem {
  const char* item;
  const char* progress;
  const char* title;
};
inline const std::vector<PrintItem>& PrintItems() {
  static const std::vector<PrintItem> items{
      {"by Service", "PRINTP_:KEYSERVICE$PROGRESSWINDOW", "Passwords by Service"},
      {"by URL", "PRINTP_:KEYURL$PROGRESSWINDOW", "Passwords by URL"},
      {"by Name", "PRINTP_:KEYNAME$PROGRESSWINDOW", "Passwords by Name"},
  };
  return items;
}

constexpr const char* kPreviewWindow = "REPORTPREVIEW$PREVIEW:WINDOW";

// Chooses File > Print > `item` and, when the user choice shows its list, the user in
// row `user_row`.
inline void ChoosePrint(Driver& d, int frame, const PrintItem& item, int user_row) {
  ASSERT_TRUE(d.ChooseMenu(frame, {"File", "Print", item.item}));
  ASSERT_TRUE(d.WaitIdle());
  if (int choice = d.Find("Select User")) {
    ASSERT_TRUE(d.SelectRow(choice, SELECTUSERS::List, user_row));
    ASSERT_TRUE(d.Click(choice, SELECTUSERS::Select));
    ASSERT_TRUE(d.WaitIdle());
  }
}

// Fires the progress window's timer until the window is gone; the ticks it took.
inline int RunProgress(Driver& d, const PrintItem& item) {
  int ticks = 0;
  while (int w = d.Find(item.progress)) {
    if (!d.FireTimer(w) || !d.WaitIdle()) break;
    ++ticks;
  }
  return ticks;
}

}  // namespace kv::testing
