// The cursor chain of a view: key cursor at the bottom, then a filter cursor when a filter
// is set, then a sort cursor when an order list is set. Each reads through the one below.
//
// A cursor starts "before the start": the first forward read gives the first record, the
// first backward read the last one. A read past either end answers 33 and puts the cursor
// back before the start, so the read after that begins again (the view's wrap). Reads
// leave the record in the primary file's record buffer. Positions are the primary file's
// position strings (for its reading key), so every cursor of one chain shares them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/evaluator.h"
#include "storage/declarations.h"

namespace kv {

class Cursor {
 public:
  virtual ~Cursor() = default;
  // The next record in direction `forward`; 33 at the end (then back before the start).
  [[nodiscard]] virtual int Read(bool forward) = 0;
  virtual void Restart() = 0;
  [[nodiscard]] virtual int Position(std::string* position) = 0;
  // Positions so that the next read (either direction) returns the record at `position`.
  [[nodiscard]] virtual int Reset(std::string_view position) = 0;
  // Reads the record at `position` again.
  [[nodiscard]] virtual int Reget(std::string_view position) = 0;
};

// Low and high limits of the reading key's first component, both inclusive: as encoded
// key bytes (to compare) and as field bytes (to position the file).
struct KeyRange {
  std::string low;
  std::string high;
  std::string low_field;
  std::string high_field;
  bool has_low = false;
  bool has_high = false;
  bool empty = false;  // the limits exclude each other: nothing to read
};

// Reads the primary file in key order (key -1: record order) between the range's limits.
// `reads` counts the records read from the file.
std::unique_ptr<Cursor> MakeKeyCursor(const FileDeclaration& primary, int key, KeyRange range,
                                      uint64_t* reads);
// Passes on the records of `below` for which the filter is true.
std::unique_ptr<Cursor> MakeFilterCursor(std::unique_ptr<Cursor> below, const ExprNode& filter);

struct OrderItem {
  ExprTree expression;
  bool descending = false;
};
// Reads every record of `below` and returns them sorted by the order list (ties in the
// order below).
std::unique_ptr<Cursor> MakeSortCursor(std::unique_ptr<Cursor> below,
                                       const std::vector<OrderItem>& order);

}  // namespace kv
