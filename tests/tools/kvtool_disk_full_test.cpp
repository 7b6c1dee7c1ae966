// Imports into a small file system until the disk is full, for real: a 2 MB tmpfs, which
// the test mounts when it runs as root and mounting works (elsewhere the storage tests'
// full-disk loop over the fault-injecting file layer stands in for it).
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tools/kvtool_runner.h"

namespace kv {
namespace {

using testing::KvtoolTest;
using testing::Outcome;

constexpr char kOwner[] = "KorbelQuintashDravenOlmst";

// The number N of "N records added" in an import's output (0 when it printed none).
int Added(const std::string& out) {
  size_t at = out.find(" record");
  return at == std::string::npos ? 0 : std::atoi(out.c_str());
}

TEST_F(KvtoolTest, ImportsOntoAFullDiskLoseNothingTheyReportedAdded) {
  const std::string mount = Path("small");
  std::filesystem::create_directory(mount);
  if (geteuid() != 0 || ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "needs root and a tmpfs mount";
  struct Unmount {
    std::string path;
    ~Unmount() { (void)umount(path.c_str()); }
  } unmount{mount};

  constexpr int kRows = 50, kMaxImports = 400, kFailuresWanted = 5;
  int imports = 0, failures = 0, reported = 0;
  bool disk_full_said = false;
  for (; imports < kMaxImports && failures < kFailuresWanted; ++imports) {
    std::string rows = "P_:USER,P_:SERVICE,P_:NOTES\r\n";
    for (int r = 0; r < kRows; ++r)
      rows += "u" + std::to_string(imports) + ",s" + std::to_string(r) + "," +
              std::string(900, char('a' + r % 26)) + "\r\n";
    WriteFile("in.csv", rows);
    Outcome run = Kvtool("import Passwords in.csv --dir small");
    reported += Added(run.out);
    if (run.exit_code != 0) {
      ++failures;
      disk_full_said |= run.err.find("Disk Full (error 412)") != std::string::npos;
    }
  }
  ASSERT_EQ(failures, kFailuresWanted) << "the disk never filled up";
  EXPECT_TRUE(disk_full_said);
  EXPECT_GT(reported, 0);

  // Every record reported added is there on the full disk; copied to a disk with room,
  // the file takes new records again (its next writer finishes a commit that the full
  // disk left open) and is sound.
  Outcome exported = Kvtool("export Passwords --dir small");
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(testing::Lines(exported.out), size_t(1 + reported));
  std::filesystem::copy_file(mount + "/Kvora_P.QDB", Path("Kvora_P.QDB"));
  std::string rows = "P_:USER,P_:SERVICE\r\n";
  for (int r = 0; r < kRows; ++r)
    rows += "after,s" + std::to_string(r) + "\r\n";
  WriteFile("more.csv", rows);
  Outcome more = Kvtool("import Passwords more.csv");
  EXPECT_EQ(more.exit_code, 0) << more.err;
  EXPECT_EQ(testing::Lines(Kvtool("export Passwords").out), size_t(1 + reported + kRows));
  Outcome check = Kvtool("check Kvora_P.QDB --owner " + std::string(kOwner));
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

}  // namespace
}  // namespace kv
