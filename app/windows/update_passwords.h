// The password record form UPDATEPASSWORDS$QUICKWINDOW: three tabs over one record of the
// Passwords file.
//
// Every field a person edits is followed by its paste button (field + 1) and its copy
// button (field + 2); the form's handlers find a button's field by that numbering, so
// the numbers below are fixed.
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace UPDATEPASSWORDS {
constexpr int Sheet = 1;  // tabs "&General", "&Notes", "&More Notes"
constexpr int ServicePrompt = 2;
constexpr int Service = 3;  // P_:Service
constexpr int PasteService = 4;
constexpr int CopyService = 5;
constexpr int UrlPrompt = 6;
constexpr int Url = 7;  // P_:URL
constexpr int PasteUrl = 8;
constexpr int CopyUrl = 9;
constexpr int NamePrompt = 10;
constexpr int Name = 11;  // P_:Name
constexpr int PasteName = 12;
constexpr int CopyName = 13;
constexpr int PasswordPrompt = 14;
constexpr int Password = 15;  // P_:Password
constexpr int PastePassword = 16;
constexpr int CopyPassword = 17;
constexpr int Generate = 18;  // "Gener&ate New Password"
constexpr int ConfirmPrompt = 19;
constexpr int Confirm = 20;  // P_:ConfirmPassword
constexpr int NotesPrompt = 21;
constexpr int Notes = 22;  // P_:Notes
constexpr int PasteNotes = 23;
constexpr int CopyNotes = 24;
constexpr int MoreNotesPrompt = 25;
constexpr int MoreNotes = 26;  // P_:MoreNotes
constexpr int PasteMoreNotes = 27;
constexpr int CopyMoreNotes = 28;
constexpr int Clip = 29;  // ClipContents
constexpr int ClipPrompt = 30;
constexpr int Ok = 31;
constexpr int Cancel = 32;
// Beyond the record's fields: the estimate of the password's strength under it.
constexpr int Strength = 33;
}  // namespace UPDATEPASSWORDS

const WindowDef& UpdatePasswordsWindow();

}  // namespace kv
