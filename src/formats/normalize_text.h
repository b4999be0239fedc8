#pragma once
// The field text normalisers: pure functions that put field values into the
// forms the tagged record texts, the fetched record, the re-registration
// queue and the index keys expect. Positions count UTF-16 units.
#include <string>
#include <string_view>

namespace kv {

// Modes of NormalizeSeparators.
inline constexpr int kSeparatorsDelete = 0;    // codes and numbers
inline constexpr int kSeparatorsFreeText = 1;  // titles, readings, names, notes

// The pattern that makes ReplaceAllText turn every CR and every LF into "/".
inline constexpr std::u16string_view kReplaceLineBreaks = u"改行削除";

// Mode 0: every ASCII comma, then every ASCII space, deleted. Any other
// mode: ".　" to "．", " ; " and ", " to "；", then "," to "，" and " " to
// U+3000, in that order, so no ASCII comma or space is left.
std::u16string NormalizeSeparators(int mode, std::u16string text);

// The first ", " to "/", then full-width digits, letters, the full stop and
// "！＃＄％＆？＝／＊－＋" to ASCII, and the ASCII comma and space to
// full width, each unit looked up once.
std::u16string NormalizeFieldWidth(std::u16string text);

// The first lower-case "x" to "X", then every "-" deleted.
std::u16string NormalizeIsbn(std::u16string text);

// Every occurrence of PATTERN replaced by REPLACEMENT, searching again from
// the start after each replacement; an empty pattern changes nothing.
// The pattern kReplaceLineBreaks turns each CR and each LF into "/".
// REQUIRES: REPLACEMENT does not hold PATTERN (if it does, each occurrence
// of the original text is replaced once, so the call still ends).
std::u16string ReplaceAllText(std::u16string text, std::u16string_view pattern,
                              std::u16string_view replacement);

// The text folded for index words: all to full width (the fixed table of
// width_table.h), CR and LF deleted, then U+FF10..U+FF5A and the full-width
// comma, dollar sign, slash, hyphen-minus and full stop back to ASCII.
std::u16string NormalizeWidthForKey(std::u16string text);

}  // namespace kv
