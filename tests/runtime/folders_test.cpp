// The data folder (its place and its private mode) and the shipped data folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "runtime/folders.h"

namespace kv {
namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  // Keeps only the name pointer, so the name must outlive the object. A null value unsets the
  // variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Restores the earlier value, or unsets the variable if it had none.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/kv_folders_XXXXXX";
    // Each test gets a fresh folder, which TearDown removes with all its contents.
    dir_ = mkdtemp(dir_template);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static mode_t Mode(const std::string& path) {
    struct stat st;
    // Gives the permission bits, including set-id and sticky bits, or 0 when stat fails.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  std::string dir_;
};

TEST_F(FoldersTest, DataFolderFollowsTheEnvironment) {
  struct Case {
    // KEYVORA_DATA wins when it is set. An empty string counts as unset, and then
    // XDG_DATA_HOME/keyvora and HOME/.local/share/keyvora are tried in turn.
    const char *data, *xdg, *home, *expected;
  } cases[] = {
      {"/d/kv", "/x", "/h", "/d/kv"},
      {nullptr, "/x", "/h", "/x/keyvora"},
      {"", "", "/h", "/h/.local/share/keyvora"},
      {nullptr, nullptr, "/h", "/h/.local/share/keyvora"},
  };
  for (const Case& c : cases) {
    ScopedEnv data("KEYVORA_DATA", c.data), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(DataDirectory(), c.expected) << (c.data ? c.data : "(unset)");
  }
}

TEST_F(FoldersTest, NewDataFolderIsPrivateWhateverTheUmask) {
  // With umask 0, any mode other than 0700 would show through. The umask is restored before the
  // assertions, so a failure cannot leave it at 0.
  mode_t old = ::umask(0);
  std::string path = dir_ + "/home/.local/share/keyvora";
  int made = MakeDataDirectory(path);
  ::umask(old);
  ASSERT_EQ(made, 0);
  EXPECT_EQ(Mode(path), 0700u);
  // Its parents are made as mkdir -p makes them, not private.
  EXPECT_EQ(Mode(dir_ + "/home/.local/share"), 0777u);
}

TEST_F(FoldersTest, ExistingFolderIsLeftAsItIs) {
  std::string path = dir_ + "/keyvora";
  ASSERT_EQ(::mkdir(path.c_str(), 0750), 0);
  std::ofstream(path + "/Kvora_P.QDB") << "x";
  // An existing folder gives 0 and keeps both its 0750 mode and its contents.
  EXPECT_EQ(MakeDataDirectory(path), 0);
  EXPECT_EQ(Mode(path), 0750u);
  EXPECT_TRUE(std::filesystem::exists(path + "/Kvora_P.QDB"));
}

TEST_F(FoldersTest, FileInTheWayIsAnError) {
  std::ofstream(dir_ + "/plain") << "x";
  // Errors come back as errno values, whether the file is the target itself or one of its parents.
  // An empty path gives ENOENT.
  EXPECT_EQ(MakeDataDirectory(dir_ + "/plain"), ENOTDIR);
  EXPECT_EQ(MakeDataDirectory(dir_ + "/plain/keyvora"), ENOTDIR);
  EXPECT_EQ(MakeDataDirectory(""), ENOENT);
}

TEST_F(FoldersTest, ShippedDataIsFoundFromTheBuildTree) {
  // The build tree keeps shipped files in build/.../share/keyvora, two levels above the
  // test programs; the lookup walks up to it.
  std::string shipped = ShippedDataDirectory();
  EXPECT_TRUE(std::filesystem::is_directory(shipped)) << shipped;
  EXPECT_EQ(std::filesystem::path(shipped).parent_path().filename(), "share");
  EXPECT_EQ(ShippedDataPath("kvora_w.qdb"), shipped + "/kvora_w.qdb");
  // The shipped folder's grandparent is the parent of the test program's folder.
  EXPECT_EQ(std::filesystem::path(shipped).parent_path().parent_path(),
            std::filesystem::path(ExecutableDirectory()).parent_path());
}

}  // namespace
}  // namespace kv
