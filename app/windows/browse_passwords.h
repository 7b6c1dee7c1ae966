// The password list BROWSEPASSWORDS$QUICKWINDOW ("Passwords").
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace BROWSEPASSWORDS {
constexpr int List = 1;
constexpr int Sheet = 2;  // tabs "Ser&vice", "U&RL", "N&ame"
constexpr int DifferentUser = 3;
constexpr int Insert = 4;
constexpr int Change = 5;
constexpr int Delete = 6;
constexpr int Close = 7;
constexpr int CopyGroup = 8;  // "Copy Into Clipboard"
constexpr int CopyName = 9;
constexpr int CopyPassword = 10;
constexpr int CopyUrl = 11;
constexpr int CopyNotes = 12;
constexpr int CopyMoreNotes = 13;
constexpr int CopyService = 14;
constexpr int InfoLine = 15;
constexpr int ClipContents = 16;
constexpr int ClipPrompt = 17;
// The tabs of the sheet, 1-based as PROP::ChoiceTab gives them.
constexpr int ServiceTab = 1;
constexpr int UrlTab = 2;
constexpr int NameTab = 3;
}  // namespace BROWSEPASSWORDS

const WindowDef& BrowsePasswordsWindow();

}  // namespace kv
