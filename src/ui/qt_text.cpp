/*
 * Converts form-model text to QString and back. The memo pair rewrites line ends, and the position
 * pair counts a CR LF as one step, so a caret keeps its place. Both position functions need the
 * model's text, because the widget's form no longer tells a CR LF from a lone CR.
 */
#include "ui/qt_text.h"

#include <algorithm>

namespace kv {

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

QString MemoTextToQt(std::u16string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      out.append(QChar(u'\n'));
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.append(QChar(c));
    }
  }
  return out;
}

std::u16string QtTextToMemo(const QString& text) {
  std::u16string out;
  out.reserve(static_cast<size_t>(text.size()) + 16);
  for (QChar c : text) {
    // The document's own separators come back as LF or U+2029.
    if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      out += u"\r\n";
    } else {
      out += static_cast<char16_t>(c.unicode());
    }
  }
  return out;
}

// In "a\r\nb" position 2 gives 1, as the CR is passed uncounted, and position 3 gives 2.
int MemoPosToQt(std::u16string_view text, int pos) {
  int limit = std::clamp(pos, 0, static_cast<int>(text.size()));
  int qt = 0;
  for (int i = 0; i < limit; ++i) {
    // The CR of a CR LF is the LF's half; a position between them is the
    // line's end.
    if (text[i] == u'\r' && i + 1 < static_cast<int>(text.size()) && text[i + 1] == u'\n') {
      continue;
    }
    ++qt;
  }
  return qt;
}

// In "a\r\nb" a qtPos of 2 steps over both units to 3. One past the end gives the text's size, a
// negative one 0.
int QtPosToMemo(std::u16string_view text, int qtPos) {
  int n = static_cast<int>(text.size());
  int qt = 0, i = 0;
  while (i < n && qt < qtPos) {
    if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
      i += 2;
    } else {
      ++i;
    }
    ++qt;
  }
  return i;
}

}  // namespace kv
