// The shared browse driven through the headless driver as a person would, over two files:
//   - a `Users` file of 100,000 names: opening the list, a page down, a thumb drag to the
//     middle, a locate, a jump to the end and one row further up;
//   - a `Passwords` file of 100,000 records over 100 users, in the password list's own
//     window and orders: opening the list for one user, a page down, a thumb drag, a
//     locate, a tab change and the re-position after an insert.
// Each line gives the records the list read from the file for the action and the time
// from the input until the program is idle again, beside a plain scan of the whole key.
// Opening the password list also gives the time Browse::Start took on the list's thread
// (engine and view time, without the driver's round trip).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/browse.h"
#include "app/browse_passwords.h"
#include "app/procedure.h"
#include "app/windows/browse_passwords.h"
#include "runtime/errors.h"
#include "runtime/string_compare.h"
#include "runtime/text_trim.h"
#include "storage/collation.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/os_file.h"
#include "ui/headless/driver.h"
#include "views/field_bindings.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUsers = 100000;
constexpr int kList = 1;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A list 88 dialog units high: a header and 10 rows at the headless font.
const WindowDef kBenchListDef{
    .name = "BROWSEBENCH$QUICKWINDOW",
    .caption = "Users",
    .at = {0, 0, 200, 100},
    .controls = {ControlDef{.kind = ControlKind::kList,
                            .field = kList,
                            .format = "80L(2)|M~Name~@s30@",
                            .at = {4, 4, 190, 88},
                            .scroll = true}},
};

uint64_t g_reads = 0;  // records the list has read so far, as of its last event

void BenchList() {
  ProcedureScope proc("BrowseBench");
  if (!proc.UseFile(Users) || !proc.Open(kBenchListDef)) return;
  BrowseDef def{.procedure = "BrowseBench",
                .keep_format = false,
                .file = &Users,
                .list = kList,
                .columns = {{.field = users_field::kName}},
                .orders = {{.key = 0, .sort_field = users_field::kName}}};
  Window& w = proc.window();
  Browse browse(def, w);
  (void)browse.Start();
  g_reads = browse.RecordsRead();
  while (w.Accept()) {
    browse.TakeEvent();
    g_reads = browse.RecordsRead();
  }
}

// Names spread over the alphabet like surnames: six letters from a fixed pseudo-random
// sequence, then the number that keeps them unique.
std::string NameOf(int i, uint32_t* seed) {
  std::string name;
  for (int k = 0; k < 6; ++k) {
    *seed = *seed * 1103515245u + 12345u;
    name += char((k == 0 ? 'A' : 'a') + (*seed >> 16) % 26);
  }
  return name + " " + std::to_string(i);
}

// Reads every record of an open file in its first key's order; the number read.
uint64_t FullScan(const FileDeclaration& file) {
  uint64_t scanned = 0;
  Set(file, file.keys[0]);
  for (Next(file); ErrorCode() == 0; Next(file))
    ++scanned;
  return scanned;
}

void Report(const char* what, uint64_t read, double seconds, const std::string& shown) {
  std::printf("%-34s %8llu %10.2f ms   %s\n", what, (unsigned long long)read, seconds * 1000,
              shown.c_str());
}

// Times one action on the list after another: the action's input, the wait until the
// program is idle again, and the records the list read for it since the action before.
template <typename Shown>
auto ActionTimer(Driver& d, int w, uint64_t& before, Shown shown) {
  return [&d, w, &before, shown](const char* what, auto input) {
    Clock::time_point at = Clock::now();
    if (!input() || !d.WaitIdle()) {
      std::printf("%s failed\n", what);
      std::exit(1);
    }
    double seconds = Seconds(at);
    Report(what, g_reads - before, seconds, shown(d, w));
    before = g_reads;
  };
}

std::string FirstShown(Driver& d, int w) {
  std::optional<WindowSnapshot> s = d.Window(w);
  const ControlSnapshot* c = s ? s->Control(kList) : nullptr;
  if (!c || c->items.empty()) return "(empty)";
  auto name = [](const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); };
  return name(c->items.front()) + " .. " + name(c->items.back());
}

int RunPasswords();

int Run() {
  MemoryOs os;
  SetOs(&os);
  SetKeyCollationTransform(&KeyCollation);
  Create(Users);
  Open(Users, kOpenReadWriteDenyNone);
  if (ErrorCode()) return std::printf("open failed: %s\n", ErrorText().c_str()), 1;
  auto start = Clock::now();
  uint32_t seed = 1;
  Logout(1, {&Users});
  for (int i = 0; i < kUsers; ++i) {
    ClearRecord(Instance(Users));
    SetStringField(Instance(Users), users_field::kName, NameOf(i, &seed));
    SetStringField(Instance(Users), users_field::kPassword, "Not Required");
    Add(Users);
  }
  Commit();
  if (ErrorCode()) return std::printf("add failed: %s\n", ErrorText().c_str()), 1;
  std::printf("%d users written in %.1f s\n\n", kUsers, Seconds(start));

  start = Clock::now();
  uint64_t scanned = FullScan(Users);
  double scan = Seconds(start);
  Close(Users);

  std::printf("%-34s %8s %13s   %s\n", "action", "read", "time", "rows shown");
  Report("full scan of U_:KeyName", scanned, scan, "");
  Driver d;
  start = Clock::now();
  d.Start(BenchList);
  if (!d.WaitIdle()) return std::printf("the list did not open\n"), 1;
  const int w = d.Find("Users");
  uint64_t before = g_reads;
  Report("open the list", before, Seconds(start), FirstShown(d, w));

  auto act = ActionTimer(d, w, before, FirstShown);
  act("page down", [&] { return d.Key(w, KEY::PgDn, kList); });
  act("thumb dragged to the middle (50)", [&] { return d.DragThumb(w, kList, 50); });
  act("locate 'm'", [&] { return d.Key(w, KEY::ForCharacter('m'), kList); });
  act("jump to the end (Ctrl+End)", [&] { return d.Key(w, KEY::Ctrl | KEY::End, kList); });
  act("page up", [&] { return d.Key(w, KEY::PgUp, kList); });
  act("one row up from the first shown",
      [&] { return d.Key(w, KEY::Home, kList) && d.WaitIdle() && d.Key(w, KEY::Up, kList); });
  (void)d.CloseBox(w);
  (void)d.WaitEnd();
  const int passwords = RunPasswords();
  SetOs(nullptr);
  return passwords;
}

// ---- The password list ----

constexpr int kPasswordUsers = 100;
constexpr int kRecordsPerUser = 1000;
constexpr int kChosenUser = 42;
double g_start_ms = 0;  // Browse::Start of the password list, on its own thread

std::string UserOf(int u) {
  char name[16];
  std::snprintf(name, sizeof name, "User %03d", u);
  return name;
}

// The form's stand-in: a new record for the chosen user, in the middle of the orders.
void BenchPasswordForm() {
  ProcedureScope proc("UpdatePasswords");
  FileInstance& p = Instance(Passwords);
  SetStringField(p, passwords_field::kUser, UserOf(kChosenUser));
  SetStringField(p, passwords_field::kService, "Mmm new service");
  SetStringField(p, passwords_field::kUrl, "https://mmm.example");
  SetStringField(p, passwords_field::kName, "mmm");
  Add(Passwords);
  if (ErrorCode() == 0) proc.response = RESPONSE::Completed;
}

// The password list's window, data and orders, for the chosen user (as SelectUsers
// would leave it in the `Users` buffer).
void BenchPasswordList() {
  ProcedureScope proc("BrowsePasswordsBench");
  // The list's own window, standing alone instead of inside the frame.
  static const WindowDef window = [] {
    WindowDef def = BrowsePasswordsWindow();
    def.kind = WindowKind::kWindow;
    return def;
  }();
  if (!proc.UseFile(Passwords) || !proc.UseFile(Users) || !proc.Open(window)) return;
  BindFields(Passwords);
  PasswordFilterUsers users;
  BrowseDef def = PasswordsBrowseDef(users);
  def.keep_format = false;
  def.form = BenchPasswordForm;
  for (auto& user : users.user) {
    const std::string name = FixedWidth(UserOf(kChosenUser), kPasswordFilterWidth);
    std::memcpy(user, name.data(), kPasswordFilterWidth);
  }
  Window& w = proc.window();
  Browse browse(def, w);
  Clock::time_point at = Clock::now();
  (void)browse.Start();
  g_start_ms = Seconds(at) * 1000;
  g_reads = browse.RecordsRead();
  while (w.Accept()) {
    if (!browse.TakeEvent() && Event() == EVENT::NewSelection && Field() == BROWSEPASSWORDS::Sheet)
      browse.SetOrder(PasswordOrderOfTab(w.GetInt(BROWSEPASSWORDS::Sheet, PROP::ChoiceTab)));
    g_reads = browse.RecordsRead();
  }
}

std::string FirstServices(Driver& d, int w) {
  std::optional<WindowSnapshot> s = d.Window(w);
  const ControlSnapshot* c = s ? s->Control(BROWSEPASSWORDS::List) : nullptr;
  if (!c || c->items.empty()) return "(empty)";
  auto service = [](const std::string& row) {
    std::string cell = row.substr(0, row.find('\t'));
    return cell.substr(0, cell.find_last_not_of(' ') + 1);
  };
  return service(c->items.front()) + " .. " + service(c->items.back()) + " (" +
         std::to_string(c->items.size()) + " rows)";
}

int RunPasswords() {
  Create(Users);
  Create(Passwords);
  Open(Users, kOpenReadWriteDenyNone);
  Open(Passwords, kOpenReadWriteDenyNone);
  if (ErrorCode()) return std::printf("open failed: %s\n", ErrorText().c_str()), 1;
  auto start = Clock::now();
  uint32_t seed = 7;
  Logout(1, {&Users, &Passwords});
  for (int u = 0; u < kPasswordUsers; ++u) {
    ClearRecord(Instance(Users));
    SetStringField(Instance(Users), users_field::kName, UserOf(u));
    SetStringField(Instance(Users), users_field::kPassword, "Not Required");
    Add(Users);
    for (int i = 0; i < kRecordsPerUser; ++i) {
      FileInstance& p = Instance(Passwords);
      ClearRecord(p);
      SetStringField(p, passwords_field::kUser, UserOf(u));
      SetStringField(p, passwords_field::kService, NameOf(i, &seed));
      SetStringField(p, passwords_field::kUrl, "https://" + NameOf(i, &seed) + ".example");
      SetStringField(p, passwords_field::kName, NameOf(i, &seed));
      SetStringField(p, passwords_field::kPassword, "pw");
      SetMemo(p, 1, "notes of record " + std::to_string(i));
      Add(Passwords);
    }
  }
  Commit();
  if (ErrorCode()) return std::printf("add failed: %s\n", ErrorText().c_str()), 1;
  std::printf("\n%d password records over %d users written in %.1f s\n\n",
              kPasswordUsers * kRecordsPerUser, kPasswordUsers, Seconds(start));

  start = Clock::now();
  uint64_t scanned = FullScan(Passwords);
  double scan = Seconds(start);
  Close(Passwords);
  Close(Users);

  std::printf("%-34s %8s %13s   %s\n", "action", "read", "time", "services shown");
  Report("full scan of P_:KeyService", scanned, scan, "");
  Driver d;
  start = Clock::now();
  d.Start(BenchPasswordList);
  if (!d.WaitIdle()) return std::printf("the list did not open\n"), 1;
  for (const Request& r : d.Pending()) {
    std::printf("the list did not open: %s\n", r.caption.c_str());
    for (const std::string& line : r.lines)
      std::printf("  %s\n", line.c_str());
    return 1;
  }
  const int w = d.Find("Passwords");
  uint64_t before = g_reads;
  Report("open the list for one user", before, Seconds(start), FirstServices(d, w));
  std::printf("%-34s %8s %10.2f ms\n", "  of which Browse::Start", "", g_start_ms);

  auto act = ActionTimer(d, w, before, FirstServices);
  const int list = BROWSEPASSWORDS::List;
  act("page down", [&] { return d.Key(w, KEY::PgDn, list); });
  act("thumb dragged to the middle (50)", [&] { return d.DragThumb(w, list, 50); });
  act("locate 't'", [&] { return d.Key(w, KEY::ForCharacter('t'), list); });
  act("tab change to U&RL",
      [&] { return d.ChooseTab(w, BROWSEPASSWORDS::Sheet, BROWSEPASSWORDS::UrlTab); });
  act("tab change to N&ame",
      [&] { return d.ChooseTab(w, BROWSEPASSWORDS::Sheet, BROWSEPASSWORDS::NameTab); });
  act("insert, then the list on the record", [&] { return d.Click(w, BROWSEPASSWORDS::Insert); });
  act("jump to the end (Ctrl+End)", [&] { return d.Key(w, KEY::Ctrl | KEY::End, list); });
  (void)d.CloseBox(w);
  (void)d.WaitEnd();
  return 0;
}

}  // namespace
}  // namespace kv

int main() {
  return kv::Run();
}
