// The application files kvtool knows by label, and the names of their fields, memos and
// keys as the command line and CSV headers write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/declarations.h"

namespace kv::tool {

// The declaration of `label` (Users, Passwords, ...) found in `dir` (empty: the working
// directory); nullptr when there is no such label. The declaration lives until the next
// call.
const FileDeclaration* ApplicationFile(std::string_view label, const std::string& dir);
// Every application file as declared (names without a folder).
std::vector<const FileDeclaration*> ApplicationFiles();
// The labels, for messages ("Users, Passwords, ...").
std::string ApplicationLabels();
// Whether `given` names `declared`: the whole name, or the part after the prefix and
// colon, in any letter case ("P_:KeyService", "keyservice").
bool NameMatches(std::string_view declared, std::string_view given);

}  // namespace kv::tool
