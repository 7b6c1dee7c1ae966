// UpgradeFiles: converts a password file of the previous record layout into the current
// one, once, at start-up, before the frame opens, behind a progress window.
//
// The old file ("Kvora_P", read through PasswordsOld) is read in record order through a
// view, and each record is added to a new file ("Kvora_N", PasswordsNew) with the same
// fields and notes, the second notes padded with blanks from 1,000 to 5,000 characters.
// Each timer event converts about 1,000 bytes of records; the bar and the percentage
// count bytes. The old file is not written to, and stays what it was until the new one is
// complete:
//
//   converting --records run out--> kept records added --> new file renamed over "Kvora_P"
//     |                              to the side file          |
//     |                                   | fails              | fails
//     +-- Cancel, close box, read ------->+--------------------+--> "Kvora_N" removed, the
//         or write failure                                          old file kept, said so
//
// The switch is one rename(2) of the complete new file over the old name, then the folder
// flushed; the new file needs no flush of its own, since every ADD is a committed and
// flushed change. So a crash at any moment leaves under "Kvora_P" either the old file,
// which the next start converts again (removing the "Kvora_N" left over), or the complete
// new one. Both files are held against other programs' writes while the upgrade runs.
//
// A record that the new file's keys refuse (error 40: its key values collide there with
// another record's) is kept in memory and, once every record is read, added to the side
// file "Kvora_P_Kept" (PasswordsKept: the current layout without keys; created when
// missing, added to when present); a message names that file after the switch. A crash
// between the side file and the switch leaves the old file, and the next start adds those
// records to the side file once more: duplicates there, nothing lost. Any other failed
// ADD is a write failure.
#pragma once

namespace kv {

// Clears CallRequest and CallResponse on entry; CallResponse is 1 when the password file
// was converted and put in place, 2 when the old file was left as it was.
void UpgradeFiles();

}  // namespace kv
