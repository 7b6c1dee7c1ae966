// Use variables and the picture seam.
//
// A control shows a program variable (its use variable) and writes typed input back to
// it. UseRef is a small typed reference to such a variable: a fixed-width byte field (a
// record-buffer field or a STRING(n) global), a std::string kept at a fixed width, a
// LONG or a REAL. The runtime reads and writes it only on the thread that holds the
// token, so program memory is never touched from the display side.
//
// Values travel as "raw" text: a string variable's bytes as stored (blank-padded), a
// number in decimal. The picture seam turns raw text into what a control shows and back;
// by default that is the runtime's picture engine (runtime/picture.h); a test or a
// later layer can put other functions in its place with SetPictureFunctions().
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class UseRef {
 public:
  UseRef() = default;
  // `width` bytes at `data`, blank-padded (a record-buffer field, a STRING(n)).
  static UseRef Bytes(char* data, size_t width);
  // A std::string that always holds exactly `width` bytes, blank-padded.
  static UseRef String(std::string* text, size_t width);
  static UseRef Long(int32_t* value);
  static UseRef Real(double* value);

  bool bound() const { return kind_ != Kind::kNone; }
  bool numeric() const { return kind_ == Kind::kLong || kind_ == Kind::kReal; }
  size_t width() const { return width_; }

  std::string Get() const;
  // Stores `raw` (cut or blank-padded to a string's width). A number variable takes only
  // a number: anything else is refused (false) and the variable is left as it was.
  [[nodiscard]] bool Set(std::string_view raw) const;

  bool operator==(const UseRef& other) const {
    return kind_ == other.kind_ && target_ == other.target_;
  }

 private:
  enum class Kind { kNone, kBytes, kString, kLong, kReal };
  Kind kind_ = Kind::kNone;
  void* target_ = nullptr;
  size_t width_ = 0;
};

// raw -> display text for `picture`.
using PictureFormatFn = std::string (*)(std::string_view raw, std::string_view picture);
// display text -> raw, or nothing when the text does not fit the picture (the control's
// input is then rejected).
using PictureDeformatFn = std::optional<std::string> (*)(std::string_view text,
                                                         std::string_view picture);
// Installs picture functions (nullptr restores the runtime's picture engine).
void SetPictureFunctions(PictureFormatFn format, PictureDeformatFn deformat);
std::string FormatPicture(std::string_view raw, std::string_view picture);
std::optional<std::string> DeformatPicture(std::string_view text, std::string_view picture);

// Text helpers of the window runtime.
namespace ui {
// Parses a whole decimal number (leading/trailing blanks allowed; blank is 0).
std::optional<double> ParseNumber(std::string_view text);
std::string NumberText(double value);
}  // namespace ui

}  // namespace kv
