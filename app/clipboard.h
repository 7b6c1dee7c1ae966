// The clipboard commands the frame, the password list and the password form share.
//
// ClipContents (STRING(90), app/procedure.h) is what the "Clipboard Contents:" fields
// show: before each event the windows that have one let it follow the clipboard
// (FollowClipboard), and accepting the field puts its text on the clipboard
// (AcceptClipContents).
//
// The filter cleans the clipboard text in one pass over a work string of 10000
// characters (text beyond that is cut off when it is read). Each character is examined
// in turn:
//   - a character that is not a space and either sorts below CHR(31) or whose upper-case
//     form sorts above "Z" is deleted (control characters, [ \ ] ^ _ ` { | } ~, DEL and,
//     with the starting character tables, everything above 127);
//   - a space directly followed by a space is deleted (runs of spaces shrink to one);
//   - everything else stays (codes 31 to 90 and the letters a to z).
// The text after a deleted character moves one place left and the same position is
// examined again, so a space is compared with the character that follows it before that
// one is examined: in "a \t b" the first space stays (a tab follows it), the tab goes,
// and two spaces remain.
// Comparisons and upper-casing go through the runtime's collation and case tables.
#pragma once

#include <string>
#include <string_view>

#include "ui/window.h"

namespace kv {

constexpr size_t kClipWorkSize = 10000;

// The filter's rule over a text (cut to kClipWorkSize first); the result keeps the
// trailing blanks the rule leaves.
std::string FilterClipText(std::string_view text);

// Who filters: the frame's Edit menu or the password list's popup.
enum class ClipFilterCaller { kFrame, kList };
// Filters the clipboard through `clip_work` (the caller's work string, kClipWorkSize
// characters) and puts the result on the clipboard. ClipContents then takes the first 90
// characters of the work string (the frame) or of the clipboard read back (the list).
void FilterClipboard(std::string& clip_work, ClipFilterCaller caller);

// Before each event of a window with a "Clipboard Contents:" field `field` (bound to
// ClipContents): ClipContents takes the clipboard's first 90 characters (blank while the
// clipboard holds no text) and the field shows them, except while `field` is the event's
// field or has the focus, where the person may be typing. The password form does not
// call it for EVENT:Timer.
void FollowClipboard(Window& window, int field);
// Accepting the "Clipboard Contents:" field: its text goes on the clipboard.
void AcceptClipContents();

}  // namespace kv
