// Printed text for the report tests: the words of a text, and the text of a PDF file as
// pdftotext reads it.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kv::testing {

inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;)
    out.push_back(w);
  return out;
}

// The text of a PDF file, every run of white space made one blank; "" when it cannot be
// read.
inline std::string PdfText(const std::string& pdf) {
  std::string command = "pdftotext -q '" + pdf + "' -";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string raw;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    raw.append(buffer, n);
  ::pclose(pipe);
  std::string text;
  for (const std::string& word : Words(raw))
    text += word + " ";
  return text;
}

}  // namespace kv::testing
