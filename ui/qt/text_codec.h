// Windows-1252 inside the program, UTF-16 (QString) at the Qt edge.
#pragma once

#include <QString>
#include <QValidator>
#include <string>

namespace kv::qt {

QString FromProgram(const std::string& text);
// Characters that Windows-1252 cannot hold become '?' here; entries refuse them before
// they get this far (Cp1252Validator).
std::string ToProgram(const QString& text);
bool Encodable(const QString& text);

// Refuses input with characters that Windows-1252 cannot hold, and more than `max`
// characters (0 = no limit).
class Cp1252Validator : public QValidator {
 public:
  explicit Cp1252Validator(int max, QObject* parent) : QValidator(parent), max_(max) {}
  State validate(QString& input, int& pos) const override;

 private:
  int max_;
};

}  // namespace kv::qt
