/*
 * Translates Qt key, modifier and mouse values into the codes and flags of the form model. The
 * functions keep no state and each works from its arguments alone, so they can be called in any
 * order. One key press may be put to several of them: one gives its virtual key, another its
 * characters, a third its editing chord. Zero, an empty string and EditChord::kNone are the
 * answers for a key that has nothing to give.
 */
#include "ui/key_map.h"

namespace kv {

namespace {

struct KeyRow {
  int qt;
  int vk;
};

// Qt reports a different key for the shifted symbol, while a virtual key stands for the physical
// key, so both symbols share a row value: Key_Semicolon and Key_Colon both give 0xBA. Letters,
// digits and F1 to F24 are computed in VirtualKeyOf and need no rows.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, kVkBack},   {Qt::Key_Tab, kVkTab},
    {Qt::Key_Backtab, kVkTab},      {Qt::Key_Return, kVkReturn},
    {Qt::Key_Enter, kVkReturn},     {Qt::Key_Escape, kVkEscape},
    {Qt::Key_Space, kVkSpace},      {Qt::Key_PageUp, kVkPrior},
    {Qt::Key_PageDown, kVkNext},    {Qt::Key_End, kVkEnd},
    {Qt::Key_Home, kVkHome},        {Qt::Key_Left, kVkLeft},
    {Qt::Key_Up, kVkUp},            {Qt::Key_Right, kVkRight},
    {Qt::Key_Down, kVkDown},        {Qt::Key_Insert, kVkInsert},
    {Qt::Key_Delete, kVkDelete},    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},        {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},          {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Semicolon, 0xBA},      {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},          {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},          {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},          {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},         {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},          {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},      {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},      {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},   {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},     {Qt::Key_QuoteDbl, 0xDE},
};

// Keypad digits run on from 0x60, so Key_7 gives 0x67. Zero means there is no separate keypad
// code, and the caller goes on to the ordinary keys.
int KeypadKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period: return 0x6E;
    case Qt::Key_Slash: return 0x6F;
    default: return 0;
  }
}

}  // namespace

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  // The keypad must be tried first, or its Plus would come out of the table as 0xBB instead of
  // 0x6B. Keypad Enter gets 0 from KeypadKey and falls through to its table row, kVkReturn.
  if (modifiers & Qt::KeypadModifier) {
    if (int vk = KeypadKey(qtKey)) return vk;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kVkF1 + (qtKey - Qt::Key_F1);
  for (const KeyRow& row : kKeys) {
    if (row.qt == qtKey) return row.vk;
  }
  return 0;
}

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  ShiftState s = kNoShift;
  if (modifiers & Qt::ShiftModifier) s |= kShiftDown;
  if (modifiers & Qt::AltModifier) s |= kAltDown;
  if (modifiers & Qt::ControlModifier) s |= kCtrlDown;
  return s;
}

MouseButton MouseButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton: return MouseButton::kRight;
    case Qt::MiddleButton: return MouseButton::kMiddle;
    // Buttons other than right and middle, the extra side buttons included, count as left.
    default: return MouseButton::kLeft;
  }
}

std::u16string KeyPressCharsOf(int qtKey, Qt::KeyboardModifiers modifiers,
                               const QString& text) {
  bool ctrl = modifiers & Qt::ControlModifier;
  bool alt = modifiers & Qt::AltModifier;
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // These keys are settled before the Ctrl and Alt tests below, so Alt silences Enter even
      // with Ctrl held, while Ctrl+Enter still gives a carriage return.
      return alt ? u"" : u"\r";
    case Qt::Key_Backspace:
      return alt ? u"" : u"\b";
    case Qt::Key_Escape:
      return u"\x1b";
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return ctrl || alt ? u"" : u"\t";
    case Qt::Key_Delete:
      return u"";
    default:
      break;
  }
  // AltGr chords (Ctrl and Alt together) type characters; Alt alone and
  // Ctrl with a non-letter type none.
  if (ctrl && !alt) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
      // Control codes count from 1 at A: Ctrl+V is 21 places after A, plus 1, which is 22. Shift
      // makes no difference here.
      return std::u16string(1, static_cast<char16_t>(qtKey - Qt::Key_A + 1));
    }
    return u"";
  }
  if (alt && !ctrl) return u"";
  std::u16string out;
  for (QChar c : text) {
    char16_t u = c.unicode();
    // DEL and other control codes in the event's text are no characters of
    // their own: Delete gives none, the rest are handled above.
    if (u < 0x20 || u == 0x7F) continue;
    // Works on UTF-16 units, so a character outside the basic plane passes through as its two
    // surrogates.
    out += u;
  }
  return out;
}

EditChord EditChordOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  bool ctrl = modifiers & Qt::ControlModifier;
  bool shift = modifiers & Qt::ShiftModifier;
  bool alt = modifiers & Qt::AltModifier;
  // Rules out AltGr too, which arrives as Ctrl with Alt and types characters instead.
  if (alt) return EditChord::kNone;
  if (ctrl && !shift) {
    switch (qtKey) {
      case Qt::Key_C: return EditChord::kCopy;
      case Qt::Key_X: return EditChord::kCut;
      case Qt::Key_V: return EditChord::kPaste;
      case Qt::Key_A: return EditChord::kSelectAll;
      case Qt::Key_Insert: return EditChord::kCopy;
      default: return EditChord::kNone;
    }
  }
  if (shift && !ctrl) {
    // The older chords: Shift+Insert pastes and Shift+Delete cuts, matching Ctrl+Insert for copy
    // above. With both Ctrl and Shift held no chord applies.
    if (qtKey == Qt::Key_Insert) return EditChord::kPaste;
    if (qtKey == Qt::Key_Delete) return EditChord::kCut;
  }
  return EditChord::kNone;
}

bool IsCaretKey(int vk) {
  return vk == kVkLeft || vk == kVkRight || vk == kVkHome || vk == kVkEnd || vk == kVkUp ||
         vk == kVkDown;
}

}  // namespace kv
