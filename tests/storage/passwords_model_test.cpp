#include "tests/storage/passwords_model.h"

#include "tests/storage/storage_fixture.h"

namespace kv::testing {
namespace {

// Thousands of random operations, each followed by a full comparison with the model,
// with the file closed and opened again at random points. The soak program in bench/
// runs the same model over 100,000 operations.
TEST_F(MemoryStorage, RandomOperationsMatchTheModel) {
  PasswordsModel model(2024, 120);
  ASSERT_NO_FATAL_FAILURE(model.Start());
  for (int step = 0; step < 2500; ++step) {
    ASSERT_NO_FATAL_FAILURE(model.Step()) << "step " << step;
    if (model.random()() % 50 == 0) {
      ASSERT_NO_FATAL_FAILURE(model.Reopen());
    }
    model.Check();
    ASSERT_FALSE(HasFailure()) << "step " << step;
  }
}

// A smaller table that grows and shrinks through empty, so pages are freed, regions
// emptied and the root falls back to a leaf.
TEST_F(MemoryStorage, RandomOperationsThroughAnEmptyTable) {
  PasswordsModel model(7, 15);
  ASSERT_NO_FATAL_FAILURE(model.Start());
  for (int step = 0; step < 1500; ++step) {
    ASSERT_NO_FATAL_FAILURE(model.Step()) << "step " << step;
    if (model.random()() % 20 == 0) {
      ASSERT_NO_FATAL_FAILURE(model.Reopen());
    }
    model.Check();
    ASSERT_FALSE(HasFailure()) << "step " << step;
  }
}

}  // namespace
}  // namespace kv::testing
