// Table definition streams; see qdb_definition.h.
#include "storage/qdb_definition.h"

#include <cstdlib>

#include "storage/qdb_format.h"

namespace kv::qdb {
namespace {

// Turns a file declaration into a stored table definition, writes that definition as a byte
// stream, reads such a stream back, and compares a stored definition with a declared one. Writer
// appends to one string. Reader walks a string_view with a cursor and fails on any value cut
// short. WriteDefinition and ReadDefinition visit the head, fields, memos and keys in the same
// order, and HasDecimalExtra and HasStringExtra decide the per-type extras for both, so the two
// must change together.
bool HasDecimalExtra(uint8_t type) {
  return type == uint8_t(FieldType::kDecimal) || type == uint8_t(FieldType::kPDecimal);
}
bool HasStringExtra(uint8_t type) {
  return type == uint8_t(FieldType::kString) || type == uint8_t(FieldType::kCString) ||
         type == uint8_t(FieldType::kPString);
}

class Writer {
 public:
  void Byte(uint8_t v) { out.push_back(char(v)); }
  void Long(uint32_t v) { AppendBe32(out, v); }
  // A non-empty text is its characters and one 0, so "ab" becomes 'a' 'b' 0. Empty and absent
  // texts both begin with 0 and differ only in the second byte.
  void Text(const std::optional<std::string>& text) {
    if (!text) {
      out += std::string("\0\1", 2);
    } else if (text->empty()) {
      out += std::string("\0\0", 2);
    } else {
      out += *text;
      out.push_back('\0');
    }
  }
  std::string out;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool Byte(uint8_t* v) {
    if (at_ >= in_.size()) return false;
    *v = uint8_t(in_[at_++]);
    return true;
  }
  bool Long(uint32_t* v) {
    // at_ never passes in_.size(), so this subtraction cannot wrap.
    if (in_.size() - at_ < 4) return false;
    *v = GetBe32(in_, at_);
    at_ += 4;
    return true;
  }
  bool Text(std::optional<std::string>* text) {
    size_t end = in_.find('\0', at_);
    if (end == std::string_view::npos) return false;
    // A 0 at the cursor itself marks an empty or absent text; any characters before the first 0
    // form the text.
    if (end > at_) {
      *text = std::string(in_.substr(at_, end - at_));
      at_ = end + 1;
      return true;
    }
    // Both the leading 0 and the marker byte after it must be present.
    if (in_.size() - at_ < 2) return false;
    uint8_t marker = uint8_t(in_[at_ + 1]);
    if (marker > 1) return false;
    if (marker == 0)
      *text = std::string();
    else
      text->reset();
    at_ += 2;
    return true;
  }
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  std::string_view in_;
  size_t at_ = 0;
};

}  // namespace

Definition DefinitionOf(const FileDeclaration& file) {
  Definition d;
  d.record_size = file.record_size;
  for (const MemoDeclaration& m : file.memos) {
    // A single length-prefixed memo is enough to make the whole definition version 2.
    if (m.flags & kMemoLengthPrefix) d.version = 2;
    d.memos.push_back({std::string(m.name), std::nullopt, m.max_size, m.flags});
  }
  uint32_t position = 0;
  for (const FieldDeclaration& f : file.fields) {
    StoredField s;
    s.type = uint8_t(f.type);
    s.offset = f.offset;
    s.name = std::string(f.name);
    s.elements = f.elements;
    s.size = f.size;
    // An element count of 0 leaves element_size equal to size; for example, size 40 over 4
    // elements gives 10.
    s.element_size = f.elements ? f.size / f.elements : f.size;
    s.position = position++;
    s.places = f.places;
    // Only the low byte of element_size is kept here.
    s.decimal_element_size = uint8_t(s.element_size);
    d.fields.push_back(std::move(s));
  }
  for (const KeyDeclaration& k : file.keys) {
    StoredKey s;
    s.name = std::string(k.name);
    // The uncompared flag is never stored, which keeps it out of the stream and out of
    // comparisons.
    s.flags = uint8_t(k.attributes & ~kKeyUncompared);
    for (int32_t c : k.components)
      s.components.push_back({uint32_t(std::abs(c) - 1), c < 0 ? 1u : 0u});
    d.keys.push_back(std::move(s));
  }
  return d;
}

std::string WriteDefinition(const Definition& d) {
  Writer w;
  // The head's order (version, record size, then the three counts) is the order ReadDefinition
  // reads back.
  for (uint32_t v : {d.version, d.record_size, uint32_t(d.fields.size()), uint32_t(d.memos.size()),
                     uint32_t(d.keys.size())})
    w.Long(v);
  for (const StoredField& f : d.fields) {
    w.Byte(f.type);
    w.Long(f.offset);
    w.Text(f.name);
    w.Long(f.elements);
    w.Long(f.size);
    w.Long(f.element_size);
    w.Long(f.position);
    if (HasDecimalExtra(f.type)) {
      w.Byte(f.places);
      w.Byte(f.decimal_element_size);
    }
    if (HasStringExtra(f.type)) {
      w.Long(f.string_value);
      w.Text(f.string_text);
    }
  }
  for (const StoredMemo& m : d.memos) {
    w.Text(m.name);
    w.Text(m.second);
    w.Long(m.max_size);
    w.Long(m.flags);
  }
  for (const StoredKey& k : d.keys) {
    w.Text(k.name);
    w.Text(k.second);
    w.Byte(k.flags);
    w.Long(uint32_t(k.components.size()));
    for (auto [position, direction] : k.components) {
      w.Long(position);
      w.Long(direction);
    }
  }
  return w.out;
}

bool ReadDefinition(std::string_view stream, Definition* d) {
  Reader r(stream);
  uint32_t fields, memos, keys;
  if (!r.Long(&d->version) || !r.Long(&d->record_size) || !r.Long(&fields) || !r.Long(&memos) ||
      !r.Long(&keys))
    return false;
  // Each field takes at least 23 bytes of the stream, each memo 12, each key 9 and each
  // key component 8: a count beyond that is damage, not a reason to allocate.
  if (fields > stream.size() / 23 || memos > stream.size() / 12 || keys > stream.size() / 9)
    return false;
  // The counts are bounded first, so a damaged count fails above rather than allocating a huge
  // vector here.
  d->fields.assign(fields, {});
  for (StoredField& f : d->fields) {
    if (!r.Byte(&f.type) || !r.Long(&f.offset) || !r.Text(&f.name) || !r.Long(&f.elements) ||
        !r.Long(&f.size) || !r.Long(&f.element_size) || !r.Long(&f.position))
      return false;
    if (HasDecimalExtra(f.type) && (!r.Byte(&f.places) || !r.Byte(&f.decimal_element_size)))
      return false;
    if (HasStringExtra(f.type) && (!r.Long(&f.string_value) || !r.Text(&f.string_text)))
      return false;
  }
  d->memos.assign(memos, {});
  for (StoredMemo& m : d->memos) {
    if (!r.Text(&m.name) || !r.Text(&m.second) || !r.Long(&m.max_size) || !r.Long(&m.flags))
      return false;
  }
  d->keys.assign(keys, {});
  for (StoredKey& k : d->keys) {
    uint32_t count;
    if (!r.Text(&k.name) || !r.Text(&k.second) || !r.Byte(&k.flags) || !r.Long(&count))
      return false;
    // Each component takes 8 bytes, so a count above a single stream's worth of components is
    // rejected before the resize.
    if (count > stream.size() / 8) return false;
    k.components.resize(count);
    for (auto& [position, direction] : k.components) {
      if (!r.Long(&position) || !r.Long(&direction)) return false;
    }
  }
  // Bytes left over after the last key make the stream malformed.
  return r.AtEnd();
}

bool SameLayout(const Definition& stored, const Definition& declared) {
  if (stored.version != declared.version || stored.record_size != declared.record_size ||
      stored.fields.size() != declared.fields.size() ||
      stored.memos.size() != declared.memos.size() || stored.keys.size() != declared.keys.size())
    return false;
  for (size_t i = 0; i < stored.fields.size(); ++i) {
    const StoredField& a = stored.fields[i];
    const StoredField& b = declared.fields[i];
    if (a.type != b.type || a.offset != b.offset || a.elements != b.elements || a.size != b.size ||
        a.element_size != b.element_size || a.position != b.position)
      return false;
  }
  for (size_t i = 0; i < stored.memos.size(); ++i) {
    // Memo names and flags are left out of the comparison; only the maximum size must agree.
    if (stored.memos[i].max_size != declared.memos[i].max_size) return false;
  }
  for (size_t i = 0; i < stored.keys.size(); ++i) {
    const StoredKey& a = stored.keys[i];
    const StoredKey& b = declared.keys[i];
    // The uncompared flag is masked out on both sides, so a stored definition that still carries
    // it matches too.
    uint8_t mask = uint8_t(~kKeyUncompared);
    if ((a.flags & mask) != (b.flags & mask) || a.components != b.components) return false;
  }
  return true;
}

}  // namespace kv::qdb
