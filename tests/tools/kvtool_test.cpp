// kvtool as a user runs it: import, export, info and check on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "storage/declarations.h"
#include "storage/qdb_file.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_tree.h"
#include "tests/tools/kvtool_runner.h"

namespace kv {
namespace {

using testing::KvtoolTest;
using testing::Lines;
using testing::Outcome;

// Owner text passed as --owner to info and check, and to FileObject::Acquire; the case in the
// failure test that gives a wrong owner expects the file to be refused.
constexpr char kOwner[] = "KorbelQuintashDravenOlmst";
// The header that export writes for Passwords: all eight columns in order, ending in CRLF. Tests
// compare export output against it byte for byte, and sizeof kHeader - 1 is its length without the
// terminating null.
constexpr char kHeader[] =
    "P_:USER,P_:SERVICE,P_:URL,P_:NAME,P_:PASSWORD,P_:CONFIRMPASSWORD,P_:NOTES,P_:MORENOTES\r\n";

// The CSV as export writes it: quotes only where needed, CRLF after every record, UTF-8.
const std::string kAwkwardRows =
    std::string(kHeader) +
    "ann,mail,\"http://a.example/?x=1,y=2\",ann,\"say \"\"hi\"\"\",pw,"
    "\"first line\r\nsecond line\nthird\",\r\n"
    "ann,  bank,u,a,p€,p€,\"caf\xC3\xA9, na\xC3\xAFve \xE2\x80\x9Cquoted\xE2\x80\x9D\","
    "\"\"\"\"\r\n"
    "bob,shop,,b,,,,\r\n";

// The rows hold a comma inside a URL, doubled quotes, CRLF and a bare LF inside one notes field,
// leading spaces, UTF-8 beyond ASCII, and a field holding a single quote. Exporting without
// --order must give the input back exactly.
TEST_F(KvtoolTest, ImportThenExportGivesTheSameCsv) {
  WriteFile("in.csv", kAwkwardRows);
  // The Passwords label writes to Kvora_P.QDB in the test directory, the file that later tests
  // check, read and damage.
  Outcome import = Kvtool("import Passwords in.csv");
  EXPECT_EQ(import.exit_code, 0) << import.err;
  EXPECT_EQ(import.err, "");
  // Only a substring is checked, so the summary may carry other text around the count.
  EXPECT_NE(import.out.find("3 records added"), std::string::npos) << import.out;

  Outcome exported = Kvtool("export Passwords");
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(exported.out, kAwkwardRows);

  // In the order of a key (user, then service: "  bank" sorts first).
  Outcome ordered = Kvtool("export Passwords --order p_:keyservice");
  ASSERT_EQ(ordered.exit_code, 0) << ordered.err;
  // The header is still written first when an order is given.
  EXPECT_EQ(ordered.out.substr(0, sizeof kHeader - 1), kHeader);
  // Leading spaces sort before letters, so "  bank" comes before "mail" for the same user ann, and
  // both of ann's rows come before bob's.
  EXPECT_LT(ordered.out.find("  bank"), ordered.out.find("mail,"));
  EXPECT_LT(ordered.out.find("mail,"), ordered.out.find("bob,shop"));

  // A second import adds to the file; the colliding rows are reported and left out.
  WriteFile("more.csv", std::string("Service,User,name\r\nnew,ann,x\r\nMAIL,ANN,ANN\r\n"));
  Outcome more = Kvtool("import Passwords more.csv");
  // One rejected row is enough to make the exit status 1, although the other row is still added.
  EXPECT_EQ(more.exit_code, 1);
  EXPECT_EQ(more.err,
            "kvtool: more.csv line 3: Creates Duplicate Key (P_:KEYSERVICE)\n"
            "kvtool: 1 row of more.csv left out\n");
  // The added row is exported in the header's column order: user ann, service new, name x, and
  // every other column empty.
  EXPECT_NE(Kvtool("export Passwords").out.find("ann,new,,x,,,,\r\n"), std::string::npos);
}

TEST_F(KvtoolTest, ExportWithAFilterWritesOnlyTheMatchingRecords) {
  WriteFile("in.csv", kAwkwardRows);
  ASSERT_EQ(Kvtool("import Passwords in.csv").exit_code, 0);
  Outcome bob =
      Kvtool("export Passwords --order P_:KeyService --filter \"UPPER(P_:User) = 'BOB'\"");
  // The key name is matched here in a different case from the previous test, and the filter is
  // quoted so that the shell passes it as one argument.
  EXPECT_EQ(bob.exit_code, 0) << bob.err;
  EXPECT_EQ(bob.out, std::string(kHeader) + "bob,shop,,b,,,,\r\n");
  Outcome none = Kvtool("export Passwords --filter \"P_:Name = 'nobody'\"");
  EXPECT_EQ(none.exit_code, 0) << none.err;
  // When no record matches, the output is the header line alone.
  EXPECT_EQ(none.out, kHeader);
  Outcome bad = Kvtool("export Passwords --filter \"P_:Nope = 1\"");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out, "");
  // A filter that names an unknown field fails before anything reaches stdout, and the message
  // carries the engine's error number.
  EXPECT_EQ(bad.err, "kvtool: --filter: No BIND on variable (error 801)\n");
  // import rejects --filter and points to the help.
  EXPECT_EQ(Kvtool("import Passwords in.csv --filter 1").err,
            "kvtool: --filter belongs to export (see kvtool --help)\n");
}

// Every printable character of Windows-1252 (and the five control characters that stand
// for its unassigned bytes), as UTF-8 inside a quoted CSV field.
std::string AllCharacters() {
  // Unicode code points for the bytes 0x80 to 0x9F, indexed by byte - 0x80. Every other byte from
  // 0x20 up stands for the code point of the same value.
  const uint16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string text;
  // Walks every byte from space to 0xFF, 224 characters in all; the control bytes below 0x20 are
  // left out.
  for (unsigned byte = 0x20; byte <= 0xFF; ++byte) {
    // Bytes 0x80 to 0x9F come from the table and the rest map straight across, so 0xE9 becomes
    // U+00E9.
    unsigned c = byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
    // A quote is doubled so that the text can sit inside a quoted CSV field.
    if (c == '"') {
      text += "\"\"";  // quoted for the CSV
    } else if (c < 0x80) {
      text += char(c);
    } else if (c < 0x800) {
      // Two-byte UTF-8: for U+00E9 this gives 0xC3 (0xC0 | 0xE9 >> 6), then 0xA9 (0x80 | 0x29).
      text += char(0xC0 | c >> 6);
      text += char(0x80 | (c & 0x3F));
    } else {
      // Three bytes from U+0800 up; uint16_t values never need a four-byte form.
      text += char(0xE0 | c >> 12);
      text += char(0x80 | (c >> 6 & 0x3F));
      text += char(0x80 | (c & 0x3F));
    }
  }
  return text;
}

TEST_F(KvtoolTest, EveryWindows1252CharacterSurvivesTheRoundTrip) {
  // The field ends with an escaped quote and x just before its closing quote. URL, name, password
  // and confirm are left blank, and the trailing comma gives an empty last column, so the row has
  // all eight columns.
  std::string csv = std::string(kHeader) + "ann,all,,,,,\"" + AllCharacters() + "\"\"x\",\r\n";
  WriteFile("in.csv", csv);
  ASSERT_EQ(Kvtool("import Passwords in.csv").exit_code, 0);
  // Byte-for-byte equality shows that every character was stored and converted back without loss.
  EXPECT_EQ(Kvtool("export Passwords").out, csv);
}

TEST_F(KvtoolTest, RowsThatFailAreReportedByLineAndTheOthersGoOn) {
  // The rows are joined with CRLF below. The line numbers in the comments count physical lines, so
  // the quoted field that spans two lines shifts every later row down by one.
  const std::string rows[] = {
      "user,service,name,notes",               // line 1
      "ann,ok1,a,\"two\r\nlines\"",            // lines 2-3
      "ann," + std::string(31, 's') + ",a,",   // 4: too long for its field
      "ann,\xE4\xB8\xAD,a,",                   // 5: not in Windows-1252
      "ann,ok2,a,,surplus",                    // 6: no column for it
      "ann,ok3",                               // 7: too few values
      "ann,\xC3,a,",                           // 8: broken UTF-8
      "",                                      // 9: a blank line is passed over
      "ann,ok4,a,",                            // 10
      "ann,OK1,A,",                            // 11: duplicate key
      "ann,ok5,a," + std::string(10001, 'n'),  // 12: too long for its memo
  };
  std::string csv;
  for (const std::string& row : rows)
    csv += row + "\r\n";
  WriteFile("in.csv", csv);
  // --dir . names the working directory explicitly; the failures still leave the good rows
  // imported.
  Outcome run = Kvtool("import Passwords in.csv --dir .");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "kvtool: in.csv line 4: service: longer than its field (30 characters at most, 31 "
            "given)\n"
            "kvtool: in.csv line 5: service: character U+4E2D cannot be stored (Windows-1252)\n"
            "kvtool: in.csv line 6: a value beyond the last column (the header names 4)\n"
            "kvtool: in.csv line 7: the row has 2 values, the header names 4 columns\n"
            "kvtool: in.csv line 8: service: invalid UTF-8\n"
            "kvtool: in.csv line 11: Creates Duplicate Key (P_:KEYSERVICE)\n"
            "kvtool: in.csv line 12: notes: longer than its memo (10000 bytes)\n"
            "kvtool: 7 rows of in.csv left out\n");
  Outcome exported = Kvtool("export Passwords");
  // Only ok1 and ok4 remain. Columns the header did not name export empty, and the two-line note
  // keeps its CRLF.
  EXPECT_EQ(exported.out,
            std::string(kHeader) + "ann,ok1,,a,,,\"two\r\nlines\",\r\nann,ok4,,a,,,,\r\n");
}

// Editors that save "UTF-8 with BOM" put EF BB BF first; it is not part of a name.
TEST_F(KvtoolTest, ImportSkipsAByteOrderMark) {
  // Only the first two column names follow the mark; export shows the other six columns empty.
  WriteFile("bom.csv", "\xEF\xBB\xBFP_:USER,P_:SERVICE\r\nann,mail\r\n");
  Outcome import = Kvtool("import Passwords bom.csv");
  EXPECT_EQ(import.exit_code, 0) << import.err;
  EXPECT_EQ(Kvtool("export Passwords").out, std::string(kHeader) + "ann,mail,,,,,,\r\n");
}

// A pipe (a FIFO, or a shell's process substitution) can be read only once: its rows are
// imported all the same, and a malformed one still changes nothing.
TEST_F(KvtoolTest, ImportReadsAPipe) {
  // Each call makes a fresh FIFO and forks a child. The child blocks in open until kvtool opens
  // the pipe for reading, then writes the whole CSV and exits.
  auto import_through_pipe = [&](const std::string& csv) {
    std::string fifo = Path("rows.csv");
    ::unlink(fifo.c_str());
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    pid_t writer = ::fork();
    if (writer == 0) {
      int fd = ::open(fifo.c_str(), O_WRONLY);
      bool written = fd >= 0 && ::write(fd, csv.data(), csv.size()) == ssize_t(csv.size());
      ::_exit(written ? 0 : 1);
    }
    // kvtool reads the FIFO as its input file; the writer stays blocked if kvtool never opens it.
    Outcome run = Kvtool("import Passwords rows.csv");
    ::kill(writer, SIGKILL);  // still waiting when kvtool never opened the pipe
    ::waitpid(writer, nullptr, 0);
    return run;
  };
  Outcome good =
      import_through_pipe(std::string(kHeader) + "ann,mail,,a,,,,\r\nbob,shop,,b,,,,\r\n");
  EXPECT_EQ(good.exit_code, 0) << good.err;
  EXPECT_NE(good.out.find("2 records added"), std::string::npos) << good.out;
  // A copy of the data file taken after the good import, to compare with after the failing one.
  std::string before = ReadFile("Kvora_P.QDB");
  ASSERT_FALSE(before.empty());

  // The second row opens a quote that is never closed, so the whole import is refused.
  Outcome bad =
      import_through_pipe(std::string(kHeader) + "cy,web,,c,,,,\r\ndan,\"open,,d,,,,\r\n");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "kvtool: rows.csv line 3: the file ends inside a quoted field\n");
  // The data file is unchanged byte for byte, so even the well-formed first row of the bad input
  // was not kept.
  EXPECT_EQ(ReadFile("Kvora_P.QDB"), before);
  EXPECT_EQ(Kvtool("export Passwords").out,
            std::string(kHeader) + "ann,mail,,a,,,,\r\nbob,shop,,b,,,,\r\n");
}

TEST_F(KvtoolTest, TipsCarryTheirDecimalNumbers) {
  WriteFile("tips.csv",
            "TIP:TIPID,TIP:TIPDESC\r\n"
            "12,twelve\r\n"
            "-5,below zero\r\n"
            "99999999999,the largest\r\n"
            "100000000000,too many digits\r\n"
            "1.5,a fraction\r\n"
            "x1,not a number\r\n"
            "0,zero\r\n");
  // The TipOfTheDay label takes the columns with the TIP: prefix.
  Outcome import = Kvtool("import TipOfTheDay tips.csv");
  EXPECT_EQ(import.exit_code, 1);
  EXPECT_EQ(import.err,
            "kvtool: tips.csv line 5: TIP:TIPID: longer than its field (11 digits at most)\n"
            "kvtool: tips.csv line 6: TIP:TIPID: more decimal places than the field holds (0)\n"
            "kvtool: tips.csv line 7: TIP:TIPID: not a number\n"
            "kvtool: 3 rows of tips.csv left out\n");
  Outcome ordered = Kvtool("export TipOfTheDay --order KeyTipID");
  EXPECT_EQ(ordered.exit_code, 0);
  // The records are sorted by value with -5 first, and tip 0 is missing from this export.
  EXPECT_EQ(ordered.out,
            "TIP:TIPID,TIP:TIPDESC\r\n-5,below zero\r\n12,twelve\r\n99999999999,the largest\r\n");
  // Tip 0 has a blank key value: the optional key leaves it out, and export says so.
  EXPECT_EQ(ordered.err, "kvtool: note: 1 record with blank TIP:KEYTIPID not in this order\n");
  // Export without an order does include tip 0.
  EXPECT_NE(Kvtool("export TipOfTheDay").out.find("0,zero\r\n"), std::string::npos);
}

TEST_F(KvtoolTest, EveryFailureIsOneLineOnStderrAndANonZeroExit) {
  WriteFile("in.csv", kAwkwardRows);
  WriteFile("bad_header.csv", "user,colour\r\nann,red\r\n");
  WriteFile("open_quote.csv", "user,service\r\nann,\"mail\r\n");
  // Each case gives the arguments and a substring that must appear in the single stderr line.
  struct Case {
    const char* arguments;
    const char* message;
  } before[] = {
      {"export Passwords", "kvtool: Kvora_P: File Not Found (error 2)"},
      {"import Passwords bad_header.csv", "unknown column colour for Passwords"},
      {"import Passwords open_quote.csv",
       "open_quote.csv line 2: the file ends inside a quoted field"},
      {"import Passwords missing.csv", "missing.csv: cannot be read"},
      {"export Tips", "unknown file label Tips"},
      {"frobnicate", "unknown command frobnicate"},
      {"export", "export: wrong number of arguments"},
      {"export Passwords --order", "--order needs a value"},
      {"check Kvora_P --dir .", "--dir belongs to export and import"},
  };
  // These run before any successful import, so the data file does not exist yet.
  for (const Case& c : before) {
    Outcome run = Kvtool(c.arguments);
    // Each failure must exit non-zero, write exactly one line to stderr and contain the expected
    // text.
    EXPECT_NE(run.exit_code, 0) << c.arguments;
    EXPECT_EQ(Lines(run.err), 1u) << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
  }
  // The failed imports above left no data file behind, so export still reports it missing.
  EXPECT_NE(Kvtool("export Passwords").err.find("File Not Found"), std::string::npos)
      << "a failed import must not leave a file behind";

  ASSERT_EQ(Kvtool("import Passwords in.csv").exit_code, 0);
  // With the data file present, the cases are: a label whose declaration does not match the file,
  // info without an owner, check with the wrong owner, and an unknown key name.
  Case after[] = {
      {"export PasswordsOld", "kvtool: Kvora_P: Invalid Record Declaration (error 47)"},
      {"info Kvora_P", "Kvora_P: Invalid Data File (error 36)"},
      {"check Kvora_P --owner Wrong", "Kvora_P: Invalid Data File (error 36)"},
      {"export Passwords --order KeyColour", "Passwords has no key KeyColour"},
  };
  for (const Case& c : after) {
    Outcome run = Kvtool(c.arguments);
    EXPECT_NE(run.exit_code, 0) << c.arguments;
    EXPECT_EQ(Lines(run.err), 1u) << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
  }
  // --help succeeds and prints the usage lines on stdout.
  Outcome help = Kvtool("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("kvtool import LABEL FILE.csv [--dir DIR]"), std::string::npos);
}

TEST_F(KvtoolTest, EachCommandHasHelpAndAWrongCommandLineExitsTwo) {
  struct Help {
    const char* arguments;
    const char* usage;
  } helps[] = {
      {"info --help", "kvtool info PATH [--owner TEXT]"},
      {"check -h", "kvtool check PATH [--owner TEXT]"},
      {"export --help", "kvtool export LABEL [--order KEYNAME] [--filter EXPR] [--dir DIR]"},
      {"import Passwords --help", "kvtool import LABEL FILE.csv [--dir DIR]"},
      {"eval --help", "kvtool eval [--bind NAME=VALUE]... EXPR"},
  };
  // Each command's own --help or -h exits 0 with nothing on stderr.
  for (const Help& h : helps) {
    Outcome run = Kvtool(h.arguments);
    EXPECT_EQ(run.exit_code, 0) << h.arguments;
    EXPECT_EQ(run.err, "") << h.arguments;
    EXPECT_NE(run.out.find(h.usage), std::string::npos) << h.arguments << ": " << run.out;
    // Only the command's own usage, not the whole list.
    EXPECT_EQ(run.out.find("kvtool --version"), std::string::npos) << h.arguments;
  }
  // The full --help lists every per-command usage line.
  Outcome all = Kvtool("--help");
  for (const Help& h : helps)
    EXPECT_NE(all.out.find(h.usage), std::string::npos) << h.usage;
  Outcome version = Kvtool("--version");
  EXPECT_EQ(version.exit_code, 0);
  // rfind starting at position 0 checks that the output begins with "kvtool ".
  EXPECT_EQ(version.out.rfind("kvtool ", 0), 0u) << version.out;

  // Unknown options, unknown commands, missing arguments and options given to the wrong command
  // are each usage errors. Each must exit 2 with empty stdout and one line on stderr.
  const char* wrong[] = {
      "--verbose",    "export Passwords --colour red",         "frobnicate",        "export",
      "info --owner", "import Passwords x.csv --order KeyURL", "eval --quiet 1 + 1"};
  for (const char* arguments : wrong) {
    Outcome run = Kvtool(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
    EXPECT_EQ(Lines(run.err), 1u) << arguments << ": " << run.err;
  }
  // The exact text of a usage error: the prefix, the option, and a pointer to --help.
  EXPECT_EQ(Kvtool("--verbose").err, "kvtool: unknown option --verbose (see kvtool --help)\n");
  // An empty command line also exits 2 and prints usage on stderr.
  Outcome bare = Kvtool("");
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_NE(bare.err.find("usage:"), std::string::npos);
}

TEST_F(KvtoolTest, InfoShowsTablesDefinitionsAndCounts) {
  WriteFile("in.csv", kAwkwardRows);
  ASSERT_EQ(Kvtool("import Passwords in.csv").exit_code, 0);
  // The file is named in lower case with its extension, while other tests use Kvora_P. info needs
  // the owner text, as the failing info case in the earlier test shows.
  Outcome info = Kvtool(std::string("info kvora_p.qdb --owner ") + kOwner);
  EXPECT_EQ(info.exit_code, 0) << info.err;
  // Each line is looked for as a substring, so its column padding must match exactly.
  for (const char* line :
       {"table UNNAMED (number 1): 3 records",
        "field P_:URL                   STRING(90) offset 60",
        "key   P_:KEYURL                attributes 5: P_:USER, P_:URL, P_:NAME; 3 entries",
        "memo  P_:MORENOTES             max 5000 bytes, flags 1"})
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
}

// A key entry taken out behind the engine's back.
void DropFirstEntryOfKey(const std::string& path, uint8_t key) {
  // Opens the file for writing directly through the storage layer, finds the first tree entry
  // after the prefix for table 1 and the given key, erases it and commits. The key's stored entry
  // count then no longer matches its entries, as the check test below expects.
  qdb::ResolvedName name;
  ASSERT_EQ(qdb::ResolveName(path, &name), 0);
  qdb::FileObject* file = nullptr;
  ASSERT_EQ(qdb::FileObject::Acquire(name, qdb::FileObject::Access::kWrite, kOwner, &file), 0);
  std::string prefix = qdb::TablePrefix(1, key), entry;
  ASSERT_TRUE(qdb::TreeSeek(*file, prefix, qdb::Seek::kAfter, &entry, nullptr));
  ASSERT_TRUE(qdb::TreeErase(*file, entry));
  ASSERT_EQ(file->Commit(), 0);
  file->Release();
}

TEST_F(KvtoolTest, CheckFindsAKeyEntryThatIsMissing) {
  WriteFile("in.csv", kAwkwardRows);
  ASSERT_EQ(Kvtool("import Passwords in.csv").exit_code, 0);
  // Key number 1 is P_:KEYNAME, as the check output below shows.
  DropFirstEntryOfKey(Path("Kvora_P.QDB"), 1);
  Outcome check = Kvtool(std::string("check Kvora_P --owner ") + kOwner);
  EXPECT_EQ(check.exit_code, 1);
  // Record 2 lost its entry in the key, and the key's stored count of 3 no longer matches the 2
  // entries left.
  EXPECT_NE(check.out.find("fault: table UNNAMED: record 2 has no entry in P_:KEYNAME"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("the entry count of P_:KEYNAME says 3, there are 2"), std::string::npos)
      << check.out;
  // The summary counts three faults, although only two of them are matched in stdout.
  EXPECT_EQ(check.err, "kvtool: check: " + Path("Kvora_P.QDB") + ": 3 faults found\n");
}

// 10,000 rows of every kind of text a user may keep: commas, quotes, line breaks,
// characters beyond ASCII, notes long enough to take several memo chunks.
std::string TenThousandRows() {
  std::string csv = kHeader;
  // A fixed seed makes the rows the same on every run.
  uint32_t state = 12345;
  // A linear congruential step. Returning state >> 8 drops the low bits, which repeat in short
  // cycles.
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  const char* words[] = {"alpha",
                         "b\xC3\xA9ta",
                         "\"quoted\"",
                         "comma,here",
                         "line\r\nbreak",
                         "\xE2\x82\xAC"
                         "100",
                         "plain",
                         "\xC5\xA0koda"};
  // Quotes a value only when it holds a comma, quote, CR or LF, doubling any inner quotes. This
  // matches how export writes fields, so the round trip can compare the text exactly.
  auto quote = [](const std::string& v) {
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string out = "\"";
    for (char c : v)
      out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  for (int i = 0; i < 10000; ++i) {
    // There are 37 users, so each user has many rows; the index inside service keeps every user
    // and service pair distinct.
    std::string user = "user" + std::to_string(i % 37);
    std::string service = "service " + std::to_string(i) + " " + words[next() % 8];
    std::string url = "https://example.com/" + std::to_string(next() % 100000);
    std::string name = words[next() % 8];
    std::string password = "pw" + std::to_string(next());
    std::string notes, more;
    // Up to 119 words come before the closing "end", so no note is empty.
    for (uint32_t w = next() % 120; w > 0; --w)
      notes += std::string(words[next() % 8]) + " ";
    notes += "end";
    // MoreNotes is filled on every third row only, and it never needs quoting.
    if (i % 3 == 0) more = "more " + std::to_string(i);
    csv += user + "," + quote(service) + "," + url + "," + quote(name) + "," + password + "," +
           password + "," + quote(notes) + "," + more + "\r\n";
  }
  return csv;
}

TEST_F(KvtoolTest, TenThousandPasswordsRoundTripAndCheckFindsADamagedPage) {
  std::string csv = TenThousandRows();
  WriteFile("in.csv", csv);
  Outcome import = Kvtool("import Passwords in.csv");
  // ASSERT rather than EXPECT, because every later step needs the imported file.
  ASSERT_EQ(import.exit_code, 0) << import.err;
  EXPECT_NE(import.out.find("10000 records added"), std::string::npos);
  Outcome exported = Kvtool("export Passwords");
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  // EXPECT_TRUE rather than EXPECT_EQ keeps a mismatch from printing two very large strings.
  EXPECT_TRUE(exported.out == csv) << "the export differs from the import";

  std::string owner = std::string(" --owner ") + kOwner;
  // check with the right owner reports the undamaged file sound, with its full record count.
  Outcome check = Kvtool("check Kvora_P" + owner);
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("sound: 10000 records"), std::string::npos) << check.out;

  // One byte of the root page changed in a copy.
  Outcome info = Kvtool("info Kvora_P" + owner);
  // The root block number is read from info's output, right after the 19-character label.
  size_t at = info.out.find("root page at block ");
  ASSERT_NE(at, std::string::npos) << info.out;
  long root = std::stol(info.out.substr(at + 19));
  std::string bytes = ReadFile("Kvora_P.QDB");
  // The target byte sits inside the root page: 512 bytes come before block 0, each block is 256
  // bytes, and the byte is 40 into the page. A root at block 3 gives 512 + 768 + 40 = 1320.
  size_t offset = 512 + size_t(root) * 256 + 40;
  ASSERT_LT(offset, bytes.size());
  // XOR with 0x5A always changes the byte. The damaged copy goes to a separate file, so
  // Kvora_P.QDB stays sound.
  bytes[offset] = char(bytes[offset] ^ 0x5A);
  WriteFile("damaged.qdb", bytes);
  // The damaged copy fails with exit 1, at least one fault on stdout and one summary line on
  // stderr.
  Outcome damaged = Kvtool("check damaged.qdb" + owner);
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_NE(damaged.out.find("fault: "), std::string::npos) << damaged.out;
  EXPECT_EQ(Lines(damaged.err), 1u) << damaged.err;
}

}  // namespace
}  // namespace kv
