// Use variables and the built-in picture functions.
//
// The default picture functions go through the runtime's picture engine.
#include "ui/use_variable.h"

#include "runtime/picture.h"
#include "runtime/text_trim.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv {

using ui::NumberText;
using ui::ParseNumber;

UseRef UseRef::Bytes(char* data, size_t width) {
  UseRef r;
  r.kind_ = Kind::kBytes;
  r.target_ = data;
  r.width_ = width;
  return r;
}

UseRef UseRef::String(std::string* text, size_t width) {
  text->resize(width, ' ');
  UseRef r;
  r.kind_ = Kind::kString;
  r.target_ = text;
  r.width_ = width;
  return r;
}

UseRef UseRef::Long(int32_t* value) {
  UseRef r;
  r.kind_ = Kind::kLong;
  r.target_ = value;
  return r;
}

UseRef UseRef::Real(double* value) {
  UseRef r;
  r.kind_ = Kind::kReal;
  r.target_ = value;
  return r;
}

std::string UseRef::Get() const {
  switch (kind_) {
    case Kind::kNone:
      return {};
    case Kind::kBytes:
      return std::string(static_cast<const char*>(target_), width_);
    case Kind::kString: {
      const std::string& s = *static_cast<const std::string*>(target_);
      std::string out = s.substr(0, width_);
      out.resize(width_, ' ');
      return out;
    }
    case Kind::kLong:
      return std::to_string(*static_cast<const int32_t*>(target_));
    case Kind::kReal:
      return NumberText(*static_cast<const double*>(target_));
  }
  return {};
}

bool UseRef::Set(std::string_view raw) const {
  switch (kind_) {
    case Kind::kNone:
      return false;
    case Kind::kBytes: {
      char* data = static_cast<char*>(target_);
      size_t n = std::min(raw.size(), width_);
      std::memcpy(data, raw.data(), n);
      std::memset(data + n, ' ', width_ - n);
      return true;
    }
    case Kind::kString: {
      std::string& s = *static_cast<std::string*>(target_);
      s.assign(raw.substr(0, width_));
      s.resize(width_, ' ');
      return true;
    }
    case Kind::kLong: {
      std::optional<double> v = ParseNumber(raw);
      if (!v || *v < INT32_MIN || *v > INT32_MAX) return false;
      *static_cast<int32_t*>(target_) = static_cast<int32_t>(std::trunc(*v));
      return true;
    }
    case Kind::kReal: {
      std::optional<double> v = ParseNumber(raw);
      if (!v) return false;
      *static_cast<double*>(target_) = *v;
      return true;
    }
  }
  return false;
}

std::optional<double> ui::ParseNumber(std::string_view text) {
  std::string s(text);
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return 0.0;  // a blank entry is zero
  size_t e = s.find_last_not_of(' ');
  s = s.substr(b, e - b + 1);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string ui::NumberText(double value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

namespace {

std::string TrimBoth(std::string_view text) {
  std::string s = TrimRight(text);
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

bool TextKind(PictureKind kind) {
  return kind == PictureKind::kString || kind == PictureKind::kKeyIn;
}

// Through the runtime's picture engine. A control shows the formatted text without the
// blanks that pad it to the picture's length (string pictures keep leading blanks, which
// belong to the value); no picture, or one that does not compile, shows the value as it is.
std::string EngineFormat(std::string_view raw, std::string_view picture) {
  std::optional<Picture> pic = picture.empty() ? std::nullopt : CompilePicture(picture);
  if (!pic) return TrimRight(raw);
  std::string shown = FormatValue(*pic, raw);
  return TextKind(pic->kind) ? TrimRight(shown) : TrimBoth(shown);
}

// Text kinds take the typed characters back (at most as many as a string picture shows);
// number kinds take only
// text that is a value of the picture.
std::optional<std::string> EngineDeformat(std::string_view text, std::string_view picture) {
  std::optional<Picture> pic = picture.empty() ? std::nullopt : CompilePicture(picture);
  if (!pic) return std::string(text);
  // An entry holds no more characters than its picture shows.
  if (pic->kind == PictureKind::kString) return std::string(text.substr(0, pic->length));
  if (TextKind(pic->kind)) return DeformatText(*pic, text);
  std::optional<double> v = DeformatNumber(*pic, text);
  if (!v) return std::nullopt;
  return NumberText(*v);
}

std::atomic<PictureFormatFn> g_format{&EngineFormat};
std::atomic<PictureDeformatFn> g_deformat{&EngineDeformat};

}  // namespace

void SetPictureFunctions(PictureFormatFn format, PictureDeformatFn deformat) {
  g_format = format ? format : &EngineFormat;
  g_deformat = deformat ? deformat : &EngineDeformat;
}

std::string FormatPicture(std::string_view raw, std::string_view picture) {
  return g_format.load()(raw, picture);
}

std::optional<std::string> DeformatPicture(std::string_view text, std::string_view picture) {
  return g_deformat.load()(text, picture);
}

}  // namespace kv
