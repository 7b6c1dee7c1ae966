// Profile (INI) files: reading, writing that keeps other lines, deleting, bad names, and the
// configuration directory.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/errors.h"
#include "runtime/profile.h"

namespace kv {
namespace {

// Each test gets its own directory from mkdtemp, removed with all its contents in TearDown. path_
// names a profile file there, which exists only once Write or a Put creates it.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/kv_profile_XXXXXX";
    dir_ = mkdtemp(dir_template);
    path_ = dir_ + "/KVR32.INI";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Both helpers use binary mode, so the "\r\n" endings below are written and compared byte for
  // byte.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Contents() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  std::string dir_;
  std::string path_;
};

// Section and key names match in any case. Blanks around names and values are trimmed, and
// surrounding quotes are removed with the spaces inside them kept. GetProfileInt takes the leading
// digits, so "80L(2)..." gives 80, and it returns the default when no digits lead. A missing key,
// section or file also gives the default.
TEST_F(ProfileTest, ReadsKeysWithoutRegardToCase) {
  Write(
      "; placements\r\n"
      "[BrowsePasswords]\r\n"
      "  XPos = 10 \r\n"
      "?Browse:1=80L(2)|M~Service~@s30@\r\n"
      "Quoted=\"  spaced  \"\r\n"
      "[Other]\r\n"
      "XPos=99\r\n");
  EXPECT_EQ(GetProfileString(path_, "browsepasswords", "xpos", "d"), "10");
  EXPECT_EQ(GetProfileInt(path_, "BROWSEPASSWORDS", "XPOS", -1), 10);
  EXPECT_EQ(GetProfileString(path_, "BrowsePasswords", "?Browse:1"), "80L(2)|M~Service~@s30@");
  EXPECT_EQ(GetProfileString(path_, "BrowsePasswords", "Quoted"), "  spaced  ");
  EXPECT_EQ(GetProfileString(path_, "Other", "XPos"), "99");
  EXPECT_EQ(GetProfileString(path_, "BrowsePasswords", "Missing", "dflt"), "dflt");
  EXPECT_EQ(GetProfileString(path_, "Missing", "XPos", "dflt"), "dflt");
  EXPECT_EQ(GetProfileInt(path_, "BrowsePasswords", "?Browse:1", -1), 80);
  EXPECT_EQ(GetProfileInt(path_, "BrowsePasswords", "Quoted", -1), -1);
  EXPECT_EQ(GetProfileString(dir_ + "/none.ini", "a", "b", "dflt"), "dflt");
}

// A changed key keeps its line and takes the caller's spelling ("ONE=uno"). A new key goes after
// the section's last non-blank line, here below "odd line", and a new section is appended after a
// blank line. Comments, odd lines and line endings stay as they were, and deleting a missing key
// still succeeds.
TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
  Write(
      "; comment\r\n"
      "[A]\r\n"
      "one=1\r\n"
      "odd line\r\n"
      "\r\n"
      "[B]\r\n"
      "two=2\r\n");
  ASSERT_TRUE(PutProfileString(path_, "a", "ONE", "uno"));
  ASSERT_TRUE(PutProfileInt(path_, "A", "three", -3));
  ASSERT_TRUE(PutProfileString(path_, "C", "four", "4"));
  EXPECT_EQ(Contents(),
            "; comment\r\n"
            "[A]\r\n"
            "ONE=uno\r\n"
            "odd line\r\n"
            "three=-3\r\n"
            "\r\n"
            "[B]\r\n"
            "two=2\r\n"
            "\r\n"
            "[C]\r\n"
            "four=4\r\n");
  ASSERT_TRUE(DeleteProfileKey(path_, "a", "one"));
  ASSERT_TRUE(DeleteProfileSection(path_, "b"));
  ASSERT_TRUE(DeleteProfileKey(path_, "a", "missing"));
  EXPECT_EQ(Contents(),
            "; comment\r\n"
            "[A]\r\n"
            "odd line\r\n"
            "three=-3\r\n"
            "\r\n"
            "[C]\r\n"
            "four=4\r\n");
}

// Blanks at either end, quotes, '=' and ';' all come back unchanged from a write followed by a
// read.
TEST_F(ProfileTest, ValuesReadBackAsWritten) {
  for (const char* value : {"", "plain", "  lead", "trail  ", "\"quoted\"", "a=b;c", "\""}) {
    ASSERT_TRUE(PutProfileString(path_, "S", "k", value));
    EXPECT_EQ(GetProfileString(path_, "S", "k", "dflt"), value);
  }
}

// Missing directories are created, and the section header keeps the caller's case, as the first
// line shows.
TEST_F(ProfileTest, CreatesFileAndDirectories) {
  std::string path = dir_ + "/deeper/still/WIN.INI";
  ASSERT_TRUE(PutProfileString(path, "intl", "sTime", "."));
  EXPECT_EQ(GetProfileString(path, "INTL", "stime"), ".");
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "[intl]");
}

TEST_F(ProfileTest, RefusesNamesThatWouldBreakTheFile) {
  Write("[A]\nk=v\n");
  struct Case {
    const char *section, *key, *value;
  } cases[] = {
      {"A", "k=x", "v"}, {"A]", "k", "v"}, {"A", "k", "line\nbreak"}, {"", "k", "v"},
      {"A", "", "v"},    {"A", "[k", "v"}, {"A", ";k", "v"},          {"A\r", "k", "v"},
  };
  for (const Case& c : cases) {
    // The error is cleared before each call, so each 387 comes from that call; the file stays
    // unchanged throughout.
    Clear();
    EXPECT_FALSE(PutProfileString(path_, c.section, c.key, c.value)) << c.section << " " << c.key;
    EXPECT_EQ(ErrorCode(), 387);
  }
  EXPECT_EQ(Contents(), "[A]\nk=v\n");
}

// A directory at the file's path makes the write fail with an error above 300. Afterwards dir_
// holds only that directory, so no temporary file was left behind.
TEST_F(ProfileTest, FailedWritePostsTheErrorAndLeavesNoTemporaryFile) {
  std::filesystem::create_directory(path_);  // a directory where the file should be
  Clear();
  EXPECT_FALSE(PutProfileString(path_, "A", "k", "new"));
  EXPECT_GT(ErrorCode(), 300);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST_F(ProfileTest, ConfigDirectoryFollowsTheEnvironment) {
  // Both variables are saved and restored, copied into strings first because setenv may overwrite
  // what getenv returned. KEYVORA_CONFIG takes precedence, then XDG_CONFIG_HOME with "/keyvora"
  // appended, then HOME with "/.config/keyvora".
  const char* saved_config = getenv("KEYVORA_CONFIG");
  const char* saved_xdg = getenv("XDG_CONFIG_HOME");
  std::string config = saved_config ? saved_config : "";
  std::string xdg = saved_xdg ? saved_xdg : "";

  setenv("KEYVORA_CONFIG", dir_.c_str(), 1);
  EXPECT_EQ(ConfigDirectory(), dir_);
  Write("");
  EXPECT_EQ(ConfigFilePath("kvr32.ini"), path_);  // an existing file in another case
  EXPECT_EQ(ConfigFilePath("WIN.INI"), dir_ + "/WIN.INI");
  unsetenv("KEYVORA_CONFIG");
  setenv("XDG_CONFIG_HOME", "/x/y", 1);
  EXPECT_EQ(ConfigDirectory(), "/x/y/keyvora");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigDirectory(), std::string(getenv("HOME")) + "/.config/keyvora");

  if (saved_config) setenv("KEYVORA_CONFIG", config.c_str(), 1);
  if (saved_xdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

}  // namespace
}  // namespace kv
