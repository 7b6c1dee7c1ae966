// The password record form as data. Geometry in dialog units: the entries line up at
// x 80 on the "General" tab with their paste and copy buttons to the right; each note
// fills its own tab; "Clipboard Contents:" and the buttons stand below the sheet, so they
// show on every tab.
#include "app/windows/update_passwords.h"

namespace kv {
namespace {

// Entries start at x 80, which leaves x 12 to 76 for the 64-wide prompts. An entry 150 wide ends
// at 230, so the paste button at 234 and the copy button at 264 (each 28 wide, ending at 262 and
// 292) keep gaps of 4 and 2 units and stay left of the sheet's right edge at 300.
constexpr int kEntryX = 80;
constexpr int kEntryWidth = 150;
constexpr int kPasteX = 234;
constexpr int kCopyX = 264;
constexpr int kButtonWidth = 28;

// A prompt, its entry and the entry's paste and copy buttons on one row at `y`.
std::vector<ControlDef> EntryRow(int prompt, const char* text, const char* use, const char* picture,
                                 const char* tip, int y) {
  // Field numbers follow the header's scheme: for prompt p the entry is p + 1, paste p + 2 and
  // copy p + 3, so ServicePrompt 2 gives 3, 4 and 5. The prompt's text starts 2 units below the
  // entry's top. The 14-high buttons start 1 unit above it, so they overhang the 12-high entry by
  // one unit at top and bottom.
  return {
      ControlDef{
          .kind = ControlKind::kPrompt, .field = prompt, .text = text, .at = {12, y + 2, 64, 10}},
      ControlDef{.kind = ControlKind::kEntry,
                 .field = prompt + 1,
                 .use = use,
                 .picture = picture,
                 .at = {kEntryX, y, kEntryWidth, 12},
                 .drag_drop = true},
      ControlDef{.kind = ControlKind::kButton,
                 .field = prompt + 2,
                 .text = "Paste",
                 .tip = std::string("Paste ") + tip,
                 .at = {kPasteX, y - 1, kButtonWidth, 14}},
      ControlDef{.kind = ControlKind::kButton,
                 .field = prompt + 3,
                 .text = "Copy",
                 .tip = std::string("Copy ") + tip,
                 .at = {kCopyX, y - 1, kButtonWidth, 14}},
  };
}

// A note's tab: its prompt, the multi-line text and the paste and copy buttons beside it.
ControlDef NoteTab(const char* tab, int prompt, const char* text, const char* use, const char* tip,
                   int max_length) {
  // The tab control has no field number of its own; its children use the same prompt + 1, + 2, + 3
  // numbering as EntryRow. The text runs from x 12 to 260, so both buttons share the kCopyX
  // column, paste at y 36 and copy at y 54. max_length caps how much the note holds.
  return ControlDef{
      .kind = ControlKind::kTab,
      .text = tab,
      .children = {
          ControlDef{
              .kind = ControlKind::kPrompt, .field = prompt, .text = text, .at = {12, 24, 120, 10}},
          ControlDef{.kind = ControlKind::kText,
                     .field = prompt + 1,
                     .use = use,
                     .at = {12, 36, 248, 100},
                     .scroll = true,
                     .max_length = max_length,
                     .drag_drop = true},
          ControlDef{.kind = ControlKind::kButton,
                     .field = prompt + 2,
                     .text = "Paste",
                     .tip = std::string("Paste ") + tip,
                     .at = {kCopyX, 36, kButtonWidth, 14}},
          ControlDef{.kind = ControlKind::kButton,
                     .field = prompt + 3,
                     .text = "Copy",
                     .tip = std::string("Copy ") + tip,
                     .at = {kCopyX, 54, kButtonWidth, 14}},
      }};
}

// The rows sit 18 units apart at y 24, 42, 60 and 78. The strength line, the generate button and
// the confirm row follow at y 92, 104 and 126.
std::vector<ControlDef> GeneralTabControls() {
  using namespace UPDATEPASSWORDS;
  std::vector<ControlDef> controls;
  // Each row's vector is copied out of the braced list and appended in turn. The controls
  // therefore keep field order: Service, URL, Name, Password, each as prompt, entry, paste, copy.
  for (auto row : {EntryRow(ServicePrompt, "&Service:", "P_:Service", "@s30", "Service", 24),
                   EntryRow(UrlPrompt, "&URL:", "P_:URL", "@s90", "URL", 42),
                   EntryRow(NamePrompt, "&Name:", "P_:Name", "@s30", "Name", 60),
                   EntryRow(PasswordPrompt, "&Password:", "P_:Password", "@s30", "Password", 78)}) {
    controls.insert(controls.end(), row.begin(), row.end());
  }
  // Only the password entry matches, because its prompt and buttons carry other numbers (14, 16,
  // 17). The flag is set here because EntryRow takes no masking argument.
  for (ControlDef& c : controls) {
    if (c.field == Password) c.masked = true;
  }
  // A 9-high line in font size 7 under the password entry, with no text of its own. strength_of
  // ties it to the Password field.
  controls.push_back(ControlDef{.kind = ControlKind::kString,
                                .field = Strength,
                                .at = {kEntryX, 92, kEntryWidth, 9},
                                .strength_of = Password,
                                .font = {.size = 7}});
  controls.push_back(ControlDef{.kind = ControlKind::kButton,
                                .field = Generate,
                                .text = "Gener&ate New Password",
                                .at = {kEntryX, 104, 100, 14}});
  controls.push_back(ControlDef{.kind = ControlKind::kPrompt,
                                .field = ConfirmPrompt,
                                .text = "&Confirm Password:",
                                .at = {12, 128, 66, 10}});
  // The confirm entry is masked when it is built and, unlike the rows above, has no paste or copy
  // button. Its number, 20, is therefore followed directly by NotesPrompt 21.
  controls.push_back(ControlDef{.kind = ControlKind::kEntry,
                                .field = Confirm,
                                .use = "P_:ConfirmPassword",
                                .picture = "@s30",
                                .at = {kEntryX, 126, kEntryWidth, 12},
                                .masked = true,
                                .drag_drop = true});
  return controls;
}

}  // namespace

// The window is 304 by 194. The sheet ends at y 150, so the clipboard row at y 156 and the buttons
// at y 176 to 190 lie below it. OK spans x 196 to 246 and Cancel 250 to 300, ending flush with the
// sheet's right edge. Notes hold up to 10000 characters and more notes 5000.
const WindowDef& UpdatePasswordsWindow() {
  using namespace UPDATEPASSWORDS;
  // A function-local static, built once on the first call. Every caller gets the same object, and
  // the reference stays valid for the rest of the process.
  static const WindowDef def{
      .name = "UPDATEPASSWORDS$QUICKWINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Update the Passwords File",
      .at = {0, 0, 304, 194},
      .centered = true,
      .controls =
          {
              ControlDef{
                  .kind = ControlKind::kSheet,
                  .field = Sheet,
                  .at = {4, 4, 296, 146},
                  .children =
                      {
                          ControlDef{.kind = ControlKind::kTab,
                                     .text = "&General",
                                     .children = GeneralTabControls()},
                          NoteTab("&Notes", NotesPrompt, "&Notes:", "P_:Notes", "Notes", 10000),
                          NoteTab("&More Notes", MoreNotesPrompt, "&More Notes:", "P_:MoreNotes",
                                  "More Notes", 5000),
                      }},
              ControlDef{.kind = ControlKind::kEntry,
                         .field = Clip,
                         .use = "ClipContents",
                         .picture = "@s90",
                         .at = {80, 156, 220, 12}},
              ControlDef{.kind = ControlKind::kPrompt,
                         .field = ClipPrompt,
                         .text = "Clipboard Contents:",
                         .at = {8, 158, 70, 10}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "&OK",
                         .at = {196, 176, 50, 14},
                         .default_button = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Cancel,
                         .text = "Cancel",
                         .at = {250, 176, 50, 14}},
          },
  };
  return def;
}

}  // namespace kv
