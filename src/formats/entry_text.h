#pragma once
// Text rules of the entry fields that need no form: the splits at a
// separator, the separator rewrites of the year, pages and size fields,
// the terms of a subject heading and the halving of a note.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The title's subtitle, the author's second author and the name's reading
// are typed behind a separator: "｜" (U+FF5C) or "／" (U+FF0F).
inline constexpr char16_t kPartSeparator = u'｜';
inline constexpr char16_t kReadingSeparator = u'／';

struct SplitText {
  std::u16string before;  // stays in the field
  std::u16string after;   // goes to the partner field
};
// TEXT cut at its first SEPARATOR, which is dropped; further separators
// stay in the part after it. Nothing when the text has no separator, or
// when it does not fit a zero-terminated buffer of CAPACITY units (999 or
// 499): a longer text is never split.
std::optional<SplitText> SplitAtSeparator(std::u16string_view text, char16_t separator,
                                          size_t capacity);

// The first separator of the first kind in KINDS (in that order) that the
// text holds is replaced by REPLACEMENT; nothing else changes.
std::u16string RewriteFirstSeparator(std::u16string_view text, std::u16string_view kinds,
                                     char16_t replacement);
// The kinds tried by the publication year (to "."), the pages (to "+") and
// the size (to "X").
inline constexpr std::u16string_view kPubYearSeparators = u"/, *";
inline constexpr std::u16string_view kPageSeparators = u"/*, ";
inline constexpr std::u16string_view kSizeSeparators = u"*/, ";

// The terms of a subject heading for the authority search: "/", "--", "／"
// and "－" become commas, one of each kind per pass until none is left,
// then the text is split by the comma-text rule (a blank separates terms
// too).
std::vector<std::u16string> SubjectHeadingTerms(std::u16string_view heading);

// A note cut to its first half: the first length/2 units (one less when
// the cut would split a surrogate pair) and "…".
std::u16string HalveText(std::u16string_view text);

}  // namespace kv
