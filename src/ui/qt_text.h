#pragma once
// Text between the form model (UTF-16 std::u16string, memo lines ended by
// CR LF) and Qt (QString, lines ended by LF).
#include <QString>
#include <string>
#include <string_view>

namespace kv {

QString ToQString(std::u16string_view text);
std::u16string ToU16(const QString& text);

// A memo's text for a plain-text widget: CR LF and a lone CR become LF.
QString MemoTextToQt(std::u16string_view text);
// The widget's text back in the memo's form: each LF becomes CR LF.
std::u16string QtTextToMemo(const QString& text);

// Caret positions between the two forms of a memo's text (TEXT is the
// model's). A model position inside a CR LF maps to the line's end.
int MemoPosToQt(std::u16string_view text, int pos);
int QtPosToMemo(std::u16string_view text, int qtPos);

}  // namespace kv
