// Views: opening and closing, the wrap at the end, filters and range limits, positions,
// writes through a view, and the reads a narrowed range costs.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "runtime/value_stack.h"
#include "view_test_fixture.h"

namespace kv {
namespace {

using passwords_field::kService;
using Strings = std::vector<std::string>;

class Views : public testing::ViewFixture {
 protected:
  void AddFew() {
    AddPassword("bob", "mail", "b1");
    AddPassword("alice", "bank", "a1");
    AddPassword("Bob", "chat", "b2");
    AddPassword("carol", "shop", "c1");
    AddPassword("alice", "auction", "a2");
  }
};

const KeyDeclaration& KeyService() {
  return Passwords.keys[0];
}

TEST_F(Views, OperationsBeforeOpenOrAfterCloseGive37AndUnknownCodesGive80) {
  View view("BYSERVICE", Passwords, &KeyService());
  Next(view.Declaration());
  EXPECT_EQ(ErrorCode(), 37);
  EXPECT_EQ(ErrorText(), "File Not Open");
  Open(view.Declaration());
  ASSERT_EQ(ErrorCode(), 0);
  Next(view.Declaration());
  EXPECT_EQ(ErrorCode(), 33);  // no records
  Add(view.Declaration());
  EXPECT_EQ(ErrorCode(), 80);
  EXPECT_EQ(ErrorText(), "Unsupported File Driver Function");
  Close(view.Declaration());
  EXPECT_EQ(ErrorCode(), 0);
  Previous(view.Declaration());
  EXPECT_EQ(ErrorCode(), 37);
}

// A view keeps its own name: the text it was made from may be a temporary, and its error
// file is named from it.
TEST_F(Views, AViewKeepsItsNameWhenTheTextItWasMadeFromChanges) {
  std::string name = "BYSERVICE";
  View view(name, Passwords, &KeyService());
  name = "CHANGED!!";
  EXPECT_EQ(view.Declaration().name, "BYSERVICE");
  EXPECT_EQ(view.Declaration().label, "BYSERVICE");
  Next(view.Declaration());
  EXPECT_EQ(ErrorCode(), 37);
  EXPECT_EQ(ErrorFile(), "BYSERVICE");
}

TEST_F(Views, OpenNeedsTheOpenPrimaryFile) {
  View view("BYSERVICE", Passwords, &KeyService());
  Close(Passwords);
  Open(view.Declaration());
  EXPECT_EQ(ErrorCode(), 37);
}

TEST_F(Views, ReadsInKeyOrderAndWrapsAfterTheEnd) {
  AddFew();
  View view("BYSERVICE", Passwords, &KeyService());
  Open(view.Declaration());
  EXPECT_EQ(Services(view), (Strings{"auction", "bank", "chat", "mail", "shop"}));
  // The read after 33 starts again from the first record; PREVIOUS from the start gives
  // the last.
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "auction");
  Previous(view.Declaration());
  EXPECT_EQ(ErrorCode(), 33);
  Previous(view.Declaration());
  EXPECT_EQ(Field(kService), "shop");
  Previous(view.Declaration());
  EXPECT_EQ(Field(kService), "mail");
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "shop");
  Skip(view, -3);
  EXPECT_EQ(Field(kService), "bank");
  Skip(view, 10);
  EXPECT_EQ(ErrorCode(), 33);
}

TEST_F(Views, RecordOrderViewsFilterToo) {
  AddFew();
  View view("ALL", Passwords, nullptr, "P_:Name <> 'b1'");
  Open(view.Declaration());
  EXPECT_EQ(Services(view), (Strings{"bank", "chat", "shop", "auction"}));
}

// Each filter with the services it gives and the most records the key cursor may read.
TEST_F(Views, FiltersGiveTheMatchingRecordsAndNarrowOnlyWhereTheyMay) {
  AddFew();
  struct Case {
    const char* filter;
    Strings services;
    uint64_t max_reads;
  } cases[] = {
      {"P_:User = 'bob'", {"mail"}, 3},  // the key ignores case: both bobs are in range
      {"'bob' = P_:User", {"mail"}, 3},  // mirrored
      {"UPPER(P_:User) = UPPER('BOB')", {"chat", "mail"}, 3},
      {"UPPER(P_:User) >= 'BOB' AND UPPER(P_:User) < 'C'", {"chat", "mail"}, 3},
      {"'C' > UPPER(P_:User) AND UPPER(P_:User) > 'ALICE'", {"chat", "mail"}, 5},
      {"P_:User >= 'carol'", {"shop"}, 5},   // case-sensitive order: no narrowing
      {"P_:Service = 'bank'", {"bank"}, 5},  // not the key's first component
      {"P_:User = 'alice' OR P_:User = 'carol'", {"auction", "bank", "shop"}, 5},
      {"NOT P_:User = 'alice'", {"chat", "mail", "shop"}, 5},
      {"P_:User = 'alice' AND P_:User = 'carol'", {}, 0},
      {"UPPER(P_:User) = 'ALICE' AND P_:Name = 'a2'", {"auction"}, 3},
      {"P_:User = LOWER(P_:Name)", {}, 5},  // depends on the record: no narrowing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    View view("FILTERED", Passwords, &KeyService(), c.filter);
    Open(view.Declaration());
    EXPECT_EQ(Services(view), c.services);
    EXPECT_LE(ViewRecordsRead(view), c.max_reads);
    Close(view.Declaration());
  }
}

TEST_F(Views, LimitsKeepTheValueOfWhenTheChainWasBuilt) {
  AddFew();
  char saved[30];
  Variable v = StringVariable(saved, sizeof saved);
  v.Assign(std::string_view("alice"));
  Bind("SAVED:USER", v);
  View view("BYUSER", Passwords, &KeyService());
  SetViewFilter(view, "P_:User = SAVED:USER");
  ASSERT_EQ(ErrorCode(), 0);
  Open(view.Declaration());
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "auction");
  // The filter sees the new value, the limits still hold alice's range.
  v.Assign(std::string_view("carol"));
  Next(view.Declaration());
  EXPECT_EQ(ErrorCode(), 33);
  // Setting the filter again rebuilds the chain and its limits.
  SetViewFilter(view, "P_:User = SAVED:USER");
  EXPECT_EQ(Services(view), Strings{"shop"});
  // Setting the same filter again starts from the beginning.
  v.Assign(std::string_view("alice"));
  SetViewFilter(view, "P_:User = SAVED:USER");
  Next(view.Declaration());
  SetViewFilter(view, "P_:User = SAVED:USER");
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "auction");
}

TEST_F(Views, AFilterThatDoesNotParseLeavesNoFilter) {
  AddFew();
  View view("BYSERVICE", Passwords, &KeyService());
  SetViewFilter(view, "P_:User = ");
  EXPECT_EQ(ErrorCode(), 800);
  SetViewFilter(view, "NOSUCH:NAME = 1");
  EXPECT_EQ(ErrorCode(), 801);
  Open(view.Declaration());
  EXPECT_EQ(Services(view).size(), 5u);
}

TEST_F(Views, PositionResetRegetGetAndRecords) {
  AddFew();
  View view("BOBS", Passwords, &KeyService(), "UPPER(P_:User) = 'BOB'");
  Open(view.Declaration());
  EXPECT_EQ(Position(view.Declaration()), "");
  EXPECT_EQ(ErrorCode(), 33);
  Next(view.Declaration());
  std::string chat = Position(view.Declaration());
  ASSERT_EQ(ErrorCode(), 0);
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "mail");
  Reget(view.Declaration(), chat);
  EXPECT_EQ(Field(kService), "chat");
  Reset(view.Declaration(), chat);
  ASSERT_EQ(ErrorCode(), 0);
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "chat");
  EXPECT_EQ(Records(view.Declaration()), 2u);
  Next(view.Declaration());  // RECORDS left the position alone
  EXPECT_EQ(Field(kService), "mail");
  // GET reads by record number, but only a record of the view.
  Get(view.Declaration(), 1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Field(kService), "mail");
  Get(view.Declaration(), 2);
  EXPECT_EQ(ErrorCode(), 35);
  EXPECT_EQ(ValueStackDepth(), 0);
}

TEST_F(Views, DeleteAndPutGoToThePrimaryFileButNotThroughAnOrder) {
  AddFew();
  View view("BOBS", Passwords, &KeyService(), "UPPER(P_:User) = 'BOB'");
  Open(view.Declaration());
  Next(view.Declaration());
  Delete(view.Declaration());
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Records(Passwords), 4u);
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "mail");
  SetStringField(Instance(Passwords), passwords_field::kPassword, "changed");
  Put(view.Declaration());
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  SetViewOrder(view, "P_:Service");
  Next(view.Declaration());
  EXPECT_EQ(Field(passwords_field::kPassword), "changed");
  Delete(view.Declaration());
  EXPECT_EQ(ErrorCode(), 80);
  Put(view.Declaration());
  EXPECT_EQ(ErrorCode(), 80);
  EXPECT_EQ(Records(Passwords), 4u);
}

TEST_F(Views, EachThreadHasItsOwnPositionAndFilter) {
  AddFew();
  View view("BYSERVICE", Passwords, &KeyService());
  Open(view.Declaration());
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "auction");
  std::thread other([&] {
    // The first operation on this thread makes its state: not open here.
    Next(view.Declaration());
    EXPECT_EQ(ErrorCode(), 37);
    EXPECT_EQ(ViewRecordsRead(view), 0u);
  });
  other.join();
  Next(view.Declaration());
  EXPECT_EQ(Field(kService), "bank");
}

// One user's records among many: the key cursor reads that user's range, not the file.
TEST_F(Views, AUsersFilterReadsOnlyThatUsersRecords) {
  constexpr int kUsers = 20, kEach = 1000;
  Logout(1, {&Passwords});
  for (int i = 0; i < kUsers * kEach; ++i) {
    char user[16], service[16];
    std::snprintf(user, sizeof user, "User%02d", i % kUsers);
    std::snprintf(service, sizeof service, "S%06d", i);
    AddPassword(user, service, "n");
  }
  Commit();
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  char browse_name[30];
  Bind("BRW1::Sort3:Reset:U_:Name", StringVariable(browse_name, sizeof browse_name));
  StringVariable(browse_name, sizeof browse_name).Assign(std::string_view("user07"));
  SetStringField(Instance(Users), users_field::kName, "USER13");
  for (const char* filter :
       {"UPPER(P_:User) = UPPER(BRW1::Sort3:Reset:U_:Name)", "UPPER(P_:User) = UPPER(U_:Name)"}) {
    SCOPED_TRACE(filter);
    View view("BYUSER", Passwords, &Passwords.keys[1], filter);
    Open(view.Declaration());
    size_t count = Services(view).size();
    EXPECT_EQ(count, size_t(kEach));
    EXPECT_LE(ViewRecordsRead(view), uint64_t(kEach + 1));
    Close(view.Declaration());
  }
}

}  // namespace
}  // namespace kv
