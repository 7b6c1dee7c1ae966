// Application files by label; see application_files.h.
#include "tools/application_files.h"

#include "storage/qdb_names.h"

namespace kv::tool {
namespace {

// The lookup order of ApplicationFile, and the order in which ApplicationFiles and
// ApplicationLabels list the files.
const FileDeclaration* const kFiles[] = {&Users,         &Passwords, &PasswordsNew, &PasswordsOld,
                                         &PasswordsKept, &Words,     &TipOfTheDay};

}  // namespace

const FileDeclaration* ApplicationFile(std::string_view label, const std::string& dir) {
  // Both are static: the returned pointer refers to `found`, whose name is set from `name`, and
  // the next call overwrites both.
  static FileDeclaration found;
  static std::string name;
  for (const FileDeclaration* file : kFiles) {
    // Labels match in any letter case.
    if (qdb::UpperCase(file->label) != qdb::UpperCase(label)) continue;
    found = *file;
    name = dir.empty() ? std::string(file->name) : dir + "/" + std::string(file->name);
    found.name = name;
    return &found;
  }
  return nullptr;
}

std::vector<const FileDeclaration*> ApplicationFiles() {
  return {std::begin(kFiles), std::end(kFiles)};
}

std::string ApplicationLabels() {
  std::string labels;
  for (const FileDeclaration* file : kFiles)
    labels += (labels.empty() ? "" : ", ") + std::string(file->label);
  return labels;
}

bool NameMatches(std::string_view declared, std::string_view given) {
  std::string upper = qdb::UpperCase(given);
  if (upper == qdb::UpperCase(declared)) return true;
  // The part after the first colon also matches. For example, declared "P_:KeyService" matches
  // given "keyservice".
  size_t colon = declared.find(':');
  return colon != std::string_view::npos && upper == qdb::UpperCase(declared.substr(colon + 1));
}

}  // namespace kv::tool
