// Gives every test case of the program that includes this header a configuration
// directory of its own (KEYVORA_CONFIG), empty when the case starts and removed when it
// ends, so that the program's KVR32.INI never lands in the person's own configuration and
// no case sees what another one saved.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kv::testing {

class ConfigSandbox : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-config-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    setenv("KEYVORA_CONFIG", dir_.c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::string dir_;
};

inline const bool kConfigSandboxInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ConfigSandbox);
  return true;
}();

}  // namespace kv::testing
