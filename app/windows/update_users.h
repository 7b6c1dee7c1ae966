// The user form UPDATEUSERS$QUICKWINDOW: a user's name, password and the password again.
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace UPDATEUSERS {
constexpr int Sheet = 1;
constexpr int GeneralTab = 2;
constexpr int NamePrompt = 3;
constexpr int Name = 4;  // U_:Name
constexpr int PasswordPrompt = 5;
constexpr int Password = 6;  // U_:Password
constexpr int ConfirmPrompt = 7;
constexpr int Confirm = 8;  // U_:ConfirmPassword
constexpr int Note1 = 9;    // three lines on "Not Required"
constexpr int Note2 = 10;
constexpr int Note3 = 11;
constexpr int Ok = 12;
constexpr int Cancel = 13;
}  // namespace UPDATEUSERS

const WindowDef& UpdateUsersWindow();

}  // namespace kv
