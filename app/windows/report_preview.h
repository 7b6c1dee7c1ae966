// Window definitions of the report preview: REPORTPREVIEW$PREVIEW:WINDOW and its two
// dialogs, PREVIEW:JUMPTOPAGE$JUMPWINDOW and PREVIEW:SELECTDISPLAY$SELECTWINDOW.
//
// The preview numbers its menu items like its controls (positive numbers, none of them a
// control's), so that one list of field numbers names everything the window has.
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace PREVIEW {
// Menu.
constexpr int FileMenu = 1;
constexpr int Print = 2;
constexpr int Exit = 3;
constexpr int ViewMenu = 4;
constexpr int NextPages = 5;
constexpr int PreviousPages = 6;
constexpr int JumpToPage = 7;
constexpr int ChangeDisplay = 8;
constexpr int ZoomMenu = 9;
constexpr int NoZoom = 10;  // 10 to 16: No Zoom, Page Width, 50, 75, 100, 200, 300 percent
constexpr int PageWidth = 11;
constexpr int Zoom300 = 16;
// Tool bar and spins.
constexpr int PrintButton = 17;
constexpr int ExitButton = 18;
constexpr int ZoomButton = 19;
constexpr int Page = 20;
constexpr int Across = 21;
constexpr int Down = 22;
// Made at run time: the zoomed page, the thumbnails' pictures and their frame boxes (one
// each per cell, numbered in row order from the first page shown).
constexpr int ZoomedPage = 102;
constexpr int FirstThumbnail = 104;
constexpr int FirstThumbnailBox = 204;
constexpr int NaturalSizeProbe = 101;  // the picture that measures the first page
// The tool bar's height: the page area starts below it.
constexpr int ToolBarHeight = 18;
}  // namespace PREVIEW

namespace JUMPTOPAGE {
constexpr int Page = 2;
constexpr int Ok = 3;
constexpr int Cancel = 4;
}  // namespace JUMPTOPAGE

namespace SELECTDISPLAY {
constexpr int Group = 1;
constexpr int Across = 2;
constexpr int Down = 3;
constexpr int Ok = 4;
}  // namespace SELECTDISPLAY

const WindowDef& ReportPreviewWindow();  // REPORTPREVIEW$PREVIEW:WINDOW
const WindowDef& JumpToPageWindow();     // PREVIEW:JUMPTOPAGE$JUMPWINDOW
const WindowDef& SelectDisplayWindow();  // PREVIEW:SELECTDISPLAY$SELECTWINDOW
// Registers every definition of this file under its name.
void RegisterPreviewWindows();

}  // namespace kv
