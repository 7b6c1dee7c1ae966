// The password generator.
#include "app/generate_password.h"

#include "app/file_use.h"
#include "app/procedure.h"
#include "app/windows/generate_password.h"
#include "app/word_list.h"
#include "runtime/errors.h"
#include "runtime/random.h"
#include "runtime/string_compare.h"
#include "runtime/text_trim.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "ui/window.h"

namespace kv {
namespace {

constexpr size_t kPasswordTypeWidth = 20;
constexpr char kWordType[] = "Word";
constexpr char kDefaultType[] = "Alphanumeric";

// ORDER: the digits run 1 to 9, then 0; the last alphabet ends with '('.
constexpr std::string_view kAllCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!@#$%&*(";
constexpr std::string_view kAlphanumeric = kAllCharacters.substr(0, 62);
constexpr std::string_view kAlphabetOnly = kAllCharacters.substr(0, 26);

// Draws words of `words` until one has `size` letters (kWordAttempts at most). False when no record
// could be read; otherwise `word` is the last word drawn and `found` says whether it has
// the size. A fetch that fails leaves the record buffer as it was and counts as a miss.
bool DrawWord(const FileDeclaration& words, int32_t size, std::string* word, bool* found) {
  const uint32_t count = Records(words);
  bool fetched = false;
  *found = false;
  for (int attempt = 1; attempt <= kWordAttempts && !*found; ++attempt) {
    Get(words, static_cast<uint32_t>(Random(1, static_cast<int32_t>(count))));
    if (ErrorCode() != 0) continue;
    fetched = true;
    *word = TrimRight(FieldBytes(Instance(words), 1));
    *found = static_cast<int32_t>(word->size()) == size;
  }
  Clear();
  return fetched;
}

}  // namespace

std::string_view PasswordAlphabet(std::string_view type) {
  if (StringsEqual(type, "Alphabet Only")) return kAlphabetOnly;
  if (StringsEqual(type, kDefaultType)) return kAlphanumeric;
  return kAllCharacters;
}

void MakePassword(int32_t size, std::string_view type, const FileDeclaration& words) {
  std::string password;
  if (StringsEqual(type, kWordType)) {
    bool found = false;
    if (!DrawWord(words, size, &password, &found)) {
      Message("There are no words in the database - the password has not been changed.", "Warning",
              ICON::None, BUTTON::Ok);
      return;
    }
    if (!found) {
      Message("There are no words that size in the database - a random word has been picked.",
              "Warning", ICON::None, BUTTON::Ok);
    }
  } else {
    const std::string_view alphabet = PasswordAlphabet(type);
    for (int32_t i = 1; i <= size; ++i)
      password += alphabet[Random(1, static_cast<int32_t>(alphabet.size())) - 1];
  }
  FileInstance& record = Instance(Passwords);
  SetStringField(record, passwords_field::kPassword, password);
  SetStringField(record, passwords_field::kConfirmPassword,
                 FieldBytes(record, passwords_field::kPassword));
  SetClipboard(password);
}

void GeneratePassword() {
  using namespace GENERATEFIELD;
  ProcedureScope proc("GeneratePassword");
  int32_t size = Random(6, 8);
  std::string type = FixedWidth(kDefaultType, kPasswordTypeWidth);
  const FileDeclaration& words = WordsFile();
  // The word list is only read: an installed one may be read-only for the person.
  if (!proc.UseFile(Passwords) || !proc.UseFile(CountedFileUse(words, kOpenReadOnlyDenyNone)))
    return;
  if (!proc.Open(GeneratePasswordWindow())) return;
  Window& w = proc.window();
  w.Use(Size, UseRef::Long(&size));
  w.Use(Type, UseRef::String(&type, kPasswordTypeWidth));

  while (w.Accept()) {
    if (proc.WindowEvent({}, Size)) continue;
    switch (Event()) {
      case EVENT::Accepted:
        switch (Field()) {
          case Ok:
            if (size == 0) {
              w.Select(Size);
            } else if (TrimRight(type).empty()) {
              w.Select(Type);
            } else {
              MakePassword(size, type, words);
              PostEvent(EVENT::CloseWindow);
            }
            break;
          case FastGenerate:
            size = Random(6, 8);
            type = FixedWidth(kDefaultType, kPasswordTypeWidth);
            MakePassword(size, type, words);
            PostEvent(EVENT::CloseWindow);
            break;
          case Cancel:
            PostEvent(EVENT::CloseWindow);
            break;
        }
        break;
    }
  }
}

}  // namespace kv
