// The about and tips window; see tips.h.
#include "app/tips.h"

#include <filesystem>
#include <string>

#include "app/file_use.h"
#include "app/procedure.h"
#include "app/record_fields.h"
#include "app/window_placement.h"
#include "app/windows/tips.h"
#include "runtime/errors.h"
#include "runtime/folders.h"
#include "runtime/picture.h"
#include "runtime/profile.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"
#include "ui/window.h"

namespace kv {
namespace {

constexpr std::string_view kSection = "TipOfDay";
constexpr int kTipIdField = 1;
constexpr size_t kTipWidth = 1000;

std::string IniPath() {
  return ConfigFilePath(kPlacementFileName);
}

class TipReader {
 public:
  TipReader(Window& w) : w_(w) {}

  // The first tip: from FirstTip when it is above 1, else from the first; a tip past the
  // last one wraps to the first.
  void First() {
    int32_t first = GetProfileInt(IniPath(), kSection, "FirstTip", 1);
    const KeyDeclaration& key = TipOfTheDay.keys[0];
    if (first > 1) {
      SetFieldNumber(TipOfTheDay, kTipIdField, first);
      SetFromRecord(TipOfTheDay, key);
      at_start_ = false;
    } else {
      Set(TipOfTheDay, key);
      at_start_ = true;
    }
    Next(TipOfTheDay);
    if (ErrorCode() != 0) {
      Set(TipOfTheDay, key);
      at_start_ = true;
      Next(TipOfTheDay);
      at_end_ = ErrorCode() != 0;
    }
    RememberNext();
    ShowButtons();
  }

  // "&Next": the following tip, the first after the last.
  void Forward() {
    Next(TipOfTheDay);
    if (ErrorCode() == kErrorNotAvailable) {
      Set(TipOfTheDay, TipOfTheDay.keys[0]);
      Next(TipOfTheDay);
    }
    if (ErrorCode() != 0) {
      at_start_ = true;
    } else {
      at_start_ = false;
      RememberNext();
    }
    ShowButtons();
  }

  // "&Previous": the tip before, the last before the first.
  void Back() {
    Previous(TipOfTheDay);
    if (ErrorCode() == kErrorNotAvailable) {
      Set(TipOfTheDay, TipOfTheDay.keys[0]);
      Previous(TipOfTheDay);
    }
    if (ErrorCode() != 0) {
      at_start_ = true;
    } else {
      at_end_ = false;
      RememberNext();
    }
    ShowButtons();
  }

 private:
  // FirstTip = the shown tip's number + 1, left-justified.
  void RememberNext() {
    std::string next = FormatFunction(FieldNumber(TipOfTheDay, kTipIdField) + 1, "@N_10");
    next.erase(0, next.find_first_not_of(' '));
    (void)PutProfileString(IniPath(), kSection, "FirstTip", next);
    Clear();
  }

  void ShowButtons() {
    w_.Enable(ABOUTFIELD::Previous, !at_start_);
    w_.Enable(ABOUTFIELD::Next, !at_end_);
    w_.Display();
  }

  Window& w_;
  bool at_start_ = false, at_end_ = false;
};

}  // namespace

void EnsureTipsFile() {
  std::string shipped = ShippedDataPath(std::string(TipOfTheDay.name) + ".QDB");
  std::error_code error;
  if (!std::filesystem::exists(shipped, error)) return;
  // Open on this thread (the about window's, under its tips list): it is there.
  if (FileUseCount(TipOfTheDay) > 0) return;
  // A tips file of any letter case in the working directory is the person's.
  Open(TipOfTheDay, kOpenReadOnlyDenyNone);
  const int open = ErrorCode();
  if (open == 0) Close(TipOfTheDay);
  Clear();
  if (open != kErrorFileNotFound) return;
  std::string own = std::string(TipOfTheDay.name) + ".QDB";
  if (std::filesystem::copy_file(shipped, own, error))
    std::filesystem::permissions(
        own, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
}

void AboutR() {
  using namespace ABOUTFIELD;
  if (GetProfileInt(IniPath(), kSection, "ShowTip", 1) == 0) return;
  ProcedureScope proc("AboutR");
  EnsureTipsFile();
  if (!proc.UseFile(TipOfTheDay)) return;
  if (!proc.Open(AboutWindow())) return;
  Window& w = proc.window();
  FileInstance& tips = Instance(TipOfTheDay);
  w.Use(Tip, UseRef::String(&tips.memos[0], kTipWidth));
  TipReader reader(w);
  reader.First();

  while (w.Accept()) {
    if (proc.WindowEvent({}, Ok)) continue;
    switch (Event()) {
      case EVENT::Accepted:
        switch (Field()) {
          case ABOUTFIELD::Next:
            reader.Forward();
            break;
          case ABOUTFIELD::Previous:
            reader.Back();
            break;
          case AddYourOwn:
            BrowseTips();
            w.Display();
            break;
          case Ok:
            PostEvent(EVENT::CloseWindow);
            break;
        }
        break;
    }
  }
  (void)PutProfileString(IniPath(), kSection, "ShowTip", "1");
}

}  // namespace kv
