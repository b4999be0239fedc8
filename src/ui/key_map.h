#pragma once
// Qt's keys and buttons in the terms of the form model: the platform's
// virtual keys for KeyDown, the characters for KeyPress, the shift state.
#include <Qt>
#include <QString>
#include <string>

#include "controls/control.h"

namespace kv {

// The virtual key of a Qt key, 0 when it has none (a key the model need
// not see). Letters and digits are their upper-case ASCII codes.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);

MouseButton MouseButtonOf(Qt::MouseButton button);

// The characters one key press gives as KeyPress events, in order; empty
// for keys that give none (Delete, the arrows, function keys, Alt chords).
// Enter is 13, Backspace 8, Escape 27; Ctrl with a letter is its control
// code (Ctrl+V is 22), as on the platform.
std::u16string KeyPressCharsOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

// The editing chords a text control carries out itself after the key's
// events: copy, cut, paste and select all.
enum class EditChord { kNone, kCopy, kCut, kPaste, kSelectAll };
EditChord EditChordOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The keys that move the caret, which Shift turns into selecting.
bool IsCaretKey(int virtualKey);

}  // namespace kv
