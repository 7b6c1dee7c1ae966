// Queues: the pointer array of private entry copies, its growth sequence and the change
// counter (see queue.h for the layout).
#include "runtime/queue.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/picture.h"
#include "runtime/string_compare.h"

namespace kv {

namespace {

// Error numbers passed to Post.
constexpr int kEntryNotFound = 30;
constexpr int kInsufficientMemory = 8;

// The capacities the pointer array runs through; the last is the queue's limit.
constexpr int kCapacities[] = {0,     8,     16,     32,     64,     128,
                               256,   1024,  2048,   4096,   8192,   16000,
                               32000, 65000, 130000, 250000, 500000, kQueueMaxEntries};

void* SystemRealloc(void* old, std::size_t bytes) {
  return std::realloc(old, bytes);
}
// One allocator shared by all queues. It grows the pointer array and allocates the entry copies,
// while release always goes through std::free.
QueueAllocator allocator = SystemRealloc;

}  // namespace

// Runtime state of a queue: entries points to count separately allocated record copies within
// capacity slots. pointer is 1-based with 0 meaning none, and current is 0-based with -1 meaning
// none.
struct QueueObject {
  unsigned char** entries = nullptr;
  int count = 0;
  int capacity = 0;
  int current = -1;  // index of the last entry touched
  int pointer = 0;   // POINTER
  // Increases on each insert, Put and changing Sort.
  uint32_t changes = 0;
  std::vector<QueueSortKey> keys;
};

void QueueObjectDeleter::operator()(QueueObject* object) const {
  for (int i = 0; i < object->count; ++i)
    std::free(object->entries[i]);
  std::free(object->entries);
  delete object;
}

void SetQueueAllocator(QueueAllocator a) {
  // A null allocator restores the system realloc.
  allocator = a ? a : SystemRealloc;
}

namespace {

// Clears the error state and creates the runtime object on first use.
QueueObject& Begin(QueueDecl& q) {
  Clear();
  if (!q.object) {
    q.object.reset(new QueueObject);
    ++q.generation;
    // The change counter starts from a clock-derived value rather than 0. The generation counter
    // records that a new object replaced any earlier one.
    q.object->changes = static_cast<uint32_t>(Clock()) * 25781083u;
  }
  return *q.object;
}

// Makes room for one more entry; false (error 8 posted) at the queue's limit.
bool Reserve(QueueObject& o) {
  if (o.count < o.capacity) return true;
  if (o.count >= kQueueMaxEntries) {
    Post(kInsufficientMemory);
    return false;
  }
  // Picks the first listed capacity above the current one, for example 8 to 16 or 256 to 1024. The
  // last step reaches kQueueMaxEntries.
  int next = 0;
  for (int c : kCapacities) {
    if (c > o.capacity) {
      next = c;
      break;
    }
  }
  assert(next > o.capacity);
  void* grown = allocator(o.entries, sizeof(unsigned char*) * static_cast<std::size_t>(next));
  // A failure to grow the array is fatal, while a failed entry copy only posts error 8.
  if (grown == nullptr) FatalInternal(1, "Out of memory in ZPHARRAY!");
  o.entries = static_cast<unsigned char**>(grown);
  o.capacity = next;
  return true;
}

// Inserts a copy of the buffer at index `at` (0..count).
void Insert(QueueDecl& q, QueueObject& o, int at) {
  assert(at >= 0 && at <= o.count);
  assert(q.buffer != nullptr || q.record_size == 0);
  // The copy is allocated before room is reserved. A zero-size record still gets one byte, so a
  // null result always means the allocation failed.
  auto* copy = static_cast<unsigned char*>(allocator(nullptr, q.record_size ? q.record_size : 1));
  if (copy == nullptr) {
    Post(kInsufficientMemory);
    return;
  }
  if (!Reserve(o)) {
    std::free(copy);
    return;
  }
  if (q.record_size) std::memcpy(copy, q.buffer, q.record_size);
  // Shifts the pointers from at onward up one slot; when at equals count, nothing moves.
  std::memmove(o.entries + at + 1, o.entries + at,
               sizeof(unsigned char*) * static_cast<std::size_t>(o.count - at));
  o.entries[at] = copy;
  ++o.count;
  // The new entry becomes current, and POINTER is set to its 1-based position.
  o.current = at;
  o.pointer = at + 1;
  ++o.changes;
}

}  // namespace

int Records(QueueDecl& q) {
  // Even asking for the count creates the object and clears the error state.
  return Begin(q).count;
}

void Get(QueueDecl& q, int position) {
  QueueObject& o = Begin(q);
  // Positions are 1-based. An out-of-range position clears POINTER, posts 30 and leaves the buffer
  // as it was. Get(q, 3) copies entries[2] and sets POINTER to 3.
  if (position < 1 || position > o.count) {
    o.pointer = 0;
    Post(kEntryNotFound);
    return;
  }
  std::memcpy(q.buffer, o.entries[position - 1], q.record_size);
  o.current = position - 1;
  o.pointer = position;
}

void Put(QueueDecl& q) {
  QueueObject& o = Begin(q);
  if (o.pointer < 1 || o.pointer > o.count) {
    Post(kEntryNotFound);
    return;
  }
  // Overwrites the entry at POINTER in place. It is never moved, even with sort keys set, so a
  // keyed queue can fall out of key order.
  std::memcpy(o.entries[o.pointer - 1], q.buffer, q.record_size);
  o.current = o.pointer - 1;
  ++o.changes;
}

namespace {

// < 0, 0 or > 0 as record `a` sorts before, with or after record `b` by the sort keys.
int CompareByKeys(QueueDecl& q, const std::vector<QueueSortKey>& keys, unsigned char* a,
                  unsigned char* b) {
  for (const QueueSortKey& key : keys) {
    // key.field is 1-based and has already been checked by ValidKeys.
    const QueueField* field = &q.fields[key.field - 1];
    QueueFieldRef x(field, a), y(field, b);
    int c = 0;
    // String fields compare through CompareStrings; every other kind compares as a double.
    if (field->kind == QueueFieldKind::kString) {
      c = CompareStrings(x.Text(), y.Text());
    } else {
      double u = x.Number(), v = y.Number();
      c = u < v ? -1 : u > v ? 1 : 0;
    }
    if (c != 0) return key.descending ? -c : c;
  }
  return 0;
}

// The index after the last entry that sorts before or with the buffer.
int KeyedPosition(QueueDecl& q, QueueObject& o) {
  // upper_bound relies on the entries already being in key order. It places a record after its
  // equals, so records with equal keys keep the order they were added. With keys 1, 3, 3, 5 and a
  // buffer of 3, the result is index 3.
  unsigned char** end = std::upper_bound(o.entries, o.entries + o.count, q.buffer,
                                         [&](unsigned char* buffer, unsigned char* entry) {
                                           return CompareByKeys(q, o.keys, buffer, entry) < 0;
                                         });
  return static_cast<int>(end - o.entries);
}

std::vector<QueueSortKey> ValidKeys(const QueueDecl& q, const std::vector<QueueSortKey>& keys) {
  std::vector<QueueSortKey> valid;
  // Keys with an out-of-range field number are dropped without posting an error. A list where
  // every key is invalid leaves the queue unkeyed.
  for (const QueueSortKey& key : keys)
    if (key.field >= 1 && key.field <= FieldCount(q)) valid.push_back(key);
  return valid;
}

}  // namespace

void Add(QueueDecl& q) {
  QueueObject& o = Begin(q);
  // Without sort keys the record is appended; with them it goes to the keyed position.
  Insert(q, o, o.keys.empty() ? o.count : KeyedPosition(q, o));
}

void SetSortKeys(QueueDecl& q, const std::vector<QueueSortKey>& keys) {
  // Stores the keys for later Adds without reordering the entries already there.
  Begin(q).keys = ValidKeys(q, keys);
}

std::vector<QueueSortKey> SortKeys(QueueDecl& q) {
  return Begin(q).keys;
}

void Sort(QueueDecl& q, const std::vector<QueueSortKey>& keys) {
  QueueObject& o = Begin(q);
  o.keys = ValidKeys(q, keys);
  // An empty or invalid key list still replaces the stored keys, but the order and the counter are
  // left unchanged.
  if (o.keys.empty() || o.count < 2) return;
  // The entry at POINTER is remembered by its address, so POINTER can follow it through the stable
  // sort.
  unsigned char* pointed = o.pointer > 0 ? o.entries[o.pointer - 1] : nullptr;
  std::stable_sort(o.entries, o.entries + o.count, [&](unsigned char* a, unsigned char* b) {
    return CompareByKeys(q, o.keys, a, b) < 0;
  });
  if (pointed) {
    o.pointer =
        static_cast<int>(std::find(o.entries, o.entries + o.count, pointed) - o.entries) + 1;
    o.current = o.pointer - 1;
  }
  ++o.changes;
}

void Add(QueueDecl& q, int position) {
  QueueObject& o = Begin(q);
  // A position outside 1..count appends. Otherwise position p inserts before the current p-th
  // entry, and sort keys are ignored.
  Insert(q, o, position < 1 || position > o.count ? o.count : position - 1);
}

void Free(QueueDecl& q) {
  Clear();
  // Destroys the object; the next call that goes through Begin creates a fresh one.
  q.object.reset();
}

int Pointer(QueueDecl& q) {
  return Begin(q).pointer;
}

uint32_t ChangeCounter(QueueDecl& q) {
  return Begin(q).changes;
}

int FieldCount(const QueueDecl& q) {
  return static_cast<int>(q.fields.size());
}

// Read-only counterpart of Records: it returns 0 when there is no object instead of creating one,
// and leaves the error state alone.
int QueueRows(const QueueDecl& q) {
  return q.object ? q.object->count : 0;
}

uint32_t QueueChanges(const QueueDecl& q) {
  return q.object ? q.object->changes : 0;
}

int QueueCapacity(QueueDecl& q) {
  return Begin(q).capacity;
}

QueueFieldRef BufferField(QueueDecl& q, int field) {
  // An out-of-range field number returns an empty reference.
  if (field < 1 || field > FieldCount(q)) return {};
  return {&q.fields[field - 1], q.buffer};
}

QueueFieldRef EntryField(QueueDecl& q, int field) {
  const QueueObject* o = q.object.get();
  if (!o || field < 1 || field > FieldCount(q) || o->current < 0 || o->current >= o->count)
    return {};
  // Refers to the entry last touched by Get, Put, Add or Sort.
  return {&q.fields[field - 1], o->entries[o->current]};
}

QueueFieldRef EntryField(QueueDecl& q, int position, int field) {
  if (!q.object || field < 1 || field > FieldCount(q) || position < 1 || position > q.object->count)
    return {};
  return {&q.fields[field - 1], q.object->entries[position - 1]};
}

// ---- Field access ----

namespace {

template <typename T>
T Load(const unsigned char* at) {
  T v;
  // memcpy reads the field's bytes whatever their alignment in the record.
  std::memcpy(&v, at, sizeof v);
  return v;
}

template <typename T>
void Store(unsigned char* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

// Integer kinds take the value truncated toward zero, wrapped to their width.
template <typename T>
void StoreInteger(unsigned char* at, double value) {
  double t = std::trunc(value);
  if (!std::isfinite(t)) t = 0;
  // fmod keeps the remainder of division by 2^32 with the value's sign, and the cast wraps to the
  // field width. For example, 70000 into int16 gives 4464 and -1 into uint8 gives 255; NaN and
  // infinities store 0.
  Store<T>(at, static_cast<T>(static_cast<int64_t>(std::fmod(t, 4294967296.0))));
}

}  // namespace

std::string QueueFieldRef::Text() const {
  if (!valid()) return "";
  // A string field returns all of its size bytes, trailing blanks included.
  if (field_->kind == QueueFieldKind::kString)
    return std::string(reinterpret_cast<const char*>(record_ + field_->offset), field_->size);
  return NumberToText(Number());
}

double QueueFieldRef::Number() const {
  if (!valid()) return 0;
  const unsigned char* at = record_ + field_->offset;
  switch (field_->kind) {
    case QueueFieldKind::kString:
      return TextToNumber(Text());
    case QueueFieldKind::kByte:
      // A byte field reads as unsigned, 0 to 255.
      return *at;
    case QueueFieldKind::kShort:
      return Load<int16_t>(at);
    case QueueFieldKind::kUShort:
      return Load<uint16_t>(at);
    case QueueFieldKind::kLong:
      return Load<int32_t>(at);
    case QueueFieldKind::kULong:
      return Load<uint32_t>(at);
    case QueueFieldKind::kReal:
      return Load<double>(at);
  }
  return 0;
}

void QueueFieldRef::SetText(std::string_view text) const {
  if (!valid()) return;
  if (field_->kind != QueueFieldKind::kString) {
    SetNumber(TextToNumber(text));
    return;
  }
  unsigned char* at = record_ + field_->offset;
  // Longer text is cut to the field size, and the rest of the field is padded with blanks.
  std::size_t n = text.size() < field_->size ? text.size() : field_->size;
  std::memcpy(at, text.data(), n);
  std::memset(at + n, ' ', field_->size - n);
}

void QueueFieldRef::SetNumber(double value) const {
  if (!valid()) return;
  unsigned char* at = record_ + field_->offset;
  switch (field_->kind) {
    case QueueFieldKind::kString:
      // A string field stores the number's text through SetText.
      SetText(NumberToText(value));
      return;
    case QueueFieldKind::kByte:
      StoreInteger<uint8_t>(at, value);
      return;
    case QueueFieldKind::kShort:
      StoreInteger<int16_t>(at, value);
      return;
    case QueueFieldKind::kUShort:
      StoreInteger<uint16_t>(at, value);
      return;
    case QueueFieldKind::kLong:
      StoreInteger<int32_t>(at, value);
      return;
    case QueueFieldKind::kULong:
      StoreInteger<uint32_t>(at, value);
      return;
    case QueueFieldKind::kReal:
      Store<double>(at, value);
      return;
  }
}

}  // namespace kv
