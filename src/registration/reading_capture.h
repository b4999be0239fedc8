#pragma once
// The reading of a name field from the input method. While a name field
// has the focus and the terminal's automatic readings are on, the reading
// of every conversion finished in it collects in the hidden label Lyomi;
// leaving the field writes it, in full-width katakana, into the field's
// reading partner: alone when the partner is empty, else after its text
// and a U+3000.
#include <string_view>

namespace kv {

class Edit;
class Program;

// The eight name fields and their reading partners (author 4 has none).
struct NameReadingPair {
  std::string_view nameField;
  std::string_view readingField;
};
inline constexpr NameReadingPair kNameReadingPairs[] = {
    {"EbookN", "EbookY"},       {"Ebook2N", "Ebook2Y"},     {"EsrN", "EsrY"},
    {"EwriterN", "EwriterY"},   {"Ewriter2N", "Ewriter2Y"}, {"Ewriter3N", "Ewriter3Y"},
    {"EpubN", "EpubYomi"},      {"EkenmeiN", "EkenmeiY"},
};

// The hook: appends HALF_WIDTH_READING to Lyomi unless automatic readings
// are off.
void CaptureImeReading(Program& program, std::u16string_view halfWidthReading);

// A name field's Enter: with automatic readings on, Lyomi is emptied and
// the hook installed on the application.
void NameFieldEnter(Program& program);
// A name field's Exit, before the field's own exit work: with automatic
// readings on, the hook is removed and a collected reading written into
// READING_FIELD; Lyomi is emptied. With them off nothing changes (a
// leftover Lyomi stays).
void NameFieldExit(Program& program, Edit& readingField);

}  // namespace kv
