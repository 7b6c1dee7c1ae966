// The event record's codes, key codes and the keyboard-state bits.
//
// An event is a code plus the field number of the control it concerns (0 for window
// events). Field events are 0x01..0x1C and 0x101; window events 0x201..0x234 (0x207 is
// not assigned). Key codes are the key's virtual-key number combined with the modifier
// bits; the mouse buttons have small codes of their own (1 left, 2 right, 5 double-click).
#pragma once

namespace kv {

// ORDER: the event names of EventName() in events.cpp follow these codes.
namespace EVENT {
// Field events.
constexpr int Accepted = 0x01;
constexpr int NewSelection = 0x02;
constexpr int ScrollUp = 0x03;
constexpr int ScrollDown = 0x04;
constexpr int PageUp = 0x05;
constexpr int PageDown = 0x06;
constexpr int ScrollTop = 0x07;
constexpr int ScrollBottom = 0x08;
constexpr int Locate = 0x09;
constexpr int MouseUp = 0x0A;
constexpr int MouseIn = 0x0B;
constexpr int MouseOut = 0x0C;
constexpr int MouseMove = 0x0D;
constexpr int VBXevent = 0x0E;
constexpr int AlertKey = 0x0F;
constexpr int PreAlert = 0x10;
constexpr int Dragging = 0x11;
constexpr int Drag = 0x12;
constexpr int Drop = 0x13;
constexpr int ScrollDrag = 0x14;
constexpr int TabChanging = 0x15;
constexpr int Expanding = 0x16;
constexpr int Contracting = 0x17;
constexpr int Expanded = 0x18;
constexpr int Contracted = 0x19;
constexpr int Rejected = 0x1A;
constexpr int DroppingDown = 0x1B;
constexpr int DroppedDown = 0x1C;
constexpr int Selected = 0x101;
// Window events.
constexpr int CloseWindow = 0x201;
constexpr int CloseDown = 0x202;
constexpr int OpenWindow = 0x203;
constexpr int OpenFailed = 0x204;
constexpr int LoseFocus = 0x205;
constexpr int GainFocus = 0x206;
constexpr int Suspend = 0x208;
constexpr int Resume = 0x209;
constexpr int Notify = 0x20A;
constexpr int Timer = 0x20B;
constexpr int DDErequest = 0x20C;
constexpr int DDEadvise = 0x20D;
constexpr int DDEdata = 0x20E;
constexpr int DDEexecute = 0x20F;
constexpr int DDEpoke = 0x210;
constexpr int DDEclosed = 0x211;
constexpr int Move = 0x220;
constexpr int Size = 0x221;
constexpr int Restore = 0x222;
constexpr int Maximize = 0x223;
constexpr int Iconize = 0x224;
constexpr int Completed = 0x225;
constexpr int Moved = 0x230;
constexpr int Sized = 0x231;
constexpr int Restored = 0x232;
constexpr int Maximized = 0x233;
constexpr int Iconized = 0x234;
}  // namespace EVENT

// Internally an event is a message numbered from this base; the event query returns the
// message less the base.
constexpr int kEventMessageBase = 0x1400;
// The private message that wakes a thread waiting for its turn.
constexpr int kWakeThreadMessage = 0x241C;

// True for the codes of the tables above (0x207 and the gaps are not events).
bool IsEventCode(int code);
bool IsFieldEvent(int code);  // 0x01..0x1C and 0x101
// "Accepted", "CloseWindow", ...; "" for an unknown code.
const char* EventName(int code);

// Keyboard-state bits, also the modifier bits of a key code.
namespace KEY {
constexpr int Shift = 0x100;
constexpr int Ctrl = 0x200;
constexpr int Alt = 0x400;
constexpr int CapsLock = 0x1000;
constexpr int NumLock = 0x2000;
constexpr int ScrollLock = 0x4000;
constexpr int InsertOn = 0x8000;
constexpr int ModifierMask = Shift | Ctrl | Alt;

// Mouse codes.
constexpr int MouseLeft = 1;
constexpr int MouseRight = 2;
constexpr int MouseCenter = 3;
constexpr int MouseLeft2 = 5;  // left double-click

// Virtual-key numbers of the keys the program names.
constexpr int Backspace = 0x08;
constexpr int Tab = 0x09;
constexpr int Enter = 0x0D;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int PgUp = 0x21;
constexpr int PgDn = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int F1 = 0x70;

constexpr int CtrlEnter = Ctrl | Enter;  // 20Dh

// The key code of a letter or digit ('a' and 'A' both give 41h), 0 for other characters.
int ForCharacter(char c);
// The character a key code types (Shift chooses the case), 0 when it types none.
char Character(int keycode);
}  // namespace KEY

}  // namespace kv
