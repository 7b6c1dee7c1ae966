// The runtime errors that window and report operations post (kv::Post) when a window rule
// is broken; the operation then does nothing. Texts are the runtime's message table.
#pragma once

namespace kv::window_error {

constexpr int kEventToReport = 522;         // an event posted to a report's control
constexpr int kPageRecordTooLarge = 523;    // a report page that cannot be encoded
constexpr int kPrinterFailed = 524;         // the printer device could not be opened
constexpr int kReportOpen = 525;            // a report opened again while open
constexpr int kFrameActive = 526;           // a second application frame
constexpr int kFrameWhileModal = 527;       // a frame while the system is modal
constexpr int kFrameFailed = 528;           // a frame that could not open otherwise
constexpr int kWindowFailed = 529;          // a plain window that could not open
constexpr int kChildWithoutFrame = 530;     // an MDI child with no frame open
constexpr int kChildWhileModal = 531;       // an MDI child while the system is modal
constexpr int kChildOnFrameThread = 532;    // an MDI child on the frame's own thread
constexpr int kChildFailed = 533;           // an MDI child that could not open otherwise
constexpr int kTooManyKeystrokes = 534;     // the keystroke buffer is full
constexpr int kAlreadyOpen = 535;           // the window variable is open already
constexpr int kNotOpen = 536;               // the window is not open
constexpr int kAcceptWithoutWindow = 537;   // ACCEPT on a thread with no window
constexpr int kPrintOutsideReport = 538;    // PRINT on something other than a report
constexpr int kEndPageOutsideReport = 539;  // ENDPAGE on something other than a report
constexpr int kAcceptWhileModal = 540;      // ACCEPT while another window is system-modal
constexpr int kControlWhileModal = 541;     // a control made while the system is modal
constexpr int kOperationWhileModal = 542;   // another operation while the system is modal

}  // namespace kv::window_error
