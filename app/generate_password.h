// GeneratePassword: the small modal window that the password form opens to make a new
// password, either a random word from the word list (app/word_list.h) or random
// characters from one of three alphabets. The new password goes into both password
// fields of the Passwords record buffer (P_:Password, P_:ConfirmPassword) and onto the
// clipboard. Size and type start from their defaults each time (6 to 8 characters,
// "Alphanumeric"); only the window's position is kept, under "GeneratePassword".
//
// All randomness comes from the runtime's one random source (runtime/random.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/declarations.h"

namespace kv {

void GeneratePassword();

// The characters a password of `type` is drawn from: "Alphabet Only" the 26 lower-case
// letters, "Alphanumeric" those, the upper-case letters and the digits 1 to 9 and 0,
// any other type those and !@#$%&*( (70 characters).
std::string_view PasswordAlphabet(std::string_view type);

// The word draw tries this many random records of the word list.
constexpr int kWordAttempts = 250;

// Makes a password of `size` characters of `type` ("Word", "Alphabet Only", ...) and puts
// it into both password fields and onto the clipboard; words come from the open word list
// `words` (app/word_list.h). A word of the size that the draw
// does not find ends with a warning, and the word of the last attempt is the password;
// when no word can be read at all, a message says so and nothing changes.
void MakePassword(int32_t size, std::string_view type, const FileDeclaration& words);

}  // namespace kv
