// Queues: in-memory lists of records of one declared layout.
//
// A declaration (static, in the program's data) names the record size, the field list
// and the record buffer the program reads and writes. Its runtime object is created by
// the first operation and released by Free:
//
//   entries   pointer array; entries[i] is a private copy (record size bytes) of entry i+1
//   count     number of entries (Records)
//   current   0-based index of the last entry touched; Pointer() is its 1-based position
//             after a Get, Put or Add (0 when none)
//   changes   32-bit change counter, seeded from CLOCK() x 25781083 (wrapping) and raised
//             by every Add and Put, so a list control can tell that the queue changed
//   keys      sort keys: field numbers, each ascending or descending (none at first)
//
// With sort keys set, Add (without a position) finds its place by binary search: the
// buffer is compared with entries key by key, each field by its own comparison (string
// fields as the runtime compares strings, trailing blanks not counting; the number kinds
// by value), a descending key reversing the result; the new entry goes after every entry
// that compares equal. Sort sets the keys and reorders the entries by them, keeping
// entries that compare equal in the order they had. The keys belong to the runtime
// object, so Free drops them.
//
// The pointer array grows through the capacities 0, 8, 16, 32, 64, 128, 256, 1024, 2048,
// 4096, 8192, 16000, 32000, 65000, 130000, 250000, 500000, 1000000: when the count passes
// the capacity the array is reallocated to the next one. A queue holds at most 1,000,000
// entries; a further Add posts error 8 and leaves the queue as it was.
//
// Every statement (Records to Free, Pointer, ChangeCounter) first clears the error
// state; field access by number leaves it alone. Errors: 30 "Entry Not Found" (Get or Put
// at a position that does not exist), 8 "Insufficient Memory" (no memory for an entry
// copy; the queue is unchanged). No memory to grow the pointer array is fatal internal
// error 501 "Out of memory in ZPHARRAY!".
//
// Queues belong to the program thread that runs their procedure: no locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class QueueFieldKind { kString, kByte, kShort, kUShort, kLong, kULong, kReal };

// One field of the record: its kind, its offset in the record and its size in bytes.
struct QueueField {
  QueueFieldKind kind = QueueFieldKind::kString;
  std::size_t offset = 0;
  std::size_t size = 0;
};

struct QueueObject;
struct QueueObjectDeleter {
  void operator()(QueueObject* object) const;
};

struct QueueDecl {
  std::size_t record_size = 0;
  std::vector<QueueField> fields;
  unsigned char* buffer = nullptr;  // the queue's record buffer, record_size bytes
  std::unique_ptr<QueueObject, QueueObjectDeleter> object;  // empty until first use
  // Runtime objects created so far. A queue freed and refilled within one tick of the
  // clock gets the same change counter back; the generation tells a list it changed.
  uint32_t generation = 0;
};

// Access to one field of a record (the buffer or an entry). A field that does not exist
// gives an empty reference: Text() "", Number() 0, setters do nothing.
class QueueFieldRef {
 public:
  QueueFieldRef() = default;
  QueueFieldRef(const QueueField* field, unsigned char* record) : field_(field), record_(record) {}

  bool valid() const { return field_ != nullptr && record_ != nullptr; }
  bool is_string() const { return valid() && field_->kind == QueueFieldKind::kString; }
  // A string field's bytes (all of them, trailing blanks included); a number as text.
  std::string Text() const;
  // A numeric field's value; a string field read as a number.
  double Number() const;
  // Writes a string field (blank-padded or cut to its size) or a number (truncated
  // toward zero for the integer kinds).
  void SetText(std::string_view text) const;
  void SetNumber(double value) const;

 private:
  const QueueField* field_ = nullptr;
  unsigned char* record_ = nullptr;
};

constexpr int kQueueMaxEntries = 1000000;

// One sort key: a field number (1-based) and its direction.
struct QueueSortKey {
  int field = 0;
  bool descending = false;
};

int Records(QueueDecl& q);             // RECORDS
void Get(QueueDecl& q, int position);  // GET: entry -> buffer, POINTER = position
void Put(QueueDecl& q);                // PUT: buffer -> entry at POINTER
void Add(QueueDecl& q);                // ADD at the end
void Add(QueueDecl& q, int position);  // ADD before entry n (0 or > count: end)
void Free(QueueDecl& q);               // FREE
// Sets the keys Add inserts by (none: Add appends); keys naming no field are left out.
void SetSortKeys(QueueDecl& q, const std::vector<QueueSortKey>& keys);
std::vector<QueueSortKey> SortKeys(QueueDecl& q);
// SORT: sets the keys and reorders the entries by them (stable); POINTER follows the
// entry it named.
void Sort(QueueDecl& q, const std::vector<QueueSortKey>& keys);
int Pointer(QueueDecl& q);                           // POINTER (0 when none)
uint32_t ChangeCounter(QueueDecl& q);                // the change counter
int FieldCount(const QueueDecl& q);                  // number of fields in the record
QueueFieldRef BufferField(QueueDecl& q, int field);  // field n (1-based) of the buffer
QueueFieldRef EntryField(QueueDecl& q, int field);   // field n of the current entry
// Field n of entry `position` (1-based) without touching the buffer, POINTER or the
// error state: what a list control reads its rows through.
QueueFieldRef EntryField(QueueDecl& q, int position, int field);

// Reads that leave the error state and the queue alone (a list control polls these):
// the entry count and the change counter, 0 for a queue whose object does not exist.
int QueueRows(const QueueDecl& q);
uint32_t QueueChanges(const QueueDecl& q);
inline uint32_t QueueGeneration(const QueueDecl& q) {
  return q.generation;
}

// The allocation seam behind queues (tests fail chosen allocations): like realloc, with
// `old` null for a new block. nullptr restores the system's realloc.
using QueueAllocator = void* (*)(void* old, std::size_t bytes);
void SetQueueAllocator(QueueAllocator allocator);
// The pointer array's capacity (slots) of a queue, for tests of the growth sequence.
int QueueCapacity(QueueDecl& q);

}  // namespace kv
