// Filtered reads through views over 100,000 Passwords records of 100 users (1,000 each):
// one user's records through the browse filter and the report filter (the key cursor
// reads only that user's key range), the same records through a filter the range limits
// cannot use (every record is read and tested), and a plain scan of the whole key. Each
// line gives the records returned, the records the key cursor read, and the time.
#include <chrono>
#include <cstdio>
#include <string>

#include "runtime/bindings.h"
#include "runtime/errors.h"
#include "runtime/string_compare.h"
#include "storage/collation.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/os_file.h"
#include "views/field_bindings.h"
#include "views/view.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;
using namespace passwords_field;

constexpr int kRecords = 100000;
constexpr int kUsers = 100;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* what, size_t returned, uint64_t read, double seconds) {
  std::printf("%-58s %8zu %8llu %10.2f ms\n", what, returned, (unsigned long long)read,
              seconds * 1000);
}

size_t ReadAll(const FileDeclaration& d) {
  size_t n = 0;
  for (Next(d); ErrorCode() == 0; Next(d))
    ++n;
  return n;
}

void ThroughView(const char* what, const char* filter) {
  View view("BENCH", Passwords, &Passwords.keys[1], filter);
  auto start = Clock::now();
  Open(view.Declaration());
  size_t n = ReadAll(view.Declaration());
  double seconds = Seconds(start);
  Report(what, n, ViewRecordsRead(view), seconds);
  Close(view.Declaration());
}

int Run() {
  MemoryOs os;
  SetOs(&os);
  SetKeyCollationTransform(&KeyCollation);
  Create(Passwords);
  Open(Passwords, kOpenReadWriteDenyNone);
  if (ErrorCode()) return std::printf("open failed: %s\n", ErrorText().c_str()), 1;
  auto start = Clock::now();
  Logout(1, {&Passwords});
  FileInstance& p = Instance(Passwords);
  for (int i = 0; i < kRecords; ++i) {
    char text[32];
    ClearRecord(p);
    std::snprintf(text, sizeof text, "User%03d", i % kUsers);
    SetStringField(p, kUser, text);
    std::snprintf(text, sizeof text, "service %06d", i);
    SetStringField(p, kService, text);
    std::snprintf(text, sizeof text, "login%d", i % 97);
    SetStringField(p, kName, text);
    SetStringField(p, kPassword, "secret");
    Add(Passwords);
  }
  Commit();
  if (ErrorCode()) return std::printf("add failed: %s\n", ErrorText().c_str()), 1;
  std::printf("%d records of %d users written in %.1f s\n\n", kRecords, kUsers, Seconds(start));

  PushScope();
  BindFields(Passwords);
  BindFields(Users);
  char browse_name[30];
  Variable browse = StringVariable(browse_name, sizeof browse_name);
  browse.Assign(std::string_view("user042"));
  Bind("BRW1::Sort3:Reset:U_:Name", browse);
  SetStringField(Instance(Users), users_field::kName, "USER042");

  std::printf("%-58s %8s %8s %13s\n", "read", "records", "read", "time");
  start = Clock::now();
  Set(Passwords, Passwords.keys[1]);
  size_t all = ReadAll(Passwords);
  Report("full scan of P_:KeyName (no view)", all, all, Seconds(start));
  ThroughView("view, no filter", "");
  ThroughView("view, UPPER(P_:User) = UPPER(BRW1::Sort3:Reset:U_:Name)",
              "UPPER(P_:User) = UPPER(BRW1::Sort3:Reset:U_:Name)");
  ThroughView("view, UPPER(P_:User) = UPPER(U_:Name)", "UPPER(P_:User) = UPPER(U_:Name)");
  ThroughView("view, CLIP(UPPER(P_:User)) = 'USER042' (no range)",
              "CLIP(UPPER(P_:User)) = 'USER042'");
  PopScope();
  Close(Passwords);
  SetOs(nullptr);
  return 0;
}

}  // namespace
}  // namespace kv

int main() {
  return kv::Run();
}
