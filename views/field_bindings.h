// Binds the fields and memos of a file's record buffer (the calling thread's instance)
// under their declared names, so expressions such as view filters can name them. STRING,
// CSTRING and PSTRING fields and the memos are string variables over their bytes; the
// integer and real types are numbers; DECIMAL and GROUP fields are not bound.
#pragma once

#include <optional>

#include "runtime/variable.h"
#include "storage/declarations.h"

namespace kv {

void BindFields(const FileDeclaration& file);
// Field n (1-based) of the calling thread's record buffer as a variable; none for the
// DECIMAL and GROUP types.
std::optional<Variable> FieldVariable(const FileDeclaration& file, int field);

}  // namespace kv
