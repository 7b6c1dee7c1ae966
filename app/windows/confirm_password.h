// The password question CONFIRMPASSWORD$WINDOW ("Security Check").
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace CONFIRMPASSWORD {
constexpr int Prompt = 1;
constexpr int Password = 2;  // U_:ConfirmPassword
constexpr int Ok = 3;
constexpr int Cancel = 4;
}  // namespace CONFIRMPASSWORD

const WindowDef& ConfirmPasswordWindow();

}  // namespace kv
