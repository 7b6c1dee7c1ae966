// The full display DISPLAYALL$WINDOW: every field of one password record, nothing to edit.
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace DISPLAYALL {
constexpr int Ok = 1;
constexpr int UserPrompt = 2;
constexpr int User = 3;  // P_:User
constexpr int ServicePrompt = 4;
constexpr int Service = 5;  // P_:Service
constexpr int UrlPrompt = 6;
constexpr int Url = 7;  // P_:URL
constexpr int NamePrompt = 8;
constexpr int Name = 9;  // P_:Name
constexpr int PasswordPrompt = 10;
constexpr int Password = 11;  // P_:Password
constexpr int NotesPrompt = 12;
constexpr int Notes = 13;  // P_:Notes
constexpr int MoreNotesPrompt = 14;
constexpr int MoreNotes = 15;  // P_:MoreNotes
}  // namespace DISPLAYALL

const WindowDef& DisplayAllWindow();

}  // namespace kv
