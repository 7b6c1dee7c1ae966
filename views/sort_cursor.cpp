// The sort cursor: on its first read from the start it reads every record of the cursor
// below (forward), keeps each one's position and the values of the order items, and sorts
// them in memory (stable, so ties keep the order below). Reads then step through that list
// and fetch each record again by its position (REGET), which also brings its memos.
// Strings compare as the evaluator compares them; numbers as numbers; a descending item
// reverses its comparison. Back at the start the list is dropped, so the next pass sees
// the file as it is then.
#include <algorithm>
#include <variant>

#include "runtime/string_compare.h"
#include "storage/file_errors.h"
#include "views/cursor.h"

namespace kv {
namespace {

using SortValue = std::variant<double, std::string>;

struct Entry {
  std::string position;
  std::vector<SortValue> values;
};

int CompareValues(const SortValue& a, const SortValue& b) {
  if (a.index() == 1 && b.index() == 1)
    return CompareStrings(std::get<std::string>(a), std::get<std::string>(b));
  double x = a.index() == 0 ? std::get<double>(a) : 0;
  double y = b.index() == 0 ? std::get<double>(b) : 0;
  return x < y ? -1 : x > y ? 1 : 0;
}

class SortCursor : public Cursor {
 public:
  SortCursor(std::unique_ptr<Cursor> below, const std::vector<OrderItem>& order)
      : below_(std::move(below)), order_(order) {}

  int Read(bool forward) override {
    if (!built_) {
      if (int e = Build()) return e;
    }
    long next = started_ ? at_ + (forward ? 1 : -1) : forward ? 0 : long(entries_.size()) - 1;
    if (pending_) {
      next = at_;
      pending_ = false;
    }
    if (next < 0 || next >= long(entries_.size())) {
      Restart();
      return kErrorNotAvailable;
    }
    at_ = next;
    started_ = true;
    return below_->Reget(entries_[size_t(at_)].position);
  }
  void Restart() override {
    built_ = started_ = pending_ = false;
    entries_.clear();
    below_->Restart();
  }
  int Position(std::string* position) override { return below_->Position(position); }
  int Reset(std::string_view position) override {
    if (!built_) {
      if (int e = Build()) return e;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].position == position) {
        at_ = long(i);
        started_ = pending_ = true;
        return 0;
      }
    }
    return kErrorRecordNotFound;  // not a record of the view
  }
  int Reget(std::string_view position) override { return below_->Reget(position); }

 private:
  int Build() {
    entries_.clear();
    below_->Restart();
    int e;
    while ((e = below_->Read(true)) == 0) {
      Entry entry;
      if (int p = below_->Position(&entry.position)) return Failed(p);
      for (const OrderItem& item : order_) {
        const ExprNode& node = *item.expression;
        if (node.value_class == ValueClass::kString || node.value_class == ValueClass::kPicture)
          entry.values.emplace_back(ValueAsString(node));
        else
          entry.values.emplace_back(ValueAsReal(node));
      }
      entries_.push_back(std::move(entry));
    }
    if (e != kErrorNotAvailable) return Failed(e);
    std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
      for (size_t i = 0; i < order_.size(); ++i) {
        int c = CompareValues(a.values[i], b.values[i]);
        if (c) return order_[i].descending ? c > 0 : c < 0;
      }
      return false;
    });
    built_ = true;
    started_ = pending_ = false;
    return 0;
  }
  int Failed(int e) {
    entries_.clear();
    below_->Restart();
    return e;
  }

  std::unique_ptr<Cursor> below_;
  const std::vector<OrderItem>& order_;
  std::vector<Entry> entries_;
  bool built_ = false;
  bool started_ = false;
  bool pending_ = false;  // RESET: the next read returns entry `at_`
  long at_ = 0;
};

}  // namespace

std::unique_ptr<Cursor> MakeSortCursor(std::unique_ptr<Cursor> below,
                                       const std::vector<OrderItem>& order) {
  return std::make_unique<SortCursor>(std::move(below), order);
}

}  // namespace kv
