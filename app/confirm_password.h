// ConfirmPassword: asks for the password of the user in the calling thread's `Users`
// buffer ("Security Check"), and the password rules every user procedure follows.
//
// A user whose password is "Not Required" is never asked: the answer is 1 at once and
// no window opens. Otherwise U_:ConfirmPassword is blanked and shown in the one entry;
// OK answers 1 when it equals U_:Password, else says "Invalid password" (caption "Access
// Denied"), puts U_:Password back into U_:ConfirmPassword and answers 2. One wrong entry
// ends the question. Cancel answers 2.
#pragma once

#include <string_view>

namespace kv {

// The password text of a user without a password.
constexpr std::string_view kPasswordNotRequired = "Not Required";

// Password texts compare byte for byte after the shorter is filled up with blanks:
// trailing blanks do not count, letter case does.
bool SamePassword(std::string_view a, std::string_view b);
// True when `password` is "Not Required" (trailing blanks ignored).
bool PasswordNotRequired(std::string_view password);

// Answers (CallResponse) 1 when the password was given, 2 when it was wrong or the
// question was cancelled.
void ConfirmPassword();

}  // namespace kv
