// `cmake --install` into a fresh prefix: the programs, the shipped data they find from
// there, the desktop entry, the icons and the manual pages.
#include <filesystem>

#include "tests/desktop/program_test.h"

namespace kv {
namespace {

using testing::Finished;

class InstallTest : public testing::ProgramTest {};

TEST_F(InstallTest, InstalledTreeHoldsEverythingAndTheProgramsFindTheirData) {
  std::string prefix = root_ + "/prefix";
  Finished install = Run(CMAKE_PATH, {"--install", BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(install.ExitCode(), 0) << install.err;
  for (const char* file :
       {"bin/keyvora", "bin/kvtool", "share/keyvora/kvora_w.qdb", "share/keyvora/KVORA_T.QDB",
        "share/applications/keyvora.desktop", "share/icons/hicolor/scalable/apps/keyvora.svg",
        "share/icons/hicolor/48x48/apps/keyvora.png", "share/man/man1/kvtool.1",
        "share/man/man1/keyvora.1"})
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
  // Everything installed can be read by everyone, whatever mode the build gave it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
    auto others = std::filesystem::perms::others_read;
    EXPECT_NE(entry.status().permissions() & others, std::filesystem::perms::none) << entry.path();
  }
  std::string desktop = ReadFile(prefix + "/share/applications/keyvora.desktop");
  for (const char* line : {"Exec=keyvora\n", "Icon=keyvora\n", "Type=Application\n"})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
  Finished version = Run(prefix + "/bin/kvtool", {"--version"});  // "kvtool 1.7\n"
  ASSERT_GT(version.out.size(), 8u);
  std::string number = version.out.substr(7, version.out.size() - 8);
  EXPECT_NE(ReadFile(prefix + "/share/man/man1/kvtool.1").find("\"Keyvora " + number + "\""),
            std::string::npos)
      << "the manual page names the version kvtool --version prints";

  // The installed program looks for its shipped data beside its own folder, not in the
  // build tree.
  Finished help = Run(prefix + "/bin/keyvora", {"--help"});
  EXPECT_NE(help.out.find("shipped   " + prefix + "/share/keyvora\n"), std::string::npos)
      << help.out;
}

}  // namespace
}  // namespace kv
