// The full display of one password record.
#include "app/display_all.h"

#include "app/form.h"
#include "app/procedure.h"
#include "app/windows/display_all.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "ui/window.h"

namespace kv {

void DisplayAll() {
  using namespace DISPLAYALL;
  ProcedureScope proc("DisplayAll");
  // The procedure ends without a window when the Passwords file cannot be taken into use.
  if (!proc.UseFile(Passwords)) return;
  if (!proc.Open(DisplayAllWindow())) return;
  Window& w = proc.window();
  FileInstance& p = Instance(Passwords);
  w.Use(User, FieldRef(Passwords, passwords_field::kUser));
  w.Use(Service, FieldRef(Passwords, passwords_field::kService));
  w.Use(Url, FieldRef(Passwords, passwords_field::kUrl));
  w.Use(Name, FieldRef(Passwords, passwords_field::kName));
  w.Use(Password, FieldRef(Passwords, passwords_field::kPassword));
  // The notes are memos, not record fields, so they are bound to the buffer's memo strings and
  // limited to each memo's declared maximum size.
  w.Use(Notes, UseRef::String(&p.memos[0], Passwords.memos[0].max_size));
  w.Use(MoreNotes, UseRef::String(&p.memos[1], Passwords.memos[1].max_size));
  while (w.Accept()) {
    if (proc.WindowEvent({}, Ok)) continue;
    // Ok is the only control that closes the display. It answers Cancelled because nothing was
    // written.
    if (Event() == EVENT::Accepted && Field() == Ok) proc.CloseWith(RESPONSE::Cancelled);
  }
}

}  // namespace kv
