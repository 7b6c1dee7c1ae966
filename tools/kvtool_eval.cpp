// kvtool eval [--bind NAME=VALUE]... EXPR: evaluates one expression and prints its value
// as a string followed by one newline (exit 0). Each --bind makes NAME a string variable
// holding VALUE. An expression that does not parse prints the runtime error's text on
// stderr (exit 1); a runtime error that halts a program (error 406) prints it and exits
// with 2, as the program would. Text crosses the command line in UTF-8 and is evaluated
// in Windows-1252, the program's own character set.
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "runtime/bindings.h"
#include "runtime/errors.h"
#include "runtime/evaluator.h"
#include "runtime/random.h"
#include "tools/kvtool.h"
#include "tools/windows1252.h"

namespace kv::tool {
namespace {

void ReportRuntimeError(std::string_view caption, std::string_view text) {
  std::fprintf(stderr, "kvtool: %.*s: %.*s\n", int(caption.size()), caption.data(),
               int(text.size()), text.data());
}

bool ToProgramText(std::string_view utf8, std::string* out) {
  std::string problem;
  if (Utf8ToWindows1252(utf8, out, &problem)) return true;
  Fail("eval: " + std::string(utf8) + ": " + problem);
  return false;
}

}  // namespace

int Eval(int argc, char** argv) {
  SetFatalBoxHandler(ReportRuntimeError);
  SeedRandomFromClock();
  std::deque<std::string> values;  // the bound variables' storage; a deque never moves them
  std::string expression;
  bool have_expression = false;
  bool options = true;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      return PrintHelp("eval");
    } else if (options && arg == "--bind") {
      if (i + 1 >= argc) return UsageError("--bind needs NAME=VALUE");
      std::string binding;
      if (!ToProgramText(argv[++i], &binding)) return 1;
      size_t equals = binding.find('=');
      if (equals == std::string::npos || equals == 0)
        return UsageError("--bind needs NAME=VALUE, not " + std::string(argv[i]));
      std::string& value = values.emplace_back(binding.substr(equals + 1));
      Bind(binding.substr(0, equals),
           StringVariable(value.data(), static_cast<int32_t>(value.size())));
    } else if (options && arg.size() > 2 && arg.substr(0, 2) == "--") {
      // An expression may start with one '-' ("-1"), never with two.
      return UsageError("unknown option " + std::string(arg));
    } else if (have_expression) {
      return UsageError("eval: one expression only (quote it)");
    } else {
      if (!ToProgramText(arg, &expression)) return 1;
      have_expression = true;
    }
  }
  if (!have_expression) return UsageError("eval: no expression");
  ExprTree tree = ParseExpression(expression);
  if (!tree) {
    std::string text = ErrorText();
    std::fprintf(stderr, "%s\n", Windows1252ToUtf8(text).c_str());
    return 1;
  }
  std::string value = Windows1252ToUtf8(ValueAsString(*tree));
  value += '\n';
  std::fwrite(value.data(), 1, value.size(), stdout);
  return 0;
}

}  // namespace kv::tool
