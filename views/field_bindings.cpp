// Field bindings; see field_bindings.h.
#include "views/field_bindings.h"

#include "runtime/bindings.h"
#include "storage/file_instance.h"

namespace kv {

// Field numbers are 1-based, so field n is `fields[n - 1]`. The variable's address lies inside the
// calling thread's record buffer, so it reads and writes that buffer directly. String types get a
// string variable, and the numeric types only set their type here. Any other type returns none.
std::optional<Variable> FieldVariable(const FileDeclaration& file, int field_number) {
  const FieldDeclaration& field = file.fields[size_t(field_number) - 1];
  char* address = Instance(file).record.data() + field.offset;
  Variable v;
  switch (field.type) {
    case FieldType::kString:
    case FieldType::kCString:
    case FieldType::kPString:
      v = StringVariable(address, int32_t(field.size));
      break;
    case FieldType::kByte:
      v.type = VariableType::kByte;
      break;
    case FieldType::kShort:
      v.type = VariableType::kShort;
      break;
    case FieldType::kUShort:
      v.type = VariableType::kUShort;
      break;
    case FieldType::kLong:
      v.type = VariableType::kLong;
      break;
    case FieldType::kULong:
      v.type = VariableType::kULong;
      break;
    case FieldType::kDate:
      v.type = VariableType::kDate;
      break;
    case FieldType::kTime:
      v.type = VariableType::kTime;
      break;
    case FieldType::kSReal:
      v.type = VariableType::kSReal;
      break;
    case FieldType::kReal:
      v.type = VariableType::kReal;
      break;
    default:
      return std::nullopt;
  }
  // Address and size are set after the switch for every bound type, including the string cases.
  v.address = address;
  v.size = int32_t(field.size);
  // A field declared with more than one element is bound as an array of that many elements over
  // the same bytes.
  if (field.elements > 1) v = ArrayOf(v, int32_t(field.elements));
  return v;
}

// Fields whose type gets no variable are skipped, so their names stay unbound. Each memo is bound
// as a string over its instance buffer, at that buffer's size when bound.
void BindFields(const FileDeclaration& file) {
  FileInstance& instance = Instance(file);
  for (size_t i = 0; i < file.fields.size(); ++i) {
    if (std::optional<Variable> v = FieldVariable(file, int(i) + 1)) Bind(file.fields[i].name, *v);
  }
  for (size_t i = 0; i < file.memos.size(); ++i)
    Bind(file.memos[i].name,
         StringVariable(instance.memos[i].data(), int32_t(instance.memos[i].size())));
}

}  // namespace kv
