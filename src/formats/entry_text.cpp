/*
 * Stateless string helpers for single entry fields; none calls another, and each returns new text
 * built from its own copy, leaving the caller's input untouched.
 */
#include "formats/entry_text.h"

#include "platform/text.h"

namespace kv {

std::optional<SplitText> SplitAtSeparator(std::u16string_view text, char16_t separator,
                                          size_t capacity) {
  const std::u16string buffer = FitFixedBuffer(text, capacity);
  const size_t at = buffer.find(separator);
  if (at == std::u16string::npos) return std::nullopt;
  return SplitText{buffer.substr(0, at), buffer.substr(at + 1)};
}

std::u16string RewriteFirstSeparator(std::u16string_view text, std::u16string_view kinds,
                                     char16_t replacement) {
  std::u16string out(text);
  // The order of the kinds outranks position in the text: with kinds "/," and replacement "+", the
  // text "12,5/6" becomes "12,5+6".
  for (char16_t kind : kinds) {
    const size_t at = out.find(kind);
    if (at != std::u16string::npos) {
      out[at] = replacement;
      break;
    }
  }
  return out;
}

std::vector<std::u16string> SubjectHeadingTerms(std::u16string_view heading) {
  std::u16string s(heading);
  auto replaceFirst = [&s](std::u16string_view what) {
    const size_t at = s.find(what);
    if (at == std::u16string::npos) return false;
    s.replace(at, what.size(), u",");
    return true;
  };
  for (;;) {
    bool found = replaceFirst(u"/");
    // The call stands left of || so that it runs even after an earlier hit; the other way round it
    // would be skipped.
    found = replaceFirst(u"--") || found;
    found = replaceFirst(u"／") || found;
    found = replaceFirst(u"－") || found;
    if (!found) break;
  }
  return SplitCommaText(s);
}

std::u16string HalveText(std::u16string_view text) {
  return CutUnits(text, text.size() / 2) + u"…";
}

}  // namespace kv
