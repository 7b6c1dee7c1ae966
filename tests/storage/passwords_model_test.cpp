#include "tests/storage/passwords_model.h"

#include "tests/storage/storage_fixture.h"

namespace kv::testing {
namespace {

// `steps` random operations, each followed by a full comparison with the model, with
// the file closed and opened again about once every `reopen_every` steps.
void RunModel(uint32_t seed, size_t target, int steps, unsigned reopen_every) {
  PasswordsModel model(seed, target);
  ASSERT_NO_FATAL_FAILURE(model.Start());
  for (int step = 0; step < steps; ++step) {
    ASSERT_NO_FATAL_FAILURE(model.Step()) << "step " << step;
    if (model.random()() % reopen_every == 0) {
      ASSERT_NO_FATAL_FAILURE(model.Reopen());
    }
    model.Check();
    ASSERT_FALSE(::testing::Test::HasFailure()) << "step " << step;
  }
}

// Thousands of operations on a table of about 120 records. The soak program in bench/
// runs the same model over 100,000 operations.
TEST_F(MemoryStorage, RandomOperationsMatchTheModel) {
  RunModel(2024, 120, 2500, 50);
}

// A small table that grows and shrinks through empty, so pages are freed, regions
// emptied and the root falls back to a leaf.
TEST_F(MemoryStorage, RandomOperationsThroughAnEmptyTable) {
  RunModel(7, 15, 1500, 20);
}

}  // namespace
}  // namespace kv::testing
