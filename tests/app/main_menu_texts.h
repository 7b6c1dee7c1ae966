// The frame's menu as the program defines it: every entry's text and status-bar text,
// depth first, "-" for a separator. Shared by the headless and the Qt tests.
#pragma once

#include <string>
#include <vector>

namespace kv::testing {

// `passwords_key` is appended to the &Passwords entry (the Qt menu shows its hot key).
inline std::vector<std::string> MainMenuTexts(const std::string& passwords_key) {
  return {
      "&File",
      "&Passwords / Browse Passwords" + passwords_key,
      "-",
      "&User Setup / Browse Users",
      "Print &Setup ... / Setup printer",
      "&Print / Print Report",
      "by Service / Print ordered by Service",
      "by URL / Print ordered by URL",
      "by Name / Print ordered by Name",
      "-",
      "E&xit / Exit this application",
      "&Edit",
      "Cu&t / Remove item to Windows Clipboard",
      "&Copy / Copy item to Windows Clipboard",
      "&Paste / Paste contents of Windows Clipboard",
      "-",
      "Filter Clipboard Contents / Remove excess spaces and non-alphanumeric characters",
      "&Window / Create and Arrange windows",
      "T&ile / Make all open windows visible",
      "&Cascade / Stack all open windows",
      "&Arrange Icons / Align all window icons",
      "&Help / Windows Help",
      "&Tips / Tips and Information About this Program",
  };
}

}  // namespace kv::testing
