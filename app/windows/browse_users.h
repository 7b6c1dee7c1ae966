// The user list BROWSEUSERS$QUICKWINDOW ("Users").
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace BROWSEUSERS {
constexpr int List = 1;
constexpr int Sheet = 2;  // one tab, "Browsing Records"
constexpr int Insert = 3;
constexpr int Change = 4;
constexpr int Delete = 5;
constexpr int Close = 6;
}  // namespace BROWSEUSERS

const WindowDef& BrowseUsersWindow();

}  // namespace kv
