// Names of the event codes and the character <-> key-code mapping.
#include "ui/events.h"

#include <cctype>

namespace kv {
namespace {

struct EventNameRow {
  int code;
  const char* name;
};

// ORDER: the codes of namespace EVENT in events.h.
constexpr EventNameRow kEventNames[] = {
    {EVENT::Accepted, "Accepted"},
    {EVENT::NewSelection, "NewSelection"},
    {EVENT::ScrollUp, "ScrollUp"},
    {EVENT::ScrollDown, "ScrollDown"},
    {EVENT::PageUp, "PageUp"},
    {EVENT::PageDown, "PageDown"},
    {EVENT::ScrollTop, "ScrollTop"},
    {EVENT::ScrollBottom, "ScrollBottom"},
    {EVENT::Locate, "Locate"},
    {EVENT::MouseUp, "MouseUp"},
    {EVENT::MouseIn, "MouseIn"},
    {EVENT::MouseOut, "MouseOut"},
    {EVENT::MouseMove, "MouseMove"},
    {EVENT::VBXevent, "VBXevent"},
    {EVENT::AlertKey, "AlertKey"},
    {EVENT::PreAlert, "PreAlert"},
    {EVENT::Dragging, "Dragging"},
    {EVENT::Drag, "Drag"},
    {EVENT::Drop, "Drop"},
    {EVENT::ScrollDrag, "ScrollDrag"},
    {EVENT::TabChanging, "TabChanging"},
    {EVENT::Expanding, "Expanding"},
    {EVENT::Contracting, "Contracting"},
    {EVENT::Expanded, "Expanded"},
    {EVENT::Contracted, "Contracted"},
    {EVENT::Rejected, "Rejected"},
    {EVENT::DroppingDown, "DroppingDown"},
    {EVENT::DroppedDown, "DroppedDown"},
    {EVENT::Selected, "Selected"},
    {EVENT::CloseWindow, "CloseWindow"},
    {EVENT::CloseDown, "CloseDown"},
    {EVENT::OpenWindow, "OpenWindow"},
    {EVENT::OpenFailed, "OpenFailed"},
    {EVENT::LoseFocus, "LoseFocus"},
    {EVENT::GainFocus, "GainFocus"},
    {EVENT::Suspend, "Suspend"},
    {EVENT::Resume, "Resume"},
    {EVENT::Notify, "Notify"},
    {EVENT::Timer, "Timer"},
    {EVENT::DDErequest, "DDErequest"},
    {EVENT::DDEadvise, "DDEadvise"},
    {EVENT::DDEdata, "DDEdata"},
    {EVENT::DDEexecute, "DDEexecute"},
    {EVENT::DDEpoke, "DDEpoke"},
    {EVENT::DDEclosed, "DDEclosed"},
    {EVENT::Move, "Move"},
    {EVENT::Size, "Size"},
    {EVENT::Restore, "Restore"},
    {EVENT::Maximize, "Maximize"},
    {EVENT::Iconize, "Iconize"},
    {EVENT::Completed, "Completed"},
    {EVENT::Moved, "Moved"},
    {EVENT::Sized, "Sized"},
    {EVENT::Restored, "Restored"},
    {EVENT::Maximized, "Maximized"},
    {EVENT::Iconized, "Iconized"},
};

}  // namespace

const char* EventName(int code) {
  for (const EventNameRow& row : kEventNames) {
    if (row.code == code) return row.name;
  }
  return "";
}

// Every name in kEventNames is non-empty, so a code is an event exactly when EventName finds it;
// 0x207 and the gaps between the ranges give "" and so false.
bool IsEventCode(int code) {
  return *EventName(code) != '\0';
}

// Checks the numeric ranges, not the table, so it depends on the field codes staying contiguous
// from Accepted to DroppedDown; 0 and the window codes give false.
bool IsFieldEvent(int code) {
  return (code >= EVENT::Accepted && code <= EVENT::DroppedDown) || code == EVENT::Selected;
}

namespace KEY {

int ForCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // An uppercase letter also carries Shift: 'a' gives 0x41 and 'A' gives 0x141, which Character
  // turns back into 'a' and 'A'.
  if (std::isalpha(u)) return std::toupper(u) | (std::isupper(u) ? Shift : 0);
  if (std::isdigit(u)) return u;
  if (c == ' ') return Space;
  return 0;
}

char Character(int keycode) {
  int key = keycode & 0xFF;
  // A key with Ctrl or Alt types nothing, whatever the low byte holds.
  if (keycode & (Ctrl | Alt)) return 0;
  // Without Shift a letter is lowered by the ASCII offset of 32, so 0x41 gives 'a'; with Shift,
  // 0x141 gives 'A'.
  if (key >= 'A' && key <= 'Z') return static_cast<char>((keycode & Shift) ? key : key + 32);
  // A shifted digit gives 0, while Space types ' ' with or without Shift.
  if (key >= '0' && key <= '9' && !(keycode & Shift)) return static_cast<char>(key);
  if (key == Space) return ' ';
  return 0;
}

}  // namespace KEY
}  // namespace kv
