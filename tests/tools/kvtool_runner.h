// Runs the built kvtool in a fresh temporary directory and collects what it printed.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kv::testing {

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

class KvtoolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs "kvtool <arguments>" in the directory (arguments as a shell would read them).
  Outcome Kvtool(const std::string& arguments);
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void WriteFile(const std::string& name, const std::string& bytes);
  std::string ReadFile(const std::string& name);

 private:
  std::string dir_;
};

// The number of lines in a text.
size_t Lines(const std::string& text);

}  // namespace kv::testing
