// The filter cursor: reads from the cursor below until the filter is true for the record
// in the buffer (EvaluateToTruth), or until the read below fails.
#include "views/cursor.h"

namespace kv {
namespace {

class FilterCursor : public Cursor {
 public:
  FilterCursor(std::unique_ptr<Cursor> below, const ExprNode& filter)
      : below_(std::move(below)), filter_(filter) {}

  int Read(bool forward) override {
    for (;;) {
      if (int e = below_->Read(forward)) return e;
      if (EvaluateToTruth(filter_)) return 0;
    }
  }
  void Restart() override { below_->Restart(); }
  int Position(std::string* position) override { return below_->Position(position); }
  int Reset(std::string_view position) override { return below_->Reset(position); }
  int Reget(std::string_view position) override { return below_->Reget(position); }

 private:
  std::unique_ptr<Cursor> below_;
  const ExprNode& filter_;
};

}  // namespace

std::unique_ptr<Cursor> MakeFilterCursor(std::unique_ptr<Cursor> below, const ExprNode& filter) {
  return std::make_unique<FilterCursor>(std::move(below), filter);
}

}  // namespace kv
