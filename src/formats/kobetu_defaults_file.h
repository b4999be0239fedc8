#pragma once
// The individual-library defaults file 個別館1.csv: holdings values that
// the books of one delivery share, shared by every terminal of the school
// (written without a lock; the last writer wins). One default a line, in
// code page 932: "$", the holdings field's tag letter, "," and the
// control's text exactly as shown, neither quoted nor normalised.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::u16string_view kKobetuDefaultsFile = u"\\KURAVELGYO\\KVI\\個別館1.csv";
// GYOUMU_DRIVE: the drive prefix "X:" of the drive list.
std::u16string KobetuDefaultsPath(std::u16string_view gyoumuDrive);

// The tags "記憶" writes, in the file's order.
inline constexpr std::array<char16_t, 20> kKobetuDefaultTags = {
    u'c', u'd', u'w', u'E', u'u', u'G', u'R', u'r', u'O', u'X',
    u'e', u'M', u'Y', u'y', u'q', u'F', u'Z', u'B', u'o', u'x'};
// The four framed on the form ("枠内"): acceptance date, expense item,
// acceptance kind, material type.
inline constexpr std::array<char16_t, 4> kFramedDefaultTags = {u'u', u'Y', u'y', u'q'};

// "$" + TAG + "," + VALUE.
std::u16string KobetuDefaultLine(char16_t tag, std::u16string_view value);

struct KobetuDefault {
  char16_t tag = 0;
  std::u16string value;
};
// A line split by the comma-text rule: only one of exactly two items with a
// first item of two units or more and a non-empty value is a default (a
// value holding a blank or a comma therefore is not). Its tag is the first
// item's second unit.
std::optional<KobetuDefault> ParseKobetuDefaultLine(std::u16string_view line);

// "枠内の個別館情報を記憶": every line that begins with "$u,", "$Y,", "$y,"
// or "$q," is replaced by that prefix and the value of its tag in
// FRAMED_VALUES (in kFramedDefaultTags order); a prefix no line began with
// is appended after the others, in that order. The other lines keep their
// places.
std::vector<std::u16string> RewriteFramedDefaults(
    std::vector<std::u16string> lines, const std::array<std::u16string, 4>& framedValues);

}  // namespace kv
