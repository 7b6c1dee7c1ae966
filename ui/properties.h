// Numbered properties of windows and controls.
//
// Field 0 names the window itself; positive fields are controls, negative fields menu
// items. A property read pushes the value on the value stack, a write takes it from
// there (PushProperty / PopProperty); GetProperty / SetProperty are the same with the
// value passed directly. Numbers 7Cxxh are the program's established ones; 7Dxxh are
// the window runtime's own for the attributes that have no established number.
#pragma once

namespace kv {

namespace PROP {
// A window's position and size are its normal placement: while it is maximized or
// minimized they hold (and set) the placement it returns to. The size of a window is the
// size of its client area.
constexpr int X = 0x7C02;  // x position (dialog units)
constexpr int Y = 0x7C03;  // y position
constexpr int Width = 0x7C04;
constexpr int Height = 0x7C05;
constexpr int Resize = 0x7C1A;      // window is resizable
constexpr int PreviewOff = 0x7C54;  // report: pages go to the printer, not to page files
constexpr int Iconize = 0x7C69;     // window is minimized
constexpr int Maximize = 0x7C6F;    // window is maximized
constexpr int Selected = 0x7C8F;    // selected row of a list box (1-based, 0 none)
constexpr int Handle = 0x7C96;      // the window's id / the control's field handle
constexpr int AcceptAll = 0x7C9A;   // true while the window validates all its fields

constexpr int Text = 0x7D01;        // window caption, control or menu item text
constexpr int Disable = 0x7D02;     // control / menu item / window is disabled
constexpr int Hide = 0x7D03;        // control is hidden
constexpr int RangeLow = 0x7D04;    // spin box / progress bar lower limit
constexpr int RangeHigh = 0x7D05;   // upper limit
constexpr int ChoiceTab = 0x7D06;   // selected tab of a sheet, radio of an option (1-based)
constexpr int Timer = 0x7D07;       // window timer in hundredths of a second, 0 = off
constexpr int StatusText = 0x7D08;  // window: status-bar zone `index` (1-based) text;
                                    // control / menu item: its status-bar message
constexpr int Tip = 0x7D09;         // tool tip
constexpr int Picture = 0x7D0A;
constexpr int Format = 0x7D0B;      // list format string
constexpr int ScreenText = 0x7D0C;  // what the control shows now (read only)
constexpr int Checked = 0x7D0D;     // menu item check mark
constexpr int Items = 0x7D0E;       // drop-list choices / list rows, '|'-separated
constexpr int ReadOnly = 0x7D0F;
constexpr int Thumb = 0x7D10;  // list: vertical scroll thumb position, 0..100
// List: the picture (file name or ":/" resource) of icon `index` (1-based), which cells of
// an icon column show by number; index 0 reads or sets the whole list, '|'-separated.
constexpr int IconList = 0x7D11;
}  // namespace PROP

}  // namespace kv
