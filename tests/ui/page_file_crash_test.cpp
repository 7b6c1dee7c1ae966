// Page files hold record contents: a program that crashes (or is interrupted from its
// terminal) after RemovePageFilesOnCrash leaves none behind in TMPDIR.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/ui/sample_report.h"
#include "ui/page_file.h"

namespace kv {
namespace {

// A child writes two page files, removes one as a report would, then dies of `signal`.
// Returns the page files left in the directory.
std::vector<std::string> PagesLeftAfter(int signal, bool cleanup) {
  testing::PageDirectory pages;
  pid_t pid = fork();
  if (pid == 0) {
    rlimit no_core{0, 0};  // a test's crash leaves no core file
    setrlimit(RLIMIT_CORE, &no_core);
    if (cleanup) RemovePageFilesOnCrash();
    PageHeader header{.right = 850, .bottom = 1100, .units_per_inch = 100};
    header.checksum = HeaderChecksum(header);
    PagePicture page;
    std::string kept = WritePageFile(header, page);
    std::string removed = WritePageFile(header, page);
    if (kept.empty() || removed.empty()) _exit(3);
    RemovePageFile(removed);
    ::kill(getpid(), signal);
    _exit(4);  // not reached
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), signal);
  }
  return pages.Files();
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer takes SIGSEGV and SIGBUS for itself and ends the program with its
// own report, not by the signal.
constexpr int kCrashSignals[] = {SIGABRT, SIGINT, SIGQUIT};
#else
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGINT, SIGQUIT};
#endif

TEST(PageFileCrash, ACrashOrAnInterruptRemovesThePageFilesAndStillEndsByItsSignal) {
  for (int signal : kCrashSignals)
    EXPECT_EQ(PagesLeftAfter(signal, true), std::vector<std::string>{}) << strsignal(signal);
  // Without it the page is left behind: the case above sees the difference.
  EXPECT_EQ(PagesLeftAfter(SIGABRT, false).size(), 1u);
}

}  // namespace
}  // namespace kv
