// The password generator driven through the headless driver from a small password form
// (a Passwords record buffer with its two password fields and a button that opens the
// generator), its alphabets over many draws, and the word list the build ships.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/generate_password.h"
#include "app/procedure.h"
#include "app/window_placement.h"
#include "app/windows/generate_password.h"
#include "app/word_list.h"
#include "runtime/errors.h"
#include "runtime/folders.h"
#include "runtime/random.h"
#include "runtime/string_compare.h"
#include "runtime/text_trim.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "storage/os_file.h"
#include "tests/app/config_sandbox.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

using namespace GENERATEFIELD;

// The alphabets each type must draw from; the tests check generated passwords against them with
// find_first_not_of and, further down, by comparing the exact set of characters drawn.
constexpr char kAlphabetOnly[] = "abcdefghijklmnopqrstuvwxyz";
constexpr char kAlphanumeric[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
constexpr char kAllCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!@#$%&*(";
// The first message line shown when the list has no word of the asked size; kNoWords is the first
// line shown when the list has no words at all.
constexpr char kSizeWarning[] =
    "There are no words that size in the database - a random word has been picked.";
constexpr char kNoWords[] =
    "There are no words in the database - the password has not been changed.";

// The password form's fields: the two password entries and the generator's button.
constexpr int kPassword = 1, kConfirm = 2, kGenerate = 3;

// Field numbers matter here: entries 1 and 2 are bound to the Passwords record, and button 3 opens
// the generator.
const WindowDef kForm{
    .name = "PASSWORDFORM$WINDOW",
    .caption = "Password Form",
    .at = {0, 0, 200, 80},
    .controls = {ControlDef{.kind = ControlKind::kEntry, .field = kPassword, .picture = "@s30"},
                 ControlDef{.kind = ControlKind::kEntry, .field = kConfirm, .picture = "@s30"},
                 ControlDef{.kind = ControlKind::kButton,
                            .field = kGenerate,
                            .text = "Gener&ate New Password"}},
};

// Runs on the driver's program thread, and installs window placement before any window opens; a
// later test reads the placement file for the generator's section.
void PasswordForm() {
  InstallWindowPlacement();
  ProcedureScope proc("PasswordForm");
  // The file must be in use before the entries are bound into its record buffer; if either step
  // fails the procedure returns at once and the tests' Find gives 0.
  if (!proc.UseFile(Passwords)) return;
  if (!proc.Open(kForm)) return;
  Window& w = proc.window();
  FileInstance& record = Instance(Passwords);
  for (int field : {kPassword, kConfirm}) {
    // Entry field numbers map onto declarations: field 1 takes fields[kPassword - 1] and field 2
    // takes fields[kPassword].
    const FieldDeclaration& f = Passwords.fields[passwords_field::kPassword + field - 2];
    // The entries edit the record bytes in place, so whatever the generator writes into the record
    // is what the entries hold, and typing in an entry changes the record.
    w.Use(field, UseRef::Bytes(record.record.data() + f.offset, f.size));
  }
  while (w.Accept()) {
    if (Event() == EVENT::Accepted && Field() == kGenerate) {
      // GeneratePassword fills the record buffer; Display then redraws both entries from it, which
      // the tests read back through d.Value.
      GeneratePassword();
      w.Display();
    }
  }
}

// Writes a word list into the working directory.
void MakeWordList(const std::vector<std::string>& words) {
  // Each ASSERT here ends only this helper, so the calling test carries on after a failure.
  const FileDeclaration& file = WordsFile();
  Create(file);
  ASSERT_EQ(ErrorCode(), 0);
  Open(file, kOpenReadWriteDenyNone);
  ASSERT_EQ(ErrorCode(), 0);
  for (const std::string& word : words) {
    // Each word starts from a cleared buffer before field 1 is set and the record is added.
    ClearRecord(Instance(file));
    SetStringField(Instance(file), 1, word);
    Add(file);
    ASSERT_EQ(ErrorCode(), 0) << word;
  }
  Close(file);
}

class GeneratePasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The word list is given by bare name, so it resolves against the working directory that SetUp
    // switches to, which is where MakeWordList writes it.
    SetWordListPath(kWordListName);  // the working directory's
    std::string pattern = (std::filesystem::temp_directory_path() / "kvgenerateXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // A fixed seed makes the draws the same on every run, so expectations such as all three sizes
    // 6, 7 and 8 turning up in 12 rounds are repeatable.
    SeedRandom(2026);
  }
  void TearDown() override {
    // TearDown clears the word list path and returns to the old directory before removing the
    // temporary one.
    SetWordListPath("");
    ASSERT_EQ(chdir(old_cwd_), 0);
    std::filesystem::remove_all(dir_);
  }
  // Starts the form and opens the generator from it; the generator's window id.
  int OpenGenerator() {
    // The form is started only once, and later calls click its button again, so values typed in
    // one round are still there in the next.
    if (form_ == 0) {
      d.Start(PasswordForm);
      EXPECT_TRUE(d.WaitIdle());
      form_ = d.Find("PASSWORDFORM$WINDOW");
    }
    EXPECT_TRUE(d.Click(form_, kGenerate));
    EXPECT_TRUE(d.WaitIdle());
    // This is 0 when the generator window did not open.
    return d.Find("GENERATEPASSWORD$WINDOW");
  }
  // The @s30 entry is blank-padded, so trailing blanks are trimmed.
  std::string Password() { return TrimRight(d.Value(form_, kPassword)); }
  void ExpectBothFieldsAndTheClipboardHold(const std::string& password) {
    EXPECT_EQ(Password(), password);
    // The two untrimmed values are compared, so both fields must match byte for byte, padding
    // included.
    EXPECT_EQ(d.Value(form_, kConfirm), d.Value(form_, kPassword));
    EXPECT_EQ(d.Clipboard(), password);
    EXPECT_EQ(d.backend().ClipboardFormat(kClipboardHintFormat), "secret");
  }
  void End() {
    ASSERT_TRUE(d.CloseBox(form_));
    ASSERT_TRUE(d.WaitEnd());
  }
  // Gathers the first line of every message the driver recorded, checking along the way that each
  // was a "Warning" with no icon and only an Ok button.
  std::vector<std::string> MessagesShown() {
    std::vector<std::string> texts;
    for (const Request& r : d.Shown()) {
      if (r.kind != RequestKind::kMessage) continue;
      EXPECT_EQ(r.caption, "Warning");
      EXPECT_EQ(r.icon, ICON::None);
      EXPECT_EQ(r.buttons, BUTTON::Ok);
      texts.push_back(r.lines.empty() ? "" : r.lines[0]);
    }
    return texts;
  }
  Driver d;
  int form_ = 0;
  std::string dir_;
  char old_cwd_[4096];
};

TEST_F(GeneratePasswordTest, OpensWithItsDefaultsAndFastGenerateIgnoresTheSettings) {
  std::set<size_t> sizes;
  for (int round = 0; round < 12; ++round) {
    int g = OpenGenerator();
    ASSERT_NE(g, 0);
    WindowSnapshot s = *d.Window(g);
    EXPECT_EQ(s.caption, "Generate Password");
    EXPECT_EQ(s.Control(Ok)->text, "&Ok");
    EXPECT_EQ(s.Control(FastGenerate)->text, "Fast &Generate");
    EXPECT_EQ(s.Control(Cancel)->text, "Cancel");
    int size = std::stoi(d.Value(g, Size));
    EXPECT_TRUE(size >= 6 && size <= 8) << size;
    EXPECT_EQ(d.Value(g, Type), "3");  // Alphanumeric

    // Radio 1 is Word; Fast Generate must ignore it and the size 21 and still make an alphanumeric
    // password of 6 to 8 characters.
    ASSERT_TRUE(d.ChooseRadio(g, Type, 1));  // Word, 21 letters: ignored
    ASSERT_TRUE(d.Type(g, Size, "21"));
    ASSERT_TRUE(d.Click(g, FastGenerate));
    ASSERT_TRUE(d.WaitIdle());
    EXPECT_EQ(d.Find("GENERATEPASSWORD$WINDOW"), 0);
    std::string password = Password();
    EXPECT_TRUE(password.size() >= 6 && password.size() <= 8) << password;
    EXPECT_EQ(password.find_first_not_of(kAlphanumeric), std::string::npos) << password;
    ExpectBothFieldsAndTheClipboardHold(password);
    sizes.insert(password.size());
  }
  EXPECT_EQ(sizes, (std::set<size_t>{6, 7, 8}));
  EXPECT_TRUE(MessagesShown().empty());
  End();
  // Only the window's position is kept, under the procedure's name.
  std::ifstream ini(PlacementFilePath());
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_NE(text.str().find("[GeneratePassword]"), std::string::npos) << text.str();
}

TEST_F(GeneratePasswordTest, CancelAndTheCloseBoxChangeNothing) {
  d.SetClipboard("theirs");
  // In the close-box round nothing is typed, yet "kept" and "kept too" are still expected, because
  // the form and its values persist from the Cancel round.
  for (bool close_box : {false, true}) {
    int g = OpenGenerator();
    ASSERT_NE(g, 0);
    if (close_box) {
      ASSERT_TRUE(d.CloseBox(g));
    } else {
      ASSERT_TRUE(d.Type(form_, kPassword, "kept"));
      ASSERT_TRUE(d.Type(form_, kConfirm, "kept too"));
      ASSERT_TRUE(d.Click(g, Cancel));
    }
    ASSERT_TRUE(d.WaitIdle());
    EXPECT_EQ(d.Find("GENERATEPASSWORD$WINDOW"), 0);
    EXPECT_EQ(Password(), "kept");
    EXPECT_EQ(TrimRight(d.Value(form_, kConfirm)), "kept too");
    EXPECT_EQ(d.Clipboard(), "theirs");
    // An empty hint format means the clipboard was not written at all.
    EXPECT_EQ(d.backend().ClipboardFormat(kClipboardHintFormat), "");
  }
  End();
}

TEST_F(GeneratePasswordTest, OkWithoutATypeSelectsTheTypeAndTheChosenTypeAndSizeAreMade) {
  int g = OpenGenerator();
  // Radio 0 selects no type, so Ok must leave the window open and move the focus to the Type
  // field.
  ASSERT_TRUE(d.ChooseRadio(g, Type, 0));
  ASSERT_TRUE(d.Click(g, Ok));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_EQ(d.Find("GENERATEPASSWORD$WINDOW"), g);
  EXPECT_EQ(d.Window(g)->focus, Type);

  ASSERT_TRUE(d.ChooseRadio(g, Type, 2));  // Alphabet Only
  // A size of 30 fills the whole @s30 entry, and the test expects exactly 30 characters.
  ASSERT_TRUE(d.Type(g, Size, "30"));
  ASSERT_TRUE(d.Click(g, Ok));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Find("GENERATEPASSWORD$WINDOW"), 0);
  std::string password = Password();
  EXPECT_EQ(password.size(), 30u);
  EXPECT_EQ(password.find_first_not_of(kAlphabetOnly), std::string::npos) << password;
  ExpectBothFieldsAndTheClipboardHold(password);
  End();
}

TEST_F(GeneratePasswordTest, TheWordDrawFindsAnExistingSizeAndWarnsAboutAMissingOne) {
  // "elephant" is the only 8-letter word, so the draw for size 8 has only one possible answer.
  const std::vector<std::string> words = {"cat", "horse", "giraffe", "elephant", "zebra"};
  MakeWordList(words);
  int g = OpenGenerator();
  ASSERT_TRUE(d.ChooseRadio(g, Type, 1));
  ASSERT_TRUE(d.Type(g, Size, "8"));
  ASSERT_TRUE(d.Click(g, Ok));
  ASSERT_TRUE(d.WaitIdle());
  ExpectBothFieldsAndTheClipboardHold("elephant");
  EXPECT_TRUE(MessagesShown().empty());

  // The Ok reply is scripted before the warning appears, so the modal message is answered and the
  // test does not hang.
  d.ScriptMessage(BUTTON::Ok);
  g = OpenGenerator();
  ASSERT_TRUE(d.ChooseRadio(g, Type, 1));
  ASSERT_TRUE(d.Type(g, Size, "21"));
  ASSERT_TRUE(d.Click(g, Ok));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(MessagesShown(), std::vector<std::string>{kSizeWarning});
  std::string password = Password();
  EXPECT_NE(std::find(words.begin(), words.end(), password), words.end()) << password;
  ExpectBothFieldsAndTheClipboardHold(password);
  End();
}

// A file system on which the word list is read-only, as an installed one is for a person
// who does not own it (root, who may run the tests, could write it anyway).
class ReadOnlyWordList : public PassToRealOs {
 public:
  // For its lifetime this object is the OS layer: it refuses with EACCES any non-read open of a
  // file whose lower-cased base name equals kWordListName, and passes every other open through.
  ReadOnlyWordList() { SetOs(this); }
  ~ReadOnlyWordList() override { SetOs(nullptr); }
  int Open(const std::string& path, OsOpen how, std::unique_ptr<OsFile>* file) override {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (how != OsOpen::kRead && Lower(name) == kWordListName) return EACCES;
    return PassToRealOs::Open(path, how, file);
  }
};

TEST_F(GeneratePasswordTest, AWordListThatMayOnlyBeReadIsUsed) {
  MakeWordList({"horse"});
  // It is installed only after MakeWordList, which needs to write the file.
  ReadOnlyWordList read_only;
  int g = OpenGenerator();
  ASSERT_NE(g, 0);
  ASSERT_TRUE(d.ChooseRadio(g, Type, 1));
  ASSERT_TRUE(d.Type(g, Size, "5"));
  ASSERT_TRUE(d.Click(g, Ok));
  ASSERT_TRUE(d.WaitIdle());
  ExpectBothFieldsAndTheClipboardHold("horse");
  EXPECT_TRUE(MessagesShown().empty());
  End();
}

// With no word to draw (the list is missing, so the open-check makes an empty one), the
// generator says so and changes neither field nor the clipboard.
TEST_F(GeneratePasswordTest, AnEmptyWordListChangesNothingAndSaysSo) {
  // No word list is made here, so the generator starts from a missing file.
  d.SetClipboard("theirs");
  d.ScriptMessage(BUTTON::Ok);
  int g = OpenGenerator();
  ASSERT_NE(g, 0);
  ASSERT_TRUE(d.Type(form_, kPassword, "kept"));
  ASSERT_TRUE(d.ChooseRadio(g, Type, 1));
  ASSERT_TRUE(d.Type(g, Size, "5"));
  ASSERT_TRUE(d.Click(g, Ok));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(MessagesShown(), std::vector<std::string>{kNoWords});
  EXPECT_EQ(d.Find("GENERATEPASSWORD$WINDOW"), 0);
  EXPECT_EQ(Password(), "kept");
  // Confirm was never typed into, and it must stay empty.
  EXPECT_EQ(TrimRight(d.Value(form_, kConfirm)), "");
  EXPECT_EQ(d.Clipboard(), "theirs");
  // The file now exists because the open-check created an empty list.
  EXPECT_TRUE(std::filesystem::exists(kWordListName));
  End();
}

// Over 100,000 characters of each type, every character of the type's alphabet turns up
// and nothing else does.
TEST_F(GeneratePasswordTest, EachTypeDrawsFromExactlyItsAlphabet) {
  struct TypeCase {
    const char* type;
    std::string alphabet;
  };
  // "anything else" is a type name the generator does not know; it is expected to fall back to the
  // All Characters alphabet.
  const TypeCase cases[] = {{"Alphabet Only", kAlphabetOnly},
                            {"Alphanumeric", kAlphanumeric},
                            {"All Characters", kAllCharacters},
                            {"anything else", kAllCharacters}};
  std::map<std::string, std::set<char>> drawn;
  d.Start([&] {
    for (const TypeCase& c : cases) {
      // Stepping by 30 gives 3334 passwords of 30 characters, about 100,020 characters for each
      // type.
      for (int n = 0; n < 100000; n += 30) {
        MakePassword(30, c.type, WordsFile());
        for (char ch : FieldBytes(Instance(Passwords), passwords_field::kPassword))
          drawn[c.type].insert(ch);
      }
    }
  });
  ASSERT_TRUE(d.WaitEnd());
  for (const TypeCase& c : cases) {
    EXPECT_EQ(drawn[c.type], std::set<char>(c.alphabet.begin(), c.alphabet.end())) << c.type;
  }
  // This confirms that none of these characters is in kAllCharacters, so the exact set match above
  // also shows they are never drawn.
  EXPECT_EQ(std::string(kAllCharacters).find_first_of(")+=_-"), std::string::npos);
}

// The list the build ships: lower-case words of 3 to 20 letters, each length from 3 to 15
// common enough that the draw's 250 attempts find it.
TEST_F(GeneratePasswordTest, TheShippedWordListFindsEveryLengthFrom3To15) {
  // An empty path selects the shipped list, and the next check confirms the file name resolves to
  // it.
  SetWordListPath("");
  const FileDeclaration& file = WordsFile();
  EXPECT_EQ(std::string(file.name), ShippedDataPath(kWordListName));
  Open(file, kOpenReadWriteDenyNone);
  ASSERT_EQ(ErrorCode(), 0);
  const uint32_t count = Records(file);
  EXPECT_GE(count, 20000u);
  std::map<size_t, uint32_t> lengths;
  // Record numbers start at 1.
  for (uint32_t n = 1; n <= count; ++n) {
    Get(file, n);
    ASSERT_EQ(ErrorCode(), 0) << n;
    std::string word = TrimRight(FieldBytes(Instance(file), 1));
    ASSERT_TRUE(word.size() >= 3 && word.size() <= 20) << word;
    ASSERT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << word;
    ++lengths[word.size()];
  }
  Close(file);
  for (size_t length = 3; length <= 15; ++length)
    EXPECT_GE(lengths[length] * 50, count) << "length " << length << ": under 2%";

  std::map<int32_t, std::string> made;
  d.Start([&] {
    ProcedureScope proc("WordDraw");
    if (!proc.UseFile(file)) return;
    for (int32_t size = 3; size <= 15; ++size) {
      MakePassword(size, "Word", file);
      made[size] = TrimRight(FieldBytes(Instance(Passwords), passwords_field::kPassword));
    }
  });
  ASSERT_TRUE(d.WaitEnd());
  // No message at all means no size warning came up for any length from 3 to 15.
  EXPECT_TRUE(d.Shown().empty());
  for (int32_t size = 3; size <= 15; ++size)
    EXPECT_EQ(made[size].size(), static_cast<size_t>(size)) << made[size];
}

}  // namespace
}  // namespace kv
