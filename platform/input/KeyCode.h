#pragma once
// Keyboard keys and their names. A key is asked for by code or by its input name ("a", "left
// shift", "escape", "space", "f11", "up"); data files name keys the same way (the enum spelling
// "LeftShift" is accepted too).

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace platform {

// Every key: enum name, input name. The order is the enum's order.
// clang-format off
#define IRONFIELD_KEY_CODES(KEY) \
  KEY(None, "none") \
  KEY(A, "a") KEY(B, "b") KEY(C, "c") KEY(D, "d") KEY(E, "e") KEY(F, "f") KEY(G, "g") \
  KEY(H, "h") KEY(I, "i") KEY(J, "j") KEY(K, "k") KEY(L, "l") KEY(M, "m") KEY(N, "n") \
  KEY(O, "o") KEY(P, "p") KEY(Q, "q") KEY(R, "r") KEY(S, "s") KEY(T, "t") KEY(U, "u") \
  KEY(V, "v") KEY(W, "w") KEY(X, "x") KEY(Y, "y") KEY(Z, "z") \
  KEY(Alpha0, "0") KEY(Alpha1, "1") KEY(Alpha2, "2") KEY(Alpha3, "3") KEY(Alpha4, "4") \
  KEY(Alpha5, "5") KEY(Alpha6, "6") KEY(Alpha7, "7") KEY(Alpha8, "8") KEY(Alpha9, "9") \
  KEY(Keypad0, "[0]") KEY(Keypad1, "[1]") KEY(Keypad2, "[2]") KEY(Keypad3, "[3]") \
  KEY(Keypad4, "[4]") KEY(Keypad5, "[5]") KEY(Keypad6, "[6]") KEY(Keypad7, "[7]") \
  KEY(Keypad8, "[8]") KEY(Keypad9, "[9]") KEY(KeypadPeriod, "[.]") KEY(KeypadDivide, "[/]") \
  KEY(KeypadMultiply, "[*]") KEY(KeypadMinus, "[-]") KEY(KeypadPlus, "[+]") \
  KEY(KeypadEnter, "enter") KEY(KeypadEquals, "[=]") \
  KEY(UpArrow, "up") KEY(DownArrow, "down") KEY(RightArrow, "right") KEY(LeftArrow, "left") \
  KEY(Insert, "insert") KEY(Home, "home") KEY(End, "end") KEY(PageUp, "page up") \
  KEY(PageDown, "page down") \
  KEY(F1, "f1") KEY(F2, "f2") KEY(F3, "f3") KEY(F4, "f4") KEY(F5, "f5") KEY(F6, "f6") \
  KEY(F7, "f7") KEY(F8, "f8") KEY(F9, "f9") KEY(F10, "f10") KEY(F11, "f11") KEY(F12, "f12") \
  KEY(F13, "f13") KEY(F14, "f14") KEY(F15, "f15") \
  KEY(Numlock, "numlock") KEY(CapsLock, "caps lock") KEY(ScrollLock, "scroll lock") \
  KEY(RightShift, "right shift") KEY(LeftShift, "left shift") \
  KEY(RightControl, "right ctrl") KEY(LeftControl, "left ctrl") \
  KEY(RightAlt, "right alt") KEY(LeftAlt, "left alt") \
  KEY(RightCommand, "right cmd") KEY(LeftCommand, "left cmd") \
  KEY(Backspace, "backspace") KEY(Tab, "tab") KEY(Clear, "clear") KEY(Return, "return") \
  KEY(Pause, "pause") KEY(Escape, "escape") KEY(Space, "space") KEY(Delete, "delete") \
  KEY(Print, "print") \
  KEY(Minus, "-") KEY(Equals, "=") KEY(LeftBracket, "[") KEY(RightBracket, "]") \
  KEY(Backslash, "\\") KEY(Semicolon, ";") KEY(Quote, "'") KEY(Comma, ",") \
  KEY(Period, ".") KEY(Slash, "/") KEY(BackQuote, "`")
// clang-format on

/// A keyboard key.
enum class KeyCode {
#define IRONFIELD_KEY_ENUM(code, name) code,
  IRONFIELD_KEY_CODES(IRONFIELD_KEY_ENUM)
#undef IRONFIELD_KEY_ENUM
};

/// Number of KeyCode values (None included).
inline constexpr int kKeyCodeCount = 0
#define IRONFIELD_KEY_COUNT(code, name) +1
    IRONFIELD_KEY_CODES(IRONFIELD_KEY_COUNT)
#undef IRONFIELD_KEY_COUNT
    ;

/// Input name of a key ("left shift", "a", "f11").
const char* keyName(KeyCode key);
/// Enum spelling of a key ("LeftShift", "A", "F11").
const char* keyEnumName(KeyCode key);
/// The key with this input name or enum spelling, any letter case; nullopt when there is none.
std::optional<KeyCode> keyFromName(std::string_view name);

/// Key fields in data are written by input name: "snappingKey": "left ctrl".
template <>
struct FieldCodec<KeyCode> {
  static void read(const Json& v, KeyCode& f, ReadContext&);
  static Json write(const KeyCode& f) { return keyName(f); }
};

}  // namespace platform
