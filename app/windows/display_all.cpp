// The full display as data: the short fields one per line with their prompts at x 8 and
// their texts at x 56, then both notes as read-only texts that scroll, "&Ok" at the
// lower right. The window's icon is the desktop's open folder.
#include "app/windows/display_all.h"

namespace kv {
namespace {

ControlDef Prompt(int field, const char* text, int y) {
  return ControlDef{
      .kind = ControlKind::kPrompt, .field = field, .text = text, .at = {8, y, 46, 10}};
}

ControlDef Shown(int field, const char* use, const char* picture, int y) {
  return ControlDef{.kind = ControlKind::kString,
                    .field = field,
                    .use = use,
                    .picture = picture,
                    .at = {56, y, 236, 10}};
}

ControlDef Note(int field, const char* use, int y) {
  return ControlDef{.kind = ControlKind::kText,
                    .field = field,
                    .use = use,
                    .at = {8, y, 284, 44},
                    .read_only = true,
                    .scroll = true};
}

}  // namespace

const WindowDef& DisplayAllWindow() {
  using namespace DISPLAYALL;
  static const WindowDef def{
      .name = "DISPLAYALL$WINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Display All Information",
      .icon = "folder-open",
      .at = {0, 0, 300, 216},
      .centered = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "&Ok",
                         .at = {242, 198, 50, 14},
                         .default_button = true},
              Prompt(UserPrompt, "User:", 8),
              Shown(User, "P_:User", "@s30", 8),
              Prompt(ServicePrompt, "&Service:", 22),
              Shown(Service, "P_:Service", "@s30", 22),
              Prompt(UrlPrompt, "&URL:", 36),
              Shown(Url, "P_:URL", "@s90", 36),
              Prompt(NamePrompt, "&Name:", 50),
              Shown(Name, "P_:Name", "@s30", 50),
              Prompt(PasswordPrompt, "&Password:", 64),
              Shown(Password, "P_:Password", "@s30", 64),
              Prompt(NotesPrompt, "&Notes:", 80),
              Note(Notes, "P_:Notes", 92),
              Prompt(MoreNotesPrompt, "&More Notes:", 140),
              Note(MoreNotes, "P_:MoreNotes", 152),
          },
  };
  return def;
}

}  // namespace kv
