/*
 * Drives a queue through a fixture that binds it to one two-field record buffer. Add copies the
 * buffer into a new entry, Get copies an entry back and sets the pointer, Put replaces the entry
 * at the pointer, and Free empties the queue. The tests check error codes 30 and 8, the change
 * counter, growth of the pointer array, field access by number, and ordering by sort keys in Add
 * and Sort.
 */
#include "runtime/queue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "runtime/clock.h"
#include "runtime/dates.h"
#include "runtime/errors.h"

namespace kv {
namespace {

// A record of a 10-character name and a long number.
struct Row {
  // The name is not terminated: a string field is padded with blanks to all 10 places.
  char name[10];
  int32_t number;
};

class QueueTest : public ::testing::Test {
 protected:
  Row row{};
  // Binds the queue to row. The declaration gives the record size, then fields numbered from 1 in
  // list order with their kind, offset and size, then the buffer that Add, Get and Put copy
  // through.
  QueueDecl q{sizeof(Row),
              {{QueueFieldKind::kString, offsetof(Row, name), 10},
               {QueueFieldKind::kLong, offsetof(Row, number), 4}},
              reinterpret_cast<unsigned char*>(&row),
              {}};

  // Frees the queue and removes any test allocator, so neither reaches the next test.
  void TearDown() override {
    Free(q);
    SetQueueAllocator(nullptr);
  }
  void AddRow(const char* name, int number) {
    BufferField(q, 1).SetText(name);
    BufferField(q, 2).SetNumber(number);
    Add(q);
  }
  // The names of all entries, read without touching the buffer.
  std::string Names() {
    std::string out;
    for (int i = 1; i <= Records(q); ++i)
      out += EntryField(q, i, 1).Text().substr(0, 1);
    return out;
  }
};

TEST_F(QueueTest, GetAtAPositionThatDoesNotExistPosts30AndKeepsTheBuffer) {
  AddRow("a", 1);
  AddRow("b", 2);
  AddRow("c", 3);
  // Position 0, one past the end, and a negative position all fail alike: error 30, the pointer
  // reset to 0 although Get(q, 2) had set it, and the buffer left as the test wrote it.
  for (int position : {0, 4, -1}) {
    Get(q, 2);
    BufferField(q, 1).SetText("kept");
    Get(q, position);
    EXPECT_EQ(ErrorCode(), 30) << position;
    EXPECT_EQ(ErrorText(), "Entry Not Found");
    EXPECT_EQ(Pointer(q), 0) << position;
    EXPECT_EQ(BufferField(q, 1).Text(), "kept      ");
  }
  Get(q, 3);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Pointer(q), 3);
  EXPECT_EQ(BufferField(q, 1).Text(), "c         ");
  EXPECT_EQ(BufferField(q, 2).Number(), 3);
}

TEST_F(QueueTest, AddAtAPosition) {
  struct Case {
    int position;
    const char* names;
    int pointer;
  };
  // With three entries, positions 1 to 3 insert before the entry already there, and 4, 0, 99 and
  // -5 all append. The pointer then names the new entry.
  const Case cases[] = {{0, "abcx", 4}, {99, "abcx", 4}, {4, "abcx", 4},
                        {1, "xabc", 1}, {3, "abxc", 3},  {-5, "abcx", 4}};
  for (const Case& c : cases) {
    Free(q);
    AddRow("a", 1);
    AddRow("b", 2);
    AddRow("c", 3);
    BufferField(q, 1).SetText("x");
    Add(q, c.position);
    EXPECT_EQ(Names(), c.names) << c.position;
    EXPECT_EQ(Pointer(q), c.pointer) << c.position;
    EXPECT_EQ(EntryField(q, 1).Text()[0], 'x') << "the current entry is the new one";
  }
}

TEST_F(QueueTest, PutReplacesTheEntryAtPointerAndFailsAfterFree) {
  AddRow("a", 1);
  AddRow("b", 2);
  Get(q, 1);
  BufferField(q, 2).SetNumber(42);
  Put(q);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(EntryField(q, 1, 2).Number(), 42);
  EXPECT_EQ(EntryField(q, 2, 2).Number(), 2);

  // After Free there is no current entry, so Put fails with 30 and adds nothing.
  Free(q);
  Put(q);
  EXPECT_EQ(ErrorCode(), 30);
  EXPECT_EQ(Records(q), 0);
  EXPECT_EQ(Pointer(q), 0);
}

TEST_F(QueueTest, EntriesArePrivateCopies) {
  AddRow("a", 1);
  BufferField(q, 1).SetText("changed");
  EXPECT_EQ(EntryField(q, 1, 1).Text(), "a         ");
}

TEST_F(QueueTest, ChangeCounterStartsFromTheClockAndCountsAddsAndPuts) {
  PinClock(LocalDateTime{2024, 5, 6, 10, 30, 0, 0});
  // The counter starts at the clock value times 25781083, wrapping in 32 bits. The two Adds and
  // the Put each add one; Get adds nothing.
  const uint32_t start = static_cast<uint32_t>(Clock()) * 25781083u;
  EXPECT_EQ(ChangeCounter(q), start);
  AddRow("a", 1);
  Add(q, 1);
  Get(q, 1);
  EXPECT_EQ(ChangeCounter(q), start + 2) << "GET is no change";
  Put(q);
  EXPECT_EQ(ChangeCounter(q), start + 3);
  Get(q, 7);  // a failed GET is no change either
  EXPECT_EQ(ChangeCounter(q), start + 3);
  PinClock(LocalDateTime{2024, 5, 6, 11, 0, 0, 0});
  Free(q);
  EXPECT_NE(ChangeCounter(q), start) << "a new object has a new counter";
  PinClock(std::nullopt);
}

TEST_F(QueueTest, PointerArrayGrowsThroughItsSequenceKeepingEveryEntry) {
  // Capacities follow this fixed list, which skips 512, and double past 250000. The checks cross
  // the 8/9 and 16/17 boundaries to show that entries survive each move.
  const int expected[] = {8,    16,   32,    64,    128,   256,    1024,  2048,
                          4096, 8192, 16000, 32000, 65000, 130000, 250000};
  EXPECT_EQ(QueueCapacity(q), 0);
  int n = 0;
  for (int capacity : expected) {
    while (n < capacity) {
      row.number = n;
      Add(q);
      ++n;
    }
    EXPECT_EQ(QueueCapacity(q), capacity);
  }
  Add(q);  // the 250,001st entry
  EXPECT_EQ(QueueCapacity(q), 500000);
  for (int i : {1, 8, 9, 16, 17, 250000})
    EXPECT_EQ(EntryField(q, i, 2).Number(), i - 1);
}

TEST_F(QueueTest, NoMemoryForAnEntryPosts8AndLeavesTheQueueAsItWas) {
  AddRow("a", 1);
  const uint32_t changes = ChangeCounter(q);
  // Refuses only a fresh allocation the size of one record, so the entry copy fails while other
  // allocations go through.
  SetQueueAllocator([](void* old, std::size_t bytes) -> void* {
    return old == nullptr && bytes == sizeof(Row) ? nullptr : std::realloc(old, bytes);
  });
  BufferField(q, 1).SetText("b");
  Add(q, 1);
  EXPECT_EQ(ErrorCode(), 8);
  EXPECT_EQ(Names(), "a");
  EXPECT_EQ(Pointer(q), 1);
  EXPECT_EQ(ChangeCounter(q), changes);
}

TEST_F(QueueTest, AMillionEntriesIsTheLimit) {
  for (int i = 0; i < kQueueMaxEntries; ++i)
    Add(q);
  EXPECT_EQ(ErrorCode(), 0);
  Add(q);
  EXPECT_EQ(ErrorCode(), 8);
  EXPECT_EQ(Records(q), kQueueMaxEntries);
}

TEST_F(QueueTest, NoMemoryToGrowThePointerArrayIsFatal) {
  EXPECT_EXIT(
      {
        SetQueueAllocator([](void* old, std::size_t bytes) -> void* {
          // Refuses the first 8-slot pointer array, which the first Add needs. EXPECT_EXIT runs
          // this in a child process that must exit with code 2 and print the message.
          return old == nullptr && bytes == 8 * sizeof(void*) ? nullptr : std::realloc(old, bytes);
        });
        Add(q);
      },
      ::testing::ExitedWithCode(2), "Internal error 01 : Out of memory in ZPHARRAY!");
}

TEST_F(QueueTest, FieldAccessByNumber) {
  AddRow("abc", -7);
  EXPECT_EQ(FieldCount(q), 2);
  EXPECT_EQ(BufferField(q, 2).Text(), "-7");
  EXPECT_FALSE(BufferField(q, 3).valid());
  EXPECT_EQ(BufferField(q, 0).Text(), "");
  BufferField(q, 3).SetText("ignored");  // no such field: nothing is written
  EXPECT_EQ(EntryField(q, 1).Text(), "abc       ");
  EXPECT_FALSE(EntryField(q, 2, 1).valid());
  BufferField(q, 1).SetText("a much longer name");
  EXPECT_EQ(BufferField(q, 1).Text(), "a much lon");
  EXPECT_EQ(row.number, -7) << "a string field never writes past its size";
}

// With sort keys, ADD finds its place by the keys: each by its field's own comparison,
// ascending or descending, after every entry that compares equal.
TEST_F(QueueTest, AddWithSortKeysInsertsInKeyOrder) {
  struct Case {
    std::vector<QueueSortKey> keys;
    const char* names;  // added in this order; entry i gets the number in `numbers`[i]
    std::vector<int> numbers;
    const char* order;  // the names afterwards
  };
  // Each key is a field number and whether it sorts descending. Numbers 30, -5, 100, 7, 8
  // ascending give b, d, e, a, c. Sorting by number, then by name descending, puts d, b (the ones)
  // before e, c, a (the twos).
  const Case cases[] = {
      {{{1, false}}, "dbeac", {0, 0, 0, 0, 0}, "abcde"},
      {{{1, true}}, "dbeac", {0, 0, 0, 0, 0}, "edcba"},
      {{{2, false}}, "abcde", {30, -5, 100, 7, 8}, "bdeac"},  // by value, not by text
      {{{2, true}}, "abcde", {30, -5, 100, 7, 8}, "caedb"},
      // Equal keys keep the order they were added in.
      {{{2, false}}, "abcde", {1, 0, 1, 0, 1}, "bdace"},
      {{{2, true}}, "abcde", {1, 0, 1, 0, 1}, "acebd"},
      // A second key orders what the first leaves equal; mixed directions and kinds.
      {{{2, false}, {1, true}}, "abcde", {2, 1, 2, 1, 2}, "dbeca"},
      {{{1, false}, {2, true}}, "aabba", {1, 3, 2, 9, 2}, "aaabb"},
      // No keys (or only keys naming no field): ADD appends.
      {{}, "dbeac", {0, 0, 0, 0, 0}, "dbeac"},
      {{{3, false}, {0, true}}, "dbeac", {0, 0, 0, 0, 0}, "dbeac"},
  };
  for (const Case& c : cases) {
    Free(q);
    SetSortKeys(q, c.keys);
    for (std::size_t i = 0; c.names[i]; ++i) {
      AddRow(std::string(1, c.names[i]).c_str(), c.numbers[i]);
      ASSERT_EQ(ErrorCode(), 0);
      EXPECT_EQ(EntryField(q, Pointer(q), 2).Number(), c.numbers[i]) << "POINTER names it";
    }
    EXPECT_EQ(Names(), c.order) << c.names;
  }
  // The second key orders what the first leaves equal.
  Free(q);
  SetSortKeys(q, {{1, false}, {2, true}});
  for (int n : {1, 3, 2, 9, 2})
    AddRow("a", n);
  std::vector<int> numbers;
  for (int i = 1; i <= Records(q); ++i)
    numbers.push_back(static_cast<int>(EntryField(q, i, 2).Number()));
  EXPECT_EQ(numbers, (std::vector<int>{9, 3, 2, 2, 1}));
}

TEST_F(QueueTest, StringKeysIgnoreTrailingBlanksAndAddAtAPositionIgnoresKeys) {
  SetSortKeys(q, {{1, false}});
  for (const char* name : {"ab", "a", "abc", "b"})
    AddRow(name, 0);
  std::string names;
  for (int i = 1; i <= Records(q); ++i)
    names += EntryField(q, i, 1).Text() + "|";
  EXPECT_EQ(names, "a         |ab        |abc       |b         |");
  // With the key set, "0" sorts before every letter and goes first; the next Add names position 1
  // and lands there regardless of the key.
  AddRow("0", 0);
  BufferField(q, 1).SetText("z");
  Add(q, 1);  // at a position: where it is told
  EXPECT_EQ(Names(), "z0aaab");
  EXPECT_EQ(SortKeys(q).size(), 1u);
  Free(q);
  EXPECT_TRUE(SortKeys(q).empty()) << "FREE drops the keys with the object";
}

TEST_F(QueueTest, SortReordersStablyAndPointerFollowsItsEntry) {
  const int numbers[] = {3, 1, 2, 1, 3};
  for (int i = 0; i < 5; ++i)
    AddRow(std::string(1, static_cast<char>('a' + i)).c_str(), numbers[i]);
  Get(q, 4);  // "d", number 1
  const uint32_t changes = ChangeCounter(q);
  // Numbers 3, 1, 2, 1, 3 ascending give b, d, c, a, e. Equal keys keep their order, and d moves
  // from 4 to 2 with the pointer.
  Sort(q, {{2, false}});
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Names(), "bdcae");
  EXPECT_EQ(Pointer(q), 2);
  EXPECT_EQ(EntryField(q, 1).Text()[0], 'd') << "the current entry is still d";
  EXPECT_NE(ChangeCounter(q), changes) << "a list must see the new order";
  // Sorting by number, then by name, both descending, gives e, a, c, d, b. The new "c" with 2 ties
  // the old one on both keys, so it goes after it, at position 4.
  Sort(q, {{2, true}, {1, true}});
  EXPECT_EQ(Names(), "eacdb");
  AddRow("c", 2);  // the keys stay set for ADD
  EXPECT_EQ(Names(), "eaccdb");
  EXPECT_EQ(Pointer(q), 4);
}

}  // namespace
}  // namespace kv
