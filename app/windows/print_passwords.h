// The printed password lists as data: for each of the three orders a report definition
// (PRINTP_:KEYSERVICE$REPORT, PRINTP_:KEYURL$REPORT, PRINTP_:KEYNAME$REPORT) and a
// progress window (PRINTP_:KEYSERVICE$PROGRESSWINDOW and so on).
//
// The three reports share one layout and differ only in their name and title. Measures
// are thousandths of an inch on the printable area. A record takes three lines: its
// service and URL, then its login name and password, then its notes, wrapped over the
// whole width (the band grows with them, and notes that run past a page's foot go on at
// the top of the next page).
#pragma once

#include "ui/report_def.h"
#include "ui/window_def.h"

namespace kv {

// The progress windows' fields are PROGRESSFIELD's (app/windows/progress_window.h); the
// task text is emptied when the window opens.
namespace PRINTFIELD {
// The report: the detail band and the controls bound to the Passwords record.
constexpr int Detail = 1;
constexpr int Service = 10;
constexpr int Url = 11;
constexpr int Name = 12;
constexpr int Password = 13;
constexpr int Notes = 14;
}  // namespace PRINTFIELD

const ReportDef& PrintByServiceReport();  // "Passwords by Service"
const ReportDef& PrintByUrlReport();      // "Passwords by URL"
const ReportDef& PrintByNameReport();     // "Passwords by Name"
const WindowDef& PrintByServiceProgressWindow();
const WindowDef& PrintByUrlProgressWindow();
const WindowDef& PrintByNameProgressWindow();
// Registers the three progress windows under their names.
void RegisterPrintPasswordsWindows();

}  // namespace kv
