#pragma once
// The text core. Text is UTF-16 in memory (std::u16string); every length,
// position and capacity counts UTF-16 units, as the stored files do.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The leading integer of a text: blanks (codes 1 to 32) and at most one sign
// before the decimal digits; 0 when the text does not start with a number.
// 64 bits, saturating at the int64 limits on huge input. Callers apply
// their own ranges.
int64_t LeadingInt(std::u16string_view text);

// The leading integer narrowed to int: a value outside LO..HI (and always
// one outside the int range) becomes OUT_OF_RANGE.
int LeadingIntInRange(std::u16string_view text, int64_t lo, int64_t hi, int outOfRange = 0);

// Decimal text of a number, as the list files write it.
std::u16string IntText(int64_t n);

// The comma-text split of the hidden list boxes: see SplitCommaText in
// text.cpp for the exact rule. An empty line gives no field; a NUL outside
// quotes ends the line, as it ends the list box's zero-terminated text.
std::vector<std::u16string> SplitCommaText(std::u16string_view line);

// The comma text a list box gives back for its items: items joined by
// commas; an item that is empty or holds a blank, a comma or a double quote
// (or any code 0 to 32) is quoted, with inner quotes doubled, so that
// SplitCommaText(JoinCommaText(items)) == items for any items.
std::u16string JoinCommaText(const std::vector<std::u16string>& items);

// Copy into a zero-terminated buffer of CAPACITY units counted with the
// terminator: a text of CAPACITY units or more does not fit and yields an
// empty text, never a truncated one.
inline constexpr size_t kBuffer8192 = 8192;
inline constexpr size_t kBuffer2048 = 2048;
inline constexpr size_t kBuffer999 = 999;
inline constexpr size_t kBuffer499 = 499;
std::u16string FitFixedBuffer(std::u16string_view text, size_t capacity);

// The six-digit accession text: the last six digits of n + 1,000,000.
// Outside 0..999,999 it is N modulo 1,000,000 (never negative), so the text
// is always six digits and never overflows.
std::u16string AccessionText(int64_t n);

// The length to keep when TEXT is cut to at most UNITS units: one unit
// less when the cut would split a surrogate pair.
size_t SafeCutLength(std::u16string_view text, size_t units);
std::u16string CutUnits(std::u16string_view text, size_t units);

// 1:1 simple lower-case mapping per code point (full-width Latin too);
// the length in units never changes: a character whose lower case would
// take another number of units is kept, and lone surrogates are kept.
std::u16string LowerSimple(std::u16string_view text);
void LowerSimpleInPlace(std::u16string& text);

// UTF-8 <-> UTF-16 for file names, settings and web pages. Bad UTF-8 reads
// as U+FFFD; a lone surrogate writes as U+FFFD.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

// Splits a whole text into lines: CR LF, a lone CR and a lone LF each end a
// line; a final line end adds no empty line; an empty text gives no line.
std::vector<std::u16string> SplitLines(std::u16string_view text);

}  // namespace kv
