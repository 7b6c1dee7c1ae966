// The clipboard filter and the "Clipboard Contents:" field.
#include "app/clipboard.h"

#include "app/procedure.h"
#include "runtime/character_tables.h"
#include "runtime/string_compare.h"
#include "runtime/text_trim.h"

namespace kv {
namespace {

// Deleted by the first rule: sorts below CHR(31), or its upper-case form sorts above "Z".
bool Unwanted(char c) {
  if (c == ' ') return false;
  const char upper = static_cast<char>(ToUpper(static_cast<uint8_t>(c)));
  return CompareStrings(std::string_view(&c, 1), "\x1f") < 0 ||
         CompareStrings(std::string_view(&upper, 1), "Z") > 0;
}

}  // namespace

// Deleting a character moves the rest of the work string left, so the character examined
// next and the one "at i+1" are always the next characters of the input not yet examined:
// one pass that copies what stays gives the same text as deleting in place. The pass
// ends where only blanks are left, as the rule's loop does.
std::string FilterClipText(std::string_view text) {
  text = text.substr(0, kClipWorkSize);
  size_t end = text.find_last_not_of(' ');
  end = end == std::string_view::npos ? 0 : end + 1;
  std::string out;
  out.reserve(end);
  for (size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (Unwanted(c)) continue;
    const char next = i + 1 < text.size() ? text[i + 1] : ' ';
    if (c == ' ' && next == ' ') continue;
    out += c;
  }
  return out;
}

void FilterClipboard(std::string& clip_work, ClipFilterCaller caller) {
  std::string text = ClipboardText();
  if (caller == ClipFilterCaller::kList) text = TrimRight(text);
  clip_work = FixedWidth(FilterClipText(text), kClipWorkSize);
  SetClipboard(clip_work);
  if (caller == ClipFilterCaller::kFrame) {
    ClipContents = FixedWidth(clip_work, kClipContentsWidth);
  } else {
    ClipContents = FixedWidth(ClipboardText(), kClipContentsWidth);
  }
}

void FollowClipboard(Window& window, int field) {
  if (Field() == field || FocusField() == field) return;
  std::string text = FixedWidth(ClipboardText(), kClipContentsWidth);
  if (text == ClipContents) return;
  ClipContents = std::move(text);
  window.Display(field);
}

void AcceptClipContents() {
  SetClipboard(ClipContents);
}

}  // namespace kv
