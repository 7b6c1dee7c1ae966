/*
 * Runs programs in child processes for the desktop tests, each with a scratch tree, a fixed
 * environment and a chosen working directory. SetUp builds the tree and env_, Start forks and
 * execs with standard output and error sent to files named after the child's pid, and Wait polls
 * for the end through WaitUntil and then reads those files through Output. Output therefore only
 * finds pids that Start created in the same case, before TearDown deletes the tree. Threads and
 * Names inspect a running process and a folder.
 */
#include "tests/desktop/program_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kv::testing {

namespace fs = std::filesystem;

// A process killed by a signal has no exit status, so this gives -1.
int Finished::ExitCode() const {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ProgramTest::SetUp() {
  // mkdtemp replaces the XXXXXX in place, so pattern becomes the created directory's path.
  std::string pattern = ::testing::TempDir() + "kv_desktop_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  home_ = root_ + "/home";
  config_ = root_ + "/config";
  tmp_ = root_ + "/tmp";
  data_ = home_ + "/.local/share/keyvora";  // the default: no KEYVORA_DATA, no XDG_DATA_HOME
  // The settings and data folders are left absent so the tests can check what the programs create
  // there.
  for (const std::string& dir : {home_, tmp_, root_ + "/run"})
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
  // This map is the child's entire environment: PATH is narrowed and Qt runs offscreen.
  env_ = {{"HOME", home_},
          {"KEYVORA_CONFIG", config_},
          {"TMPDIR", tmp_},
          {"XDG_RUNTIME_DIR", root_ + "/run"},
          {"QT_QPA_PLATFORM", "offscreen"},
          {"PATH", "/usr/bin:/bin"}};
}

void ProgramTest::TearDown() {
  fs::remove_all(root_);
}

pid_t ProgramTest::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& cwd, mode_t umask) {
  std::vector<std::string> environment;
  for (const auto& [name, value] : env_)
    environment.push_back(name + "=" + value);
  // argv and envp point into program, arguments and environment, which must all still exist when
  // execve runs.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string dir = cwd.empty() ? home_ : cwd;
  pid_t pid = fork();
  if (pid == 0) {
    // The child names its files with its own pid, which is the pid fork returned to the parent, so
    // Output(pid, 1) and Output(pid, 2) find them.
    std::string base = root_ + "/." + std::to_string(getpid());
    int out = ::open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Core files are allowed so the crash test can check that the program prevents them itself.
    rlimit core{RLIM_INFINITY, RLIM_INFINITY};
    (void)setrlimit(RLIMIT_CORE, &core);
    ::umask(umask);
    // Exit code 126 marks a failed setup before exec; 127 is reached only if execve returns.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0)
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

Finished ProgramTest::Wait(pid_t pid) {
  Finished done;
  // WNOHANG keeps each poll from blocking, so WaitUntil's 30-second limit applies; after it the
  // process is killed with SIGKILL, reaped and the case fails.
  bool ended = WaitUntil([&] { return waitpid(pid, &done.status, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &done.status, 0);
    ADD_FAILURE() << "the program did not end";
  }
  done.out = Output(pid, 1);
  done.err = Output(pid, 2);
  return done;
}

bool ProgramTest::WaitUntil(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int ProgramTest::Threads(pid_t pid) {
  // /proc/PID/stat stays readable for a process that refuses to be traced; the thread
  // count is its 20th field, counted after the command name's closing parenthesis.
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // rfind finds the last parenthesis, which stays correct when the command name itself contains
  // ')'.
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  // Skipping ") " makes the first field read field 3; for "1234 (keyvora) S 1 ..." that is S, and
  // the loop stops at field 20. A missing process gives an empty text and 0.
  std::istringstream fields(stat.substr(paren + 2));
  std::string field;
  for (int i = 3; i <= 20 && fields >> field; ++i) {
    if (i == 20) return std::stoi(field);
  }
  return 0;
}

std::string ProgramTest::Output(pid_t pid, int stream) const {
  return ReadFile(root_ + "/." + std::to_string(pid) + (stream == 1 ? ".out" : ".err"));
}

std::string ProgramTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> ProgramTest::Names(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overload makes a missing folder give an empty list instead of throwing; names
  // are relative and sorted so comparisons do not depend on directory order.
  for (const auto& entry : fs::recursive_directory_iterator(dir, error))
    names.push_back(fs::relative(entry.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kv::testing
