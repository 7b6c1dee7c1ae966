// Range limits from a filter tree; see range_limits.h.
#include "views/range_limits.h"

#include <cstdlib>
#include <optional>

#include "runtime/string_compare.h"
#include "storage/file_instance.h"
#include "storage/qdb_keys.h"

namespace kv {
namespace {

// The key's first field and how the key encodes it. `descending` comes from a negative component
// number, `no_case` from the key's attributes and `oem` from the file's attributes.
struct Component {
  const FieldDeclaration* field;
  bool descending;
  bool no_case;
  bool oem;
};

// Components hold 1-based field numbers, negative when descending. For example, component -3 means
// `fields[2]`, in descending order.
Component FirstComponent(const FileDeclaration& file, int key) {
  const KeyDeclaration& k = file.keys[size_t(key)];
  int32_t c = k.components[0];
  return {&file.fields[size_t(std::abs(c) - 1)], c < 0, (k.attributes & kKeyNoCase) != 0,
          (file.attributes & kFileOem) != 0};
}

// Limits and record values both go through this encoding, so the key cursor can compare them as
// plain byte strings.
std::string Encode(const Component& c, std::string_view bytes) {
  std::string out;
  qdb::EncodeComponent(*c.field, bytes, c.no_case, c.oem, c.descending, &out);
  return out;
}

bool IsStringType(FieldType t) {
  return t == FieldType::kString || t == FieldType::kCString || t == FieldType::kPString;
}

// Maps field types to the variable types that `Value` can assign a number into. Other types give
// no limit.
std::optional<VariableType> NumericType(FieldType t) {
  switch (t) {
    case FieldType::kByte:
      return VariableType::kByte;
    case FieldType::kShort:
      return VariableType::kShort;
    case FieldType::kUShort:
      return VariableType::kUShort;
    case FieldType::kLong:
      return VariableType::kLong;
    case FieldType::kULong:
      return VariableType::kULong;
    case FieldType::kDate:
      return VariableType::kDate;
    case FieldType::kTime:
      return VariableType::kTime;
    case FieldType::kSReal:
      return VariableType::kSReal;
    case FieldType::kReal:
      return VariableType::kReal;
    default:
      return std::nullopt;
  }
}

// Collects the limits into `range` while walking the filter. The thread's record instance is kept
// so the key field can be recognised by its address in the buffer.
class Deriver {
 public:
  Deriver(const FileDeclaration& file, int key)
      : instance_(Instance(file)), component_(FirstComponent(file, key)) {}

  // Only binary nodes count, and only AND is descended into. The comparison is first tried with
  // the field on the left; if it is not handled, it is retried mirrored with the field on the
  // right.
  void Walk(const ExprNode& node) {
    if (node.kind != NodeKind::kBinary) return;
    if (node.op == Operator::kAnd) {
      Walk(*node.operands[0]);
      Walk(*node.operands[1]);
      return;
    }
    const ExprNode& left = *node.operands[0];
    const ExprNode& right = *node.operands[1];
    if (Comparison(node.op, left, right)) return;
    // For example, `5 < f` is retried as `f > 5`.
    Comparison(Mirrored(node.op), right, left);
  }

  KeyRange range;

 private:
  // Swaps the direction of the ordering operators; `=` and all other operators are returned
  // unchanged.
  static Operator Mirrored(Operator op) {
    switch (op) {
      case Operator::kLess:
        return Operator::kGreater;
      case Operator::kGreater:
        return Operator::kLess;
      case Operator::kLessEqual:
        return Operator::kGreaterEqual;
      case Operator::kGreaterEqual:
        return Operator::kLessEqual;
      default:
        return op;
    }
  }

  // A node is the key field only if it is a non-array variable whose address is exactly the
  // field's offset in this thread's record buffer.
  bool IsField(const ExprNode& node) const {
    const char* begin = instance_.record.data();
    return node.kind == NodeKind::kVariable &&
           node.variable.address == begin + component_.field->offset && !node.variable.IsArray();
  }
  // True when the variable's address falls inside the record buffer or inside any memo buffer.
  bool InRecord(const ExprNode& node) const {
    const char* address = static_cast<const char*>(node.variable.address);
    auto within = [&](const std::string& buffer) {
      return address >= buffer.data() && address < buffer.data() + buffer.size();
    };
    if (within(instance_.record)) return true;
    for (const std::string& memo : instance_.memos)
      if (within(memo)) return true;
    return false;
  }
  // A side that reads the record or memos, or calls a bound procedure, changes from record to
  // record, so it cannot serve as one fixed limit.
  bool Depends(const ExprNode& node) const {
    if (node.kind == NodeKind::kVariable && InRecord(node)) return true;
    if (node.kind == NodeKind::kCall && node.function.opcode == Builtin::kBound) return true;
    for (const auto& operand : node.operands)
      if (operand && Depends(*operand)) return true;
    return false;
  }

  // `field_side op other`: narrows and answers true when the field side is the key's
  // first component.
  bool Comparison(Operator op, const ExprNode& field_side, const ExprNode& other) {
    bool upper = field_side.kind == NodeKind::kCall &&
                 field_side.function.opcode == Builtin::kUpper && field_side.operands.size() >= 1 &&
                 field_side.operands[0] && IsField(*field_side.operands[0]);
    if (!upper && !IsField(field_side)) return false;
    // Returning true without narrowing marks the comparison as handled, so the mirrored try is
    // skipped. Operators other than these five give no limit.
    if (op != Operator::kEqual && op != Operator::kLess && op != Operator::kGreater &&
        op != Operator::kLessEqual && op != Operator::kGreaterEqual)
      return true;
    bool is_string = IsStringType(component_.field->type);
    if (upper && !(is_string && component_.no_case)) return true;
    if (!upper && component_.no_case && is_string && op != Operator::kEqual) return true;
    if (Depends(other)) return true;
    // Compared as strings only when both sides are strings; as numbers otherwise.
    bool other_string = other.value_class == ValueClass::kString;
    // The field and the other side must be of the same kind, both strings or both numbers;
    // otherwise no limit is taken.
    if (is_string != other_string) return true;
    std::optional<std::string> bytes = Value(other, upper);
    if (!bytes) return true;
    std::string encoded = Encode(component_, *bytes);
    bool upper_bound = op == Operator::kLess || op == Operator::kLessEqual;
    bool lower_bound = op == Operator::kGreater || op == Operator::kGreaterEqual;
    // On a descending component the encoded order is reversed. For example, `f >= 10` becomes an
    // upper limit, at the encoding of 10.
    if (component_.descending) std::swap(upper_bound, lower_bound);
    // `=` sets both limits to the same value.
    if (op == Operator::kEqual || lower_bound) Low(encoded, *bytes);
    if (op == Operator::kEqual || upper_bound) High(encoded, *bytes);
    return true;
  }

  // The other side's value written into a copy of the field; none when it cannot limit.
  std::optional<std::string> Value(const ExprNode& other, bool upper) {
    const FieldDeclaration& f = *component_.field;
    std::string bytes(f.size, '\0');
    if (IsStringType(f.type)) {
      std::string text = ValueAsString(other);
      // UPPER(field) compared with a text that has small letters: the key would upper-case
      // the limit, which is not what the comparison compares with.
      if (upper && Upper(text) != text) return std::nullopt;
      if (f.type == FieldType::kString) {
        bytes.assign(f.size, ' ');
        bytes.replace(0, std::min<size_t>(text.size(), f.size), text.substr(0, f.size));
      } else if (f.type == FieldType::kCString) {
        bytes.replace(0, std::min<size_t>(text.size(), f.size - 1), text.substr(0, f.size - 1));
      } else {
        size_t n = std::min<size_t>(text.size(), std::min<size_t>(f.size - 1, 255));
        bytes[0] = char(n);
        bytes.replace(1, n, text.substr(0, n));
      }
    } else {
      // Numbers are assigned through a variable laid over the copy, so the bytes take the field's
      // own binary form. Integer-class values are assigned as integers, and all others as reals.
      std::optional<VariableType> type = NumericType(f.type);
      if (!type) return std::nullopt;
      Variable v;
      v.type = *type;
      v.address = bytes.data();
      v.size = int32_t(f.size);
      if (other.value_class == ValueClass::kInteger)
        v.Assign(ValueAsInteger(other));
      else
        v.Assign(ValueAsReal(other));
    }
    return bytes;
  }

  // Keeps the greater lower limit. For example, `f > 3 AND f > 7` keeps the encoding of 7.
  void Low(const std::string& encoded, const std::string& bytes) {
    if (!range.has_low || encoded > range.low) {
      range.low = encoded;
      range.low_field = bytes;
    }
    range.has_low = true;
    Check();
  }
  // Keeps the lesser upper limit.
  void High(const std::string& encoded, const std::string& bytes) {
    if (!range.has_high || encoded < range.high) {
      range.high = encoded;
      range.high_field = bytes;
    }
    range.has_high = true;
    Check();
  }
  // For example, `f = 3 AND f = 5` sets the low limit to 5 and the high limit to 3, so the range
  // is empty.
  void Check() {
    if (range.has_low && range.has_high && range.low > range.high) range.empty = true;
  }

  FileInstance& instance_;
  Component component_;
};

}  // namespace

// Encodes the record's bytes for the key's first field. The key cursor uses this to test each
// record it reads against the limits.
std::string EncodeFirstComponent(const FileDeclaration& file, int key, std::string_view record) {
  Component c = FirstComponent(file, key);
  return Encode(c, record.substr(c.field->offset, c.field->size));
}

// Without a filter, or when reading in record order (key < 0), the result is a range with no
// limits.
KeyRange DeriveKeyRange(const ExprNode* filter, const FileDeclaration& file, int key) {
  if (!filter || key < 0) return {};
  Deriver deriver(file, key);
  deriver.Walk(*filter);
  return deriver.range;
}

// For each component after the first, tries the field filled entirely with each byte value 0 to
// 255. It keeps the fill whose encoding is lowest or highest; on a tie, the lower byte stays.
void FillOtherComponents(const FileDeclaration& file, int key, std::string* record, bool highest) {
  const KeyDeclaration& k = file.keys[size_t(key)];
  for (size_t i = 1; i < k.components.size(); ++i) {
    int32_t c = k.components[i];
    const FieldDeclaration& f = file.fields[size_t(std::abs(c) - 1)];
    Component component{&f, c < 0, (k.attributes & kKeyNoCase) != 0,
                        (file.attributes & kFileOem) != 0};
    std::string best_bytes, best;
    for (int b = 0; b < 256; ++b) {
      std::string bytes(f.size, char(b));
      std::string encoded = Encode(component, bytes);
      if (best_bytes.empty() || (highest ? encoded > best : encoded < best)) {
        best = encoded;
        best_bytes = bytes;
      }
    }
    record->replace(f.offset, f.size, best_bytes);
  }
}

}  // namespace kv
