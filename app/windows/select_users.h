// The user choice SELECTUSERS$QUICKWINDOW ("Select User").
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace SELECTUSERS {
constexpr int List = 1;
constexpr int Sheet = 2;  // one tab, "Browsing Records"
constexpr int Select = 3;
constexpr int Cancel = 4;
}  // namespace SELECTUSERS

const WindowDef& SelectUsersWindow();

}  // namespace kv
