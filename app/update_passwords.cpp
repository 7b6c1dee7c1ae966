// The password record form.
#include "app/update_passwords.h"

#include <algorithm>
#include <array>

#include "app/clipboard.h"
#include "app/confirm_password.h"
#include "app/form.h"
#include "app/generate_password.h"
#include "app/integrity.h"
#include "app/procedure.h"
#include "app/windows/update_passwords.h"
#include "runtime/dates.h"
#include "runtime/picture.h"
#include "runtime/text_trim.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "ui/window.h"

namespace kv {
namespace {

using namespace UPDATEPASSWORDS;

// The fields a person edits and, for the entries among them, where Tab goes instead of
// the paste button after them (the next field, past its prompt).
struct EditedField {
  int field;
  int tab_to;  // 0: Tab is not redirected
};
constexpr std::array<EditedField, 6> kEditedFields = {{{Service, Url},
                                                       {Url, Name},
                                                       {Name, Password},
                                                       {Password, Generate},
                                                       {Notes, MoreNotes},
                                                       {MoreNotes, Clip}}};

const EditedField* EditedFieldOf(int field) {
  auto it = std::find_if(kEditedFields.begin(), kEditedFields.end(),
                         [field](const EditedField& e) { return e.field == field; });
  return it == kEditedFields.end() ? nullptr : &*it;
}

std::string Clipped(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : TrimRight(text.substr(first));
}

// The record's fields as the form's controls use them (the memos at their full size).
struct FormFields {
  UseRef Of(int field) const {
    FileInstance& p = Instance(Passwords);
    switch (field) {
      case Service:
        return FieldRef(Passwords, passwords_field::kService);
      case Url:
        return FieldRef(Passwords, passwords_field::kUrl);
      case Name:
        return FieldRef(Passwords, passwords_field::kName);
      case Password:
        return FieldRef(Passwords, passwords_field::kPassword);
      case Confirm:
        return FieldRef(Passwords, passwords_field::kConfirmPassword);
      case Notes:
        return UseRef::String(&p.memos[0], Passwords.memos[0].max_size);
      case MoreNotes:
        return UseRef::String(&p.memos[1], Passwords.memos[1].max_size);
      case Clip:
        return UseRef::String(&ClipContents, kClipContentsWidth);
    }
    return {};
  }
};

void Prime() {
  FileInstance& p = Instance(Passwords);
  SetStringField(p, passwords_field::kUser, FieldBytes(Instance(Users), users_field::kName));
  SetMemo(p, 2, AddedNote());
}

bool PasswordsMatch() {
  const FileInstance& p = Instance(Passwords);
  return SamePassword(FieldBytes(p, passwords_field::kPassword),
                      FieldBytes(p, passwords_field::kConfirmPassword));
}

}  // namespace

std::string AddedNote() {
  return "Added " + Clipped(FormatFunction(Today(), "@d4")) + "  " +
         Clipped(FormatFunction(Clock(), "@t3"));
}

void UpdatePasswords() {
  ProcedureScope proc("UpdatePasswords");
  const int32_t request = proc.request;
  if (request != REQUEST::Insert && request != REQUEST::Change && request != REQUEST::Delete)
    return;
  if (!proc.UseFile(Passwords)) return;

  if (request == REQUEST::Delete) {
    if (DeleteFormRecord(Passwords)) proc.response = RESPONSE::Completed;
    return;
  }
  if (request == REQUEST::Insert) Prime();
  const RecordAsRead as_read = TakeRecordAsRead(Passwords);
  const std::vector<KeyCaption> key_captions = {{&Passwords.keys[0], "Service"},
                                                {&Passwords.keys[1], "Name"}};

  if (!proc.Open(UpdatePasswordsWindow())) return;
  Window& w = proc.window();
  ClipContents = FixedWidth(ClipboardText(), kClipContentsWidth);
  w.SetText(
      0, request == REQUEST::Insert ? "Add Password Information" : "Change Password Information");
  const FormFields fields;
  for (const EditedField& e : kEditedFields)
    w.Use(e.field, fields.Of(e.field));
  w.Use(Confirm, fields.Of(Confirm));
  w.Use(Clip, fields.Of(Clip));

  while (w.Accept()) {
    if (Event() != EVENT::Timer) FollowClipboard(w, Clip);
    if (proc.WindowEvent({}, Service)) continue;
    switch (Event()) {
      case EVENT::Accepted: {
        const int field = Field();
        if (const EditedField* e = EditedFieldOf(field)) {
          if (KeyCode() == KEY::Tab) w.Select(e->tab_to);
        } else if (const EditedField* pasted = EditedFieldOf(field - 1)) {
          (void)fields.Of(pasted->field).Set(ClipboardText());
          w.Display(pasted->field);
        } else if (const EditedField* copied = EditedFieldOf(field - 2)) {
          SetClipboard(fields.Of(copied->field).Get());
        } else if (field == Generate) {
          // Only the two fields the generator writes are shown again: a note being typed
          // is taken back only when it is accepted, and showing it again from the record
          // would throw the typing away.
          (void)CallProcedure(GeneratePassword);
          w.Display(Password);
          w.Display(Confirm);
        } else if (field == Clip) {
          AcceptClipContents();
        } else if (field == Ok) {
          if (!PasswordsMatch()) {
            Message("Passwords do not match.", "Cannot Save Changes", ICON::Exclamation,
                    BUTTON::Ok);
            w.Select(Ok);
          } else {
            w.Select();  // every field is validated, then EVENT:Completed
          }
        } else if (field == Cancel) {
          proc.CloseWith(RESPONSE::Cancelled);
        }
        break;
      }
      case EVENT::Drop:
        // The text dragged here (the whole contents of the field it came from, or text
        // from another program) replaces this field's contents. A drag out of a field
        // needs nothing of the form: the runtime carries the field's contents.
        if (EditedFieldOf(Field()) || Field() == Confirm) w.Change(Field(), DropText());
        break;
      case EVENT::Completed:
        FinishFormSave(proc, SaveFormRecord(Passwords, request, as_read, key_captions), Service);
        break;
    }
  }
}

}  // namespace kv
