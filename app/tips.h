// The tip of the day: AboutR, the about and tips window that shows one tip at a time from
// the tips file and remembers in KVR32.INI (section TipOfDay) which tip comes next.
//
//   ShowTip   default 1; 0: the window does not open at all (no file opened, nothing
//             written). Written back as 1 when the window closes.
//   FirstTip  default 1: the number of the tip the next opening starts with. Each opening
//             and each step to another tip writes the shown tip's number + 1, so that
//             successive openings show successive tips; a number past the last tip wraps
//             to the first.
//
// "&Next" and "&Previous" wrap around at the ends of the file. The tips file starts as the
// tips shipped with the program (EnsureTipsFile).
#pragma once

namespace kv {

void AboutR();

// The list of every tip in number order, with insert, change and delete through
// UpdateTips.
void BrowseTips();

// The tip form; the request (1 insert, 2 change, 3 delete) comes in CallRequest, the
// response (1 completed, 2 cancelled) goes out in CallResponse.
//   Insert: the new tip is numbered (the highest number + 1, 1 in an empty file) and added
//   empty before the form shows; "&OK" writes its text, numbers the next one at once and
//   leaves the form open for it, so that tips are typed one after another. Closing without
//   saving deletes the empty record again; the response is completed when any tip was
//   saved, and the last saved one is left in the record buffer for the list.
//   Change: written through the update routine (message 16 on a failure).
//   Delete: no window; "Confirm Delete", then the delete routine (message 18 on a failure).
void UpdateTips();

// When the working directory has no tips file, copies the shipped one there (the person
// adds and changes tips in their own copy). Without a shipped file nothing happens, and
// the open-check makes an empty one.
void EnsureTipsFile();

}  // namespace kv
