// The built-in functions. Each row of the table names a function, its opcode, how many
// arguments it needs and takes, and its result class; CallFunction evaluates a call by
// opcode. A missing required argument fails the parse (the table's minimum); optional
// arguments take the defaults written beside each case below.
#include "runtime/expr_functions.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <vector>

#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/picture.h"
#include "runtime/profile.h"
#include "runtime/random.h"
#include "runtime/string_compare.h"
#include "runtime/value_stack.h"

namespace kv {
namespace {

using expr::AsInteger;
using expr::AsReal;
using expr::AsString;
using expr::IntegerValue;
using expr::kMaxStringLength;
using expr::RealValue;
using expr::StringValue;
using expr::Value;

constexpr ValueClass kI = ValueClass::kInteger;
constexpr ValueClass kR = ValueClass::kReal;
constexpr ValueClass kS = ValueClass::kString;

// name, opcode, required arguments, most arguments, result class
const FunctionEntry kBuiltins[] = {
    {"ABS", Builtin::kAbs, 1, 1, kR},           {"ACOS", Builtin::kAcos, 1, 1, kR},
    {"AGE", Builtin::kAge, 1, 2, kS},           {"ALL", Builtin::kAll, 1, 2, kS},
    {"ASIN", Builtin::kAsin, 1, 1, kR},         {"ATAN", Builtin::kAtan, 1, 1, kR},
    {"BAND", Builtin::kBand, 2, 2, kI},         {"BOR", Builtin::kBor, 2, 2, kI},
    {"BSHIFT", Builtin::kBshift, 2, 2, kI},     {"BXOR", Builtin::kBxor, 2, 2, kI},
    {"CENTER", Builtin::kCenter, 1, 2, kS},     {"CHOOSE", Builtin::kChoose, 2, kMaxArguments, kS},
    {"CHR", Builtin::kChr, 1, 1, kS},           {"CLIP", Builtin::kClip, 1, 1, kS},
    {"CLOCK", Builtin::kClock, 0, 0, kI},       {"COS", Builtin::kCos, 1, 1, kR},
    {"DATE", Builtin::kDate, 3, 3, kI},         {"DAY", Builtin::kDay, 1, 1, kI},
    {"DEFORMAT", Builtin::kDeformat, 2, 2, kS}, {"FORMAT", Builtin::kFormat, 2, 2, kS},
    {"GETINI", Builtin::kGetIni, 2, 4, kS},     {"INLIST", Builtin::kInList, 2, kMaxArguments, kI},
    {"INRANGE", Builtin::kInRange, 3, 3, kI},   {"INSTRING", Builtin::kInString, 2, 4, kI},
    {"INT", Builtin::kInt, 1, 1, kI},           {"LEFT", Builtin::kLeft, 1, 2, kS},
    {"LEN", Builtin::kLen, 1, 1, kI},           {"LOG10", Builtin::kLog10, 1, 1, kR},
    {"LOGE", Builtin::kLogE, 1, 1, kR},         {"LOWER", Builtin::kLower, 1, 1, kS},
    {"MEMORY", Builtin::kMemory, 1, 1, kI},  // reserved: no rule, halts with 406
    {"MONTH", Builtin::kMonth, 1, 1, kI},       {"NUMERIC", Builtin::kNumeric, 1, 1, kI},
    {"RANDOM", Builtin::kRandom, 2, 2, kI},     {"RIGHT", Builtin::kRight, 1, 2, kS},
    {"ROUND", Builtin::kRound, 2, 2, kR},       {"SIN", Builtin::kSin, 1, 1, kR},
    {"SQRT", Builtin::kSqrt, 1, 1, kR},         {"SUB", Builtin::kSub, 2, 3, kS},
    {"TAN", Builtin::kTan, 1, 1, kR},           {"TODAY", Builtin::kToday, 0, 0, kI},
    {"UPPER", Builtin::kUpper, 1, 1, kS},       {"VAL", Builtin::kVal, 1, 1, kI},
    {"YEAR", Builtin::kYear, 1, 1, kI},
};

class Arguments {
 public:
  explicit Arguments(const ExprNode& call) : call_(call) {}
  bool Given(size_t i) const { return i < call_.operands.size() && call_.operands[i]; }
  size_t Count() const {  // arguments given (the parser fills slots from the first)
    size_t n = 0;
    while (Given(n))
      ++n;
    return n;
  }
  Value Get(size_t i) const { return expr::Evaluate(*call_.operands[i]); }
  std::string String(size_t i) const { return AsString(Get(i)); }
  double Real(size_t i) const { return AsReal(Get(i)); }
  int32_t Integer(size_t i) const { return AsInteger(Get(i)); }
  // A width or length argument, cut to 0..kMaxStringLength; `fallback` when not given.
  int32_t Width(size_t i, size_t fallback) const {
    int64_t width = Given(i) ? Integer(i) : static_cast<int64_t>(fallback);
    return static_cast<int32_t>(std::clamp<int64_t>(width, 0, kMaxStringLength));
  }

 private:
  const ExprNode& call_;
};

std::string Clip(std::string text) {
  size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string LeftJustify(const std::string& s, int32_t width) {
  size_t first = s.find_first_not_of(' ');
  std::string text = first == std::string::npos ? std::string() : s.substr(first);
  text.resize(width, ' ');
  return text;
}

std::string RightJustify(const std::string& s, int32_t width) {
  std::string text = Clip(s);
  if (text.size() >= static_cast<size_t>(width)) return text.substr(text.size() - width);
  return std::string(width - text.size(), ' ') + text;
}

std::string Center(const std::string& s, int32_t width) {
  size_t first = s.find_first_not_of(' ');
  std::string text = first == std::string::npos ? std::string() : Clip(s.substr(first));
  if (text.size() >= static_cast<size_t>(width)) return text.substr(0, width);
  size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

std::string Repeat(const std::string& s, int32_t length) {
  std::string text;
  if (s.empty()) return text;
  text.reserve(length);
  while (text.size() < static_cast<size_t>(length))
    text += s;
  text.resize(length);
  return text;
}

// SUB(s, start [, length]): characters start .. start + length - 1 that exist.
std::string Substring(const std::string& s, int32_t start, std::optional<int32_t> length) {
  int64_t first = start;
  int64_t last = length ? first + *length - 1 : static_cast<int64_t>(s.size());
  first = std::max<int64_t>(first, 1);
  last = std::min<int64_t>(last, static_cast<int64_t>(s.size()));
  if (last < first) return {};
  return s.substr(first - 1, last - first + 1);
}

// INSTRING(sub, s [, step [, start]]): offsets start - 1, start - 1 + step, ... are tried
// (backwards for a negative step); a match at offset o gives o div |step| + 1.
int32_t InString(const std::string& sub, const std::string& s, int32_t step, int32_t start) {
  if (step == 0) step = static_cast<int32_t>(std::min<size_t>(sub.size(), INT32_MAX));
  if (sub.empty() || sub.size() > s.size()) return 0;
  int64_t last = static_cast<int64_t>(s.size() - sub.size());
  int64_t offset = std::max<int64_t>(static_cast<int64_t>(start) - 1, 0);
  if (step < 0) offset = std::min(offset, last);
  int64_t stride = step;
  for (; offset >= 0 && offset <= last; offset += stride) {
    if (s.compare(offset, sub.size(), sub) == 0)
      return static_cast<int32_t>(offset / std::abs(stride) + 1);
  }
  return 0;
}

// BSHIFT(a, n): left for positive n, right with zero fill for negative n; 0 from 32 on.
int32_t Shift(int32_t a, int32_t n) {
  if (n >= 32 || n <= -32) return 0;
  uint32_t bits = static_cast<uint32_t>(a);
  return static_cast<int32_t>(n >= 0 ? bits << n : bits >> -n);
}

// NUMERIC(s): the clipped text, cut to 40 characters, is blanks and then one whole decimal
// number, or nothing at all.
int32_t Numeric(const std::string& s) {
  std::string text = Clip(s).substr(0, 40);
  if (text.empty()) return 1;
  return DecimalNumberLength(text) == text.size() ? 1 : 0;
}

std::string IniPath(const Arguments& args) {
  if (!args.Given(3)) return ConfigFilePath("KVR32.INI");
  std::string file = Clip(args.String(3));
  return file.find('/') == std::string::npos ? ConfigFilePath(file) : file;
}

// A bound procedure: the arguments go on the value stack last first, so the first is on
// top; the result is read in the entry's class and anything the procedure left below it
// is removed.
Value CallBound(const ExprNode& call, const Arguments& args) {
  const FunctionEntry& function = call.function;
  // Every argument is evaluated before the first push, so that procedures called inside
  // the arguments never find this call's arguments in their way on the stack.
  std::vector<std::string> texts(function.max_args);
  for (int i = 0; i < function.max_args; ++i)
    if (args.Given(i)) texts[i] = args.String(i);
  int before = ValueStackDepth();
  for (int i = function.max_args - 1; i >= 0; --i)
    PushString(texts[i]);
  function.procedure();
  if (ValueStackDepth() <= before) Fatal(406);
  Value result;
  switch (function.result) {
    case ValueClass::kInteger:
      result = IntegerValue(PopLong());
      break;
    case ValueClass::kReal:
      result = RealValue(PopNumber());
      break;
    default:
      result = StringValue(PopString());
      break;
  }
  while (ValueStackDepth() > before)
    PopString();
  return result;
}

}  // namespace

std::span<const FunctionEntry> BuiltinFunctions() {
  return kBuiltins;
}

namespace expr {

Value CallFunction(const ExprNode& call) {
  Arguments args(call);
  switch (call.function.opcode) {
    case Builtin::kBound:
      return CallBound(call, args);
    case Builtin::kAbs:
      return RealValue(std::fabs(args.Real(0)));
    case Builtin::kAcos:
      return RealValue(std::acos(args.Real(0)));
    case Builtin::kAsin:
      return RealValue(std::asin(args.Real(0)));
    case Builtin::kAtan:
      return RealValue(std::atan(args.Real(0)));
    case Builtin::kCos:
      return RealValue(std::cos(args.Real(0)));
    case Builtin::kSin:
      return RealValue(std::sin(args.Real(0)));
    case Builtin::kTan:
      return RealValue(std::tan(args.Real(0)));
    case Builtin::kLog10:
      return RealValue(std::log10(args.Real(0)));
    case Builtin::kLogE:
      return RealValue(std::log(args.Real(0)));
    case Builtin::kSqrt:
      return RealValue(std::sqrt(args.Real(0)));
    case Builtin::kRound: {  // a step of 0 leaves x; halves go away from zero
      double x = args.Real(0), step = args.Real(1);
      return RealValue(step == 0 ? x : std::round(x / step) * step);
    }
    case Builtin::kAge:  // base = today
      return StringValue(
          Age(args.Integer(0), args.Given(1) ? std::optional(args.Integer(1)) : std::nullopt));
    case Builtin::kAll:  // length = 255
      return StringValue(Repeat(args.String(0), args.Width(1, 255)));
    case Builtin::kBand:
      return IntegerValue(args.Integer(0) & args.Integer(1));
    case Builtin::kBor:
      return IntegerValue(args.Integer(0) | args.Integer(1));
    case Builtin::kBxor:
      return IntegerValue(args.Integer(0) ^ args.Integer(1));
    case Builtin::kBshift:
      return IntegerValue(Shift(args.Integer(0), args.Integer(1)));
    case Builtin::kCenter: {  // width = its own length
      std::string s = args.String(0);
      return StringValue(Center(s, args.Width(1, s.size())));
    }
    case Builtin::kLeft: {
      std::string s = args.String(0);
      return StringValue(LeftJustify(s, args.Width(1, s.size())));
    }
    case Builtin::kRight: {
      std::string s = args.String(0);
      return StringValue(RightJustify(s, args.Width(1, s.size())));
    }
    case Builtin::kChoose: {  // the n-th of k values for 1 <= n < k, else the last
      int32_t n = args.Integer(0);
      int32_t k = static_cast<int32_t>(args.Count()) - 1;
      return StringValue(args.String(n >= 1 && n < k ? n : k));
    }
    case Builtin::kInList: {
      std::string s = args.String(0);
      for (size_t i = 1; i < args.Count(); ++i)
        if (StringsEqual(s, args.String(i))) return IntegerValue(static_cast<int32_t>(i));
      return IntegerValue(0);
    }
    case Builtin::kChr:
      return StringValue(std::string(1, static_cast<char>(args.Integer(0) & 0xFF)));
    case Builtin::kVal: {
      std::string s = args.String(0);
      return IntegerValue(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    }
    case Builtin::kClip:
      return StringValue(Clip(args.String(0)));
    case Builtin::kLen:
      return IntegerValue(static_cast<int32_t>(args.String(0).size()));
    case Builtin::kLower:
      return StringValue(Lower(args.String(0)));
    case Builtin::kUpper:
      return StringValue(Upper(args.String(0)));
    case Builtin::kSub: {  // length = the rest
      std::string s = args.String(0);
      int32_t start = args.Integer(1);
      return StringValue(
          Substring(s, start, args.Given(2) ? std::optional(args.Integer(2)) : std::nullopt));
    }
    case Builtin::kInString:  // step = length of sub, start = 1
      return IntegerValue(InString(args.String(0), args.String(1),
                                   args.Given(2) ? args.Integer(2) : 0,
                                   args.Given(3) ? args.Integer(3) : 1));
    case Builtin::kInRange: {
      double x = args.Real(0);
      return IntegerValue(args.Real(1) <= x && x <= args.Real(2) ? 1 : 0);
    }
    case Builtin::kInt:
      return IntegerValue(args.Integer(0));
    case Builtin::kNumeric:
      return IntegerValue(Numeric(args.String(0)));
    case Builtin::kRandom:
      return IntegerValue(Random(args.Integer(0), args.Integer(1)));
    case Builtin::kClock:
      return IntegerValue(Clock());
    case Builtin::kToday:
      return IntegerValue(Today());
    case Builtin::kDate:
      return IntegerValue(DateFunction(args.Integer(0), args.Integer(1), args.Integer(2)));
    case Builtin::kDay:
      return IntegerValue(DayOfDate(args.Integer(0)));
    case Builtin::kMonth:
      return IntegerValue(MonthOfDate(args.Integer(0)));
    case Builtin::kYear:
      return IntegerValue(YearOfDate(args.Integer(0)));
    case Builtin::kFormat: {
      Value value = args.Get(0);
      std::string picture = args.String(1);
      if (value.value_class == ValueClass::kString)
        return StringValue(FormatFunction(std::string_view(value.text), picture));
      return StringValue(FormatFunction(AsReal(value), picture));
    }
    case Builtin::kDeformat:
      return StringValue(DeformatFunction(args.String(0), args.String(1)));
    case Builtin::kGetIni: {  // default = empty, file = the program's own KVR32.INI
      std::string section = Clip(args.String(0)), key = Clip(args.String(1));
      std::string fallback = args.Given(2) ? args.String(2) : std::string();
      return StringValue(GetProfileString(IniPath(args), section, key, fallback));
    }
    case Builtin::kMemory:
      break;
  }
  Fatal(406);
}

}  // namespace expr
}  // namespace kv
