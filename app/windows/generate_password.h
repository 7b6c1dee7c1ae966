// Window definition of the password generator: GENERATEPASSWORD$WINDOW.
#pragma once

#include "ui/window_def.h"

namespace kv {

// Field numbers of the generator's window.
namespace GENERATEFIELD {
constexpr int SizePrompt = 2;
constexpr int Size = 3;  // spin box 3..30, PasswordSize
constexpr int Characters = 4;
constexpr int Type = 6;  // option group, PasswordType
constexpr int Word = 7;  // its radio buttons
constexpr int AlphabetOnly = 8;
constexpr int Alphanumeric = 9;
constexpr int AllCharacters = 10;
constexpr int Ok = 11;
constexpr int FastGenerate = 12;
constexpr int Cancel = 13;
}  // namespace GENERATEFIELD

const WindowDef& GeneratePasswordWindow();  // GENERATEPASSWORD$WINDOW
void RegisterGeneratePasswordWindows();

}  // namespace kv
