// Record-buffer fields as values: the packed decimal of TIP:TipID both ways, string fields
// padded and cut.
#include <gtest/gtest.h>

#include "app/record_fields.h"
#include "integrity_fixture.h"

namespace kv {
namespace {

TEST(RecordFields, PackedDecimalReadsAndWritesAsStored) {
  // Each id is first stored through SetTipId, and reading field 1 must give it back. Then the same
  // number is written into a cleared record, and the bytes must match the stored ones exactly, so
  // the packed form round-trips.
  for (uint64_t id : {0ull, 7ull, 42ull, 1234567ull, 99999999999ull}) {
    testing::SetTipId(id);
    EXPECT_EQ(FieldNumber(TipOfTheDay, 1), double(id));
    const std::string stored = Instance(TipOfTheDay).record;
    ClearRecord(Instance(TipOfTheDay));
    SetFieldNumber(TipOfTheDay, 1, double(id));
    EXPECT_EQ(Instance(TipOfTheDay).record, stored) << id;
  }
  // A negative value checks the sign: it reads back as -305 both as a number and as text.
  SetFieldNumber(TipOfTheDay, 1, -305);
  EXPECT_EQ(FieldNumber(TipOfTheDay, 1), -305);
  EXPECT_EQ(FieldText(TipOfTheDay, 1), "-305");
  EXPECT_TRUE(IsNumericField(TipOfTheDay, 1));
}

TEST(RecordFields, StringFieldsArePaddedAndCut) {
  SetFieldText(Users, users_field::kName, "Ann");
  // The name field is 30 characters wide, so "Ann" is padded with 27 blanks.
  EXPECT_EQ(FieldText(Users, users_field::kName), "Ann" + std::string(27, ' '));
  SetFieldText(Users, users_field::kName, std::string(40, 'x'));
  EXPECT_EQ(FieldText(Users, users_field::kName), std::string(30, 'x'));
  ClearField(Users, users_field::kName);
  EXPECT_EQ(FieldText(Users, users_field::kName), std::string(30, ' '));
  EXPECT_FALSE(IsNumericField(Users, users_field::kName));
}

}  // namespace
}  // namespace kv
