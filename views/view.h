// Record views: a declared record set over one primary file, read in the order of one of
// its keys (or in record order), limited by a filter expression and optionally sorted by
// an order list.
//
// A View is its own declaration and its own driver: `Declaration()` is a per-thread file
// declaration whose driver is the view, so the file statements (Open, Close, Next,
// Previous, Position, Reset, Reget, Get, Records, Put, Delete) work on it as on a file.
// What a view keeps per program thread (filter, order list, cursor chain, direction) is
// its ViewState (view_state.h), made by the thread's first operation on the view.
//
// Codes the view answers itself: OPEN, CLOSE, NEXT, PREVIOUS, skip (31h), POSITION,
// RESET, REGET, GET, RECORDS, property set (47h: 7CB8h filter, 7CE6h order), buffer
// (51h). DELETE, PUT and 12h, 13h, 24h, 3Ah go to the primary file's driver (80 when an
// order list is set); every other code is 80. Operations before OPEN give 37; the end of
// the view gives 33 and the next read starts again from its first record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/declarations.h"
#include "storage/file_access_driver.h"

namespace kv {

namespace view_op {
constexpr int kSkip = 0x31;
constexpr int kPropertySet = 0x47;
constexpr int kBuffer = 0x51;
// Record operations of the primary file that the view passes on without answering them
// itself, as it passes on DELETE and PUT. The application never sends them.
constexpr int kPassOn12h = 0x12;
constexpr int kPassOn13h = 0x13;
constexpr int kPassOn24h = 0x24;
constexpr int kPassOn3Ah = 0x3A;
}  // namespace view_op

constexpr uint32_t kPropertyFilter = 0x7CB8;
constexpr uint32_t kPropertyOrder = 0x7CE6;

class View : public FileDriver {
 public:
  // `key`: the reading key of `primary` (nullptr: record order). The static filter and
  // order texts are set when a thread first uses the view.
  View(std::string_view name, const FileDeclaration& primary, const KeyDeclaration* key,
       std::string_view filter = {}, std::string_view order = {});
  ~View() override;  // drops the calling thread's state
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The declaration the file statements take.
  const FileDeclaration& Declaration() const { return declaration_; }
  const FileDeclaration& Primary() const { return primary_; }
  int KeyNumber() const { return key_; }       // -1: record order
  uint64_t Serial() const { return serial_; }  // unique among the process's views
  std::string_view StaticFilter() const { return filter_; }
  std::string_view StaticOrder() const { return order_; }

  [[nodiscard]] int BuildObject(FileInstance& file) override;
  void ReleaseObject(FileInstance& file) override;
  bool IsOpen(const FileInstance& file) const override;
  [[nodiscard]] int Call(int code, FileInstance& file, DriverCall& call) override;
  bool Answers(int code) const override;
  [[nodiscard]] int FinishPendingWork(FileInstance& file) override;

 private:
  std::string name_;  // the view's own copy: the caller's text may be a temporary
  FileDeclaration declaration_;
  const FileDeclaration& primary_;
  int key_;
  std::string filter_;
  std::string order_;
  uint64_t serial_;
};

// Statements of the view that files do not have; failures are posted as for files.
// The filter (property 7CB8h) and the order list (7CE6h); an empty text clears them.
void SetViewFilter(const View& view, std::string_view text);
void SetViewOrder(const View& view, std::string_view text);
// NEXT (count > 0) or PREVIOUS (count < 0) repeated until the count is used up or a read
// fails.
void Skip(const View& view, int32_t count);
// The buffered-positions count (at most the number of order items).
void SetViewBuffer(const View& view, uint32_t count);
// Records the calling thread's key cursor of `view` has read from the primary file since
// its state was made (what range limits save).
uint64_t ViewRecordsRead(const View& view);

}  // namespace kv
