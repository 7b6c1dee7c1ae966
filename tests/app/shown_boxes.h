// The message boxes a run has shown, each as "caption: text" with its lines joined by "|",
// as the form tests compare them.
#pragma once

#include <string>
#include <vector>

#include "ui/headless/driver.h"

namespace kv::testing {

inline std::vector<std::string> ShownBoxes(Driver& driver) {
  std::vector<std::string> out;
  for (const Request& r : driver.Shown()) {
    std::string text;
    for (const std::string& line : r.lines)
      text += (text.empty() ? "" : "|") + line;
    out.push_back(r.caption + ": " + text);
  }
  return out;
}

}  // namespace kv::testing
