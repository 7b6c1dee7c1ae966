// The key cursor: reads the primary file through the file statements in the order of the
// reading key (or in record order), between inclusive limits on the key's first
// component. A read starting from either end positions the file at the limit (SET(key,
// key) with the other components filled to encode lowest or highest), so a narrow range
// costs what it holds; a record past the far limit ends the read with 33.
#include <algorithm>
#include <string>

#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"
#include "views/cursor.h"
#include "views/range_limits.h"

namespace kv {
namespace {

class KeyCursor : public Cursor {
 public:
  KeyCursor(const FileDeclaration& primary, int key, KeyRange range, uint64_t* reads)
      : primary_(primary), key_(key), range_(std::move(range)), reads_(reads) {}

  int Read(bool forward) override {
    if (range_.empty) return End();
    if (!positioned_) {
      if (int e = Start(forward)) return Fail(e);
      positioned_ = true;
    }
    forward ? Next(primary_) : Previous(primary_);
    int e = FileLastError(primary_);
    if (e) return Fail(e);
    ++*reads_;
    if (key_ >= 0) {
      std::string value = EncodeFirstComponent(primary_, key_, Instance(primary_).record);
      if (forward ? range_.has_high && value > range_.high : range_.has_low && value < range_.low)
        return End();
    }
    return 0;
  }
  void Restart() override { positioned_ = false; }
  int Position(std::string* position) override {
    *position =
        key_ >= 0 ? kv::Position(primary_, primary_.keys[size_t(key_)]) : kv::Position(primary_);
    return FileLastError(primary_);
  }
  int Reset(std::string_view position) override {
    key_ >= 0 ? kv::Reset(primary_, primary_.keys[size_t(key_)], position)
              : kv::Reset(primary_, position);
    int e = FileLastError(primary_);
    positioned_ = e == 0;
    return e;
  }
  int Reget(std::string_view position) override {
    key_ >= 0 ? kv::Reget(primary_, primary_.keys[size_t(key_)], position)
              : kv::Reget(primary_, position);
    return FileLastError(primary_);
  }

 private:
  int Start(bool forward) {
    if (key_ < 0) {
      Set(primary_);
      return FileLastError(primary_);
    }
    const KeyDeclaration& key = primary_.keys[size_t(key_)];
    bool limited = forward ? range_.has_low : range_.has_high;
    if (!limited) {
      Set(primary_, key);
      return FileLastError(primary_);
    }
    // The limit goes into the buffer with the other components at their lowest (forward)
    // or highest (backward); the buffer is given back as it was.
    FileInstance& file = Instance(primary_);
    std::string saved = file.record;
    int32_t c = key.components[0];
    const FieldDeclaration& field = primary_.fields[size_t(c < 0 ? -c : c) - 1];
    file.record.replace(field.offset, field.size, forward ? range_.low_field : range_.high_field);
    FillOtherComponents(primary_, key_, &file.record, !forward);
    SetFromRecord(primary_, key);
    // Copied back in place: bound fields point into the buffer.
    std::copy(saved.begin(), saved.end(), file.record.begin());
    return FileLastError(primary_);
  }
  int End() {
    positioned_ = false;
    return kErrorNotAvailable;
  }
  int Fail(int e) {
    positioned_ = false;
    return e;
  }

 private:
  const FileDeclaration& primary_;
  int key_;
  KeyRange range_;
  uint64_t* reads_;
  bool positioned_ = false;
};

}  // namespace

std::unique_ptr<Cursor> MakeKeyCursor(const FileDeclaration& primary, int key, KeyRange range,
                                      uint64_t* reads) {
  return std::make_unique<KeyCursor>(primary, key, std::move(range), reads);
}

}  // namespace kv
