// Use variables and the built-in picture functions.
//
// Built-in pictures: "@sN" (or "@SN") shows the first N bytes without trailing blanks
// and takes back at most N bytes; "@n..."/"@N..." shows a number in plain decimal and
// takes back only a number; any other picture (or none) passes the text unchanged.
#include "ui/use_variable.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv {

using ui::NumberText;
using ui::ParseNumber;
using ui::TrimRight;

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

std::string ui::TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0'))
    --n;
  return std::string(text.substr(0, n));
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

// The width of a string picture "@sN", or -1 when the picture is not one.
int StringPictureWidth(std::string_view picture) {
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 's' && picture[1] != 'S'))
    return -1;
  int n = 0;
  for (size_t i = 2; i < picture.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(picture[i]))) return -1;
    n = n * 10 + (picture[i] - '0');
  }
  return n;
}

bool NumericPicture(std::string_view picture) {
  return picture.size() >= 2 && picture[0] == '@' && (picture[1] == 'n' || picture[1] == 'N');
}

std::string BuiltinFormat(std::string_view raw, std::string_view picture) {
  int width = StringPictureWidth(picture);
  if (width >= 0) return TrimRight(raw.substr(0, static_cast<size_t>(width)));
  if (NumericPicture(picture)) {
    std::optional<double> v = ParseNumber(raw);
    return v ? NumberText(*v) : TrimRight(raw);
  }
  return TrimRight(raw);
}

std::optional<std::string> BuiltinDeformat(std::string_view text, std::string_view picture) {
  int width = StringPictureWidth(picture);
  if (width >= 0) return std::string(text.substr(0, static_cast<size_t>(width)));
  if (NumericPicture(picture)) {
    std::optional<double> v = ParseNumber(text);
    if (!v) return std::nullopt;
    return NumberText(*v);
  }
  return std::string(text);
}

std::atomic<PictureFormatFn> g_format{&BuiltinFormat};
std::atomic<PictureDeformatFn> g_deformat{&BuiltinDeformat};

}  // namespace

void SetPictureFunctions(PictureFormatFn format, PictureDeformatFn deformat) {
  g_format = format ? format : &BuiltinFormat;
  g_deformat = deformat ? deformat : &BuiltinDeformat;
}

std::string FormatPicture(std::string_view raw, std::string_view picture) {
  return g_format.load()(raw, picture);
}

std::optional<std::string> DeformatPicture(std::string_view text, std::string_view picture) {
  return g_deformat.load()(text, picture);
}

}  // namespace kv
