// Window definitions of the tips: the about and tips window ABOUTR$WINDOW, the tips list
// BROWSETIPS$QUICKWINDOW and the tip form UPDATETIPS$QUICKWINDOW.
#pragma once

#include "ui/window_def.h"

namespace kv {

// Field numbers of the about and tips window.
namespace ABOUTFIELD {
constexpr int Ok = 1;
constexpr int Version = 2;  // "Keyvora v1.7"
constexpr int Tip = 3;      // the tip's text, read only
constexpr int Next = 13;
constexpr int Previous = 14;
constexpr int AddYourOwn = 15;
}  // namespace ABOUTFIELD

namespace BROWSETIPSFIELD {
constexpr int List = 1;
constexpr int Insert = 2;
constexpr int Change = 3;
constexpr int Delete = 4;
constexpr int Close = 5;
}  // namespace BROWSETIPSFIELD

namespace UPDATETIPFIELD {
constexpr int Prompt = 1;
constexpr int Text = 2;  // TIP:TipDesc
constexpr int Ok = 4;
constexpr int Cancel = 5;
}  // namespace UPDATETIPFIELD

const WindowDef& AboutWindow();       // ABOUTR$WINDOW
const WindowDef& BrowseTipsWindow();  // BROWSETIPS$QUICKWINDOW
const WindowDef& UpdateTipsWindow();  // UPDATETIPS$QUICKWINDOW
void RegisterTipsWindows();

}  // namespace kv
