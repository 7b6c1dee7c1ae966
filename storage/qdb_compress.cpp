// The varint run-length code; see qdb_compress.h.
#include "storage/qdb_compress.h"

namespace kv::qdb {
namespace {

constexpr size_t kMinRun = 4;

void PutVarint(std::vector<uint8_t>* out, size_t v) {
  while (v >= 0x80) {
    out->push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  out->push_back(uint8_t(v));
}

bool GetVarint(const uint8_t*& p, const uint8_t* end, size_t* v) {
  size_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (p == end) return false;
    uint8_t b = *p++;
    value |= size_t(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      *v = value;
      return true;
    }
  }
  return false;
}

}  // namespace

bool CompressRuns(const uint8_t* in, size_t length, std::vector<uint8_t>* out) {
  size_t start_size = out->size();
  size_t literal_start = 0;
  size_t pos = 0;
  bool any_run = false;
  while (pos < length) {
    size_t run = 1;
    while (pos + run < length && in[pos + run] == in[pos])
      ++run;
    if (run < kMinRun) {
      pos += run;
      continue;
    }
    any_run = true;
    PutVarint(out, pos - literal_start + 1);
    out->insert(out->end(), in + literal_start, in + pos + 1);
    PutVarint(out, run - 1);
    pos += run;
    literal_start = pos;
  }
  if (!any_run) {
    out->resize(start_size);
    return false;
  }
  PutVarint(out, length - literal_start);
  out->insert(out->end(), in + literal_start, in + length);
  return true;
}

bool ExpandRuns(const uint8_t* in, size_t length, size_t expected, std::vector<uint8_t>* out) {
  const uint8_t* p = in;
  const uint8_t* end = in + length;
  out->clear();
  out->reserve(expected);
  while (true) {
    size_t literals;
    if (!GetVarint(p, end, &literals)) return false;
    if (literals > size_t(end - p) || literals > expected - out->size()) return false;
    out->insert(out->end(), p, p + literals);
    p += literals;
    if (out->size() == expected) break;
    size_t repeats;
    if (!GetVarint(p, end, &repeats) || out->empty()) return false;
    if (repeats > expected - out->size()) return false;
    out->insert(out->end(), repeats, out->back());
  }
  return p == end;
}

}  // namespace kv::qdb
