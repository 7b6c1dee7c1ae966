// The password question.
#include "app/confirm_password.h"

#include <string>
#include <utility>

#include "app/form.h"
#include "app/procedure.h"
#include "app/windows/confirm_password.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "ui/window.h"

namespace kv {

// The longer text becomes `a`. The shorter must match a's start exactly, and the rest of `a` must
// be blanks only. So "abc  " equals "abc", "abcd" does not, and "abc" differs from "ABC".
bool SamePassword(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.substr(0, b.size()) != b) return false;
  return a.find_first_not_of(' ', b.size()) == std::string_view::npos;
}

bool PasswordNotRequired(std::string_view password) {
  return SamePassword(password, kPasswordNotRequired);
}

void ConfirmPassword() {
  using namespace CONFIRMPASSWORD;
  ProcedureScope proc("ConfirmPassword");
  FileInstance& user = Instance(Users);
  // No window opens for such a user; the answer is Completed at once.
  if (PasswordNotRequired(FieldBytes(user, users_field::kPassword))) {
    proc.response = RESPONSE::Completed;
    return;
  }
  // The confirm field is blanked so the entry starts empty.
  SetStringField(user, users_field::kConfirmPassword, "");
  if (!proc.Open(ConfirmPasswordWindow())) return;
  Window& w = proc.window();
  // The entry is bound to U_:ConfirmPassword in the buffer, so the typed text lands there and is
  // compared on OK.
  w.Use(Password, FieldRef(Users, users_field::kConfirmPassword));
  while (w.Accept()) {
    if (proc.WindowEvent({}, Password)) continue;
    switch (Event()) {
      case EVENT::Accepted:
        if (Field() == Ok) {
          if (SamePassword(FieldBytes(user, users_field::kPassword),
                           FieldBytes(user, users_field::kConfirmPassword))) {
            proc.CloseWith(RESPONSE::Completed);
            break;
          }
          // After a wrong entry the confirm field gets U_:Password back and the answer is
          // Cancelled, so a single wrong entry ends the question.
          const std::string password(FieldBytes(user, users_field::kPassword));
          SetStringField(user, users_field::kConfirmPassword, password);
          Message("Invalid password", "Access Denied", ICON::Exclamation, BUTTON::Ok);
          proc.CloseWith(RESPONSE::Cancelled);
        } else if (Field() == Cancel) {
          proc.CloseWith(RESPONSE::Cancelled);
        }
        break;
    }
  }
}

}  // namespace kv
