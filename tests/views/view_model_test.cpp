// A model test: views against brute-force filtering and sorting of the same records,
// over random filters (comparisons joined by AND, OR and NOT), random order lists with
// descending items, every reading key and record order, reading in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>

#include "view_test_fixture.h"

namespace kv {
namespace {

using namespace passwords_field;

// One record as the test added it, kept so that brute-force filtering and sorting run over the
// same values the file holds. Field maps a field index to its string, and any index other than the
// four named ones gives the password.
struct Row {
  uint32_t number;  // record number: adding order
  std::string user, service, url, name, password;
  const std::string& Field(int f) const {
    switch (f) {
      case kUser:
        return user;
      case kService:
        return service;
      case kUrl:
        return url;
      case kName:
        return name;
      default:
        return password;
    }
  }
};

// The name that filter and order texts use for field `f`. As in Row::Field, any unnamed index
// falls to the password.
const char* FieldName(int f) {
  switch (f) {
    case kUser:
      return "P_:User";
    case kService:
      return "P_:Service";
    case kUrl:
      return "P_:Url";
    case kName:
      return "P_:Name";
    default:
      return "P_:Password";
  }
}

// A random filter: its text and its brute-force meaning.
struct Filter {
  std::string text;
  // The brute-force meaning of `text`, evaluated on each row with the same CompareStrings the
  // view's results are checked against.
  std::function<bool(const Row&)> test;
};

class ViewModel : public testing::ViewFixture {
 protected:
  // A random word of 1 to `max_length` letters drawn from five letters of mixed case, so values
  // that are equal apart from case, and exact ties, come up often.
  std::string Word(int max_length) {
    static const char kLetters[] = "aAbBc";
    std::string w;
    int n = 1 + int(rng() % unsigned(max_length));
    for (int i = 0; i < n; ++i)
      w += kLetters[rng() % 5];
    return w;
  }

  Filter Comparison() {
    static const int kFields[] = {kUser, kService, kName, kUrl};
    int field = kFields[rng() % 4];
    // Half of the comparisons wrap the field in UPPER(), and half of those also upper-case the
    // literal. Both the upper-case and the mixed-case literal cases are therefore tested.
    bool upper = rng() % 2;
    std::string literal = Word(3);
    if (upper && rng() % 2) literal = Upper(literal);
    static const char* kOps[] = {"=", "<>", "<", ">", "<=", ">="};
    int op = int(rng() % 6);
    // A mirrored comparison puts the literal on the left, and the test swaps the CompareStrings
    // arguments to match. For example, `'b' < field` holds when the literal sorts before the
    // value.
    bool mirrored = rng() % 2;
    std::string side = upper ? std::string("UPPER(") + FieldName(field) + ")" : FieldName(field);
    std::string text = mirrored ? "'" + literal + "' " + kOps[op] + " " + side
                                : side + " " + kOps[op] + " '" + literal + "'";
    auto test = [=](const Row& r) {
      std::string value = upper ? Upper(r.Field(field)) : r.Field(field);
      int c = mirrored ? CompareStrings(literal, value) : CompareStrings(value, literal);
      switch (op) {
        case 0:
          return c == 0;
        case 1:
          return c != 0;
        case 2:
          return c < 0;
        case 3:
          return c > 0;
        case 4:
          return c <= 0;
        default:
          return c >= 0;
      }
    };
    return {text, test};
  }

  Filter RandomFilter(int depth) {
    // At depth 0 the result is always a comparison. Otherwise a pick of 0 or 1 gives a comparison
    // (2 in 5), 2 gives NOT, 3 AND and 4 OR, so depth 3 makes at most 8 comparisons.
    unsigned pick = depth > 0 ? rng() % 5 : 0;
    if (pick <= 1) return Comparison();
    if (pick == 2) {
      Filter f = RandomFilter(depth - 1);
      // The child's test is captured by value, so the lambda stays valid after `f` goes away.
      return {"NOT (" + f.text + ")", [t = f.test](const Row& r) { return !t(r); }};
    }
    Filter a = RandomFilter(depth - 1), b = RandomFilter(depth - 1);
    if (pick == 3)
      return {"(" + a.text + ") AND (" + b.text + ")",
              [x = a.test, y = b.test](const Row& r) { return x(r) && y(r); }};
    return {"(" + a.text + ") OR (" + b.text + ")",
            [x = a.test, y = b.test](const Row& r) { return x(r) || y(r); }};
  }

  void AddRows(int count) {
    static const char* kUsers[] = {"ann", "Ann", "bob", "BOB", "cy", "dee", "Dee", "ed"};
    for (int i = 0; i < count; ++i) {
      // The password "r" plus the loop index is distinct for every attempt, so it identifies the
      // record a view returns.
      Row r{0, kUsers[rng() % 8], Word(3), Word(2), Word(2), "r" + std::to_string(i)};
      FileInstance& p = Instance(Passwords);
      ClearRecord(p);
      SetStringField(p, kUser, r.user);
      SetStringField(p, kService, r.service);
      SetStringField(p, kUrl, r.url);
      SetStringField(p, kName, r.name);
      SetStringField(p, kPassword, r.password);
      Add(Passwords);
      // Rejected rows are not kept, so `rows` holds exactly the records in the file.
      if (ErrorCode() == 40) continue;  // a unique key already holds this value
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
      // The 1-based adding order among the records that were kept. InKeyOrder uses it as the last
      // tie-break.
      r.number = uint32_t(rows.size() + 1);
      rows.push_back(r);
    }
  }

  // The rows in the order of key `key` (-1: record order).
  std::vector<Row> InKeyOrder(int key) {
    std::vector<Row> out = rows;
    if (key < 0) return out;
    // The field indexes of the key's components, compared in turn. Rows equal in all components
    // stay in adding order.
    std::span<const int32_t> components = Passwords.keys[size_t(key)].components;
    std::stable_sort(out.begin(), out.end(), [&](const Row& a, const Row& b) {
      for (int32_t c : components) {
        int d = CompareStrings(a.Field(c), b.Field(c), true);
        if (d) return d < 0;
      }
      return a.number < b.number;
    });
    return out;
  }

  // The fixed seed draws the same records, filters and steps on every run, so a failure repeats.
  std::mt19937 rng{20261212};
  std::vector<Row> rows;
};

TEST_F(ViewModel, ViewsReadWhatBruteForceFilteringAndSortingGive) {
  AddRows(150);
  // Some of the 150 adds may be rejected with error 40, so only more than 100 rows are required.
  ASSERT_GT(rows.size(), 100u);
  static const int kOrderFields[] = {kUser, kService, kName, kPassword};
  for (int round = 0; round < 3000 && !HasFailure(); ++round) {
    // -1 means record order, and 0 to 3 pick a key of Passwords.
    int key = int(rng() % 5) - 1;
    Filter filter = RandomFilter(3);
    std::string order_text;
    std::vector<std::pair<std::function<std::string(const Row&)>, bool>> order;
    for (int items = int(rng() % 3); items > 0; --items) {
      int field = kOrderFields[rng() % 4];
      bool upper = rng() % 2;
      // Sign 0 writes no prefix, 1 writes "+" and 2 writes "-". Only "-" makes the item
      // descending.
      unsigned sign = rng() % 3;
      if (!order_text.empty()) order_text += ", ";
      order_text += sign == 0 ? "" : sign == 1 ? "+" : "-";
      order_text += upper ? std::string("UPPER(") + FieldName(field) + ")" : FieldName(field);
      order.push_back({[=](const Row& r) { return upper ? Upper(r.Field(field)) : r.Field(field); },
                       sign == 2});
    }
    SCOPED_TRACE("key " + std::to_string(key) + " filter " + filter.text + " order " + order_text);

    std::vector<Row> expected;
    for (const Row& r : InKeyOrder(key))
      if (filter.test(r)) expected.push_back(r);
    // A stable sort of the key-ordered list: rows equal in every order item keep the key's order,
    // and an empty order list leaves it unchanged.
    std::stable_sort(expected.begin(), expected.end(), [&](const Row& a, const Row& b) {
      for (const auto& [value, descending] : order) {
        int c = CompareStrings(value(a), value(b));
        if (c) return descending ? c > 0 : c < 0;
      }
      return false;
    });

    View view("MODEL", Passwords, key < 0 ? nullptr : &Passwords.keys[size_t(key)]);
    SetViewFilter(view, filter.text);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    SetViewOrder(view, order_text);
    Open(view.Declaration());
    ASSERT_EQ(ErrorCode(), 0);
    // The model cursor: -1 before the start.
    long at = -1;
    bool forward = true;
    for (int step = 0; step < 40; ++step) {
      if (rng() % 4 == 0) forward = !forward;
      forward ? Next(view.Declaration()) : Previous(view.Declaration());
      // From -1, NEXT expects the first row and PREVIOUS the last; otherwise the cursor moves one
      // step. For example, with 3 rows at index 2 going forward, want is 3, so error 33 is
      // expected and the cursor returns to -1.
      long want = at < 0 ? (forward ? 0 : long(expected.size()) - 1) : at + (forward ? 1 : -1);
      if (want < 0 || want >= long(expected.size())) {
        ASSERT_EQ(ErrorCode(), 33) << "step " << step;
        at = -1;
        continue;
      }
      ASSERT_EQ(ErrorCode(), 0) << "step " << step << ": " << ErrorText();
      ASSERT_EQ(Field(kPassword), expected[size_t(want)].password) << "step " << step;
      at = want;
    }
    // Records is checked only on rounds 0, 7, 14 and so on.
    if (round % 7 == 0) {
      EXPECT_EQ(Records(view.Declaration()), expected.size());
    }
    Close(view.Declaration());
  }
}

}  // namespace
}  // namespace kv
