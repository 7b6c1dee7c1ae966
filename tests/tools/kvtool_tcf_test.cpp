// kvtool tcf: the transaction control file shown, found damaged, and cleared.
#include <gtest/gtest.h>

#include <string>

#include "storage/file_instance.h"
#include "storage/qdb_table.h"
#include "storage/qdb_transaction.h"
#include "tests/tools/kvtool_runner.h"

namespace kv {
namespace {

using testing::KvtoolTest;
using testing::Outcome;

TEST_F(KvtoolTest, TcfShowsThePendingTransactionsAndClearsADamagedControlFile) {
  Outcome none = Kvtool("tcf");
  EXPECT_EQ(none.exit_code, 0) << none.err;
  // With no control file present, tcf succeeds and says that no transaction is pending.
  EXPECT_EQ(none.out, "no control file " + Path("fleetway.tcf") + ": no transaction is pending\n");

  {  // an entry left by a program that stopped half-way through a commit over two files
    const std::string path = Path("fleetway.tcf");  // the declaration refers to it
    FileInstance control(qdb::ControlDeclaration(path));
    ASSERT_EQ(qdb::Create(control), 0);
    ASSERT_EQ(qdb::Open(control, 0x42), 0);
    uint32_t number = 1700000000;  // 2023-11-14 22:13:20
    // The record is the four raw bytes of the number in host byte order, and tcf reports them as
    // the transaction number.
    control.record.assign(reinterpret_cast<const char*>(&number), 4);
    ASSERT_EQ(qdb::Add(control), 0);
    ASSERT_EQ(qdb::Close(control), 0);
  }
  Outcome shown = Kvtool("tcf fleetway.tcf");
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out, "control file " + Path("fleetway.tcf") +
                           ": 1 pending transaction\n"
                           "  transaction 1700000000, begun 2023-11-14 22:13:20\n");

  std::string bytes = ReadFile("fleetway.tcf");
  // Overwriting the byte at offset 14 makes the file fail its check, so a bare tcf exits 1 and
  // names --clear as the remedy.
  bytes[14] = 'X';  // the magic
  WriteFile("fleetway.tcf", bytes);
  Outcome damaged = Kvtool("tcf");
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_EQ(damaged.err,
            "kvtool: Damaged control file " + Path("fleetway.tcf") + "; kvtool tcf --clear\n");

  Outcome cleared = Kvtool("tcf --clear");
  EXPECT_EQ(cleared.exit_code, 0) << cleared.err;
  EXPECT_EQ(cleared.out, "removed damaged control file " + Path("fleetway.tcf") + "\n");
  // After --clear the directory again has no control file, so the output matches the first run.
  EXPECT_EQ(Kvtool("tcf").out, none.out);
  // tcf refuses --owner; only the message text is checked, not the exit code.
  EXPECT_NE(Kvtool("tcf --owner x").err.find("--owner belongs to info and check"),
            std::string::npos);
}

}  // namespace
}  // namespace kv
