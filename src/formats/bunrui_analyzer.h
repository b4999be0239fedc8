#pragma once
// Classification analysis: an NDC number (three digits, optionally a point
// at the fourth position and more digits), optionally behind a one-letter
// prefix (E picture books, C comics, P picture-story shows, K children's
// books), turned into the forms that are stored, shown and indexed.
// Lengths and positions count UTF-16 units.
#include <string>
#include <string_view>

namespace kv {

// Modes of AnalyzeBunrui.
inline constexpr int kBunruiBasic = 0;   // basic classification (Ebunrui)
inline constexpr int kBunruiKobetu = 1;  // individual-library classification (Ebunrui2)
inline constexpr int kBunruiLabel = 2;   // label form, the point written as "b"
inline constexpr int kBunruiKind = 3;    // kind name of the prefix

// bunruiMainDigit when there is no class digit.
inline constexpr int kNoBunruiDigit = 10;

// Error codes, returned as the whole result.
inline constexpr std::u16string_view kBunruiPointError = u"f1";  // point not at position 4
inline constexpr std::u16string_view kBunruiCharError = u"f2";   // not in ".0123456789"
inline constexpr std::u16string_view kBunruiLoneK = u"k";        // K without a number

// True for "f1", "f2" and "k".
bool IsBunruiError(std::u16string_view result);

// The letters of the free individual-library scheme that the callers hand
// to AnalyzeKobetuBunrui: every Latin letter in both cases except C, E, K,
// P and Y.
bool IsKobetuBunruiLetter(char16_t unit);

// The character check of both analysers: "f1" for a point anywhere but at
// position 4, "f2" for a unit outside ".0123456789" (the first offending
// unit decides); else TEXT, with a final point of a four-unit text dropped
// ("913." gives "913").
std::u16string ValidateNdcDigits(std::u16string_view text);

// The analyser with its four outputs. The program keeps one instance; every
// call overwrites the outputs as described at each function, and a caller
// reads them right after its own call.
struct BunruiAnalyzer {
  // The prefixed code ("E726.6", "K913.6") of the last text analysed; empty
  // for a plain number or an error. Kept by an empty text.
  std::u16string prefixedBunruiText;
  // Mode 0's basic classification: the prefixed code, else the number.
  std::u16string basicBunruiText;
  // The number part kept by mode 1 and by AnalyzeKobetuBunrui.
  std::u16string kobetuBunruiNumberText;
  // Main class 0 to 9; kNoBunruiDigit for none. Kept by an empty text.
  int bunruiMainDigit = 0;

  // Mode 0 gives the number, mode 1 the prefixed code or the number, mode 2
  // the label, mode 3 the kind name; any mode gives the error code of an
  // invalid text. An empty text gives the empty text and only empties mode
  // 0's basicBunruiText or mode 1's kobetuBunruiNumberText. An unknown mode
  // sets the common outputs and gives the empty text.
  std::u16string AnalyzeBunrui(std::u16string_view text, int mode);

  // A code of the free one-letter scheme: "A" gives "A000", "A12" gives
  // "A120"; the number behind the letter is checked and kept in
  // kobetuBunruiNumberText. Errors give "f1" or "f2".
  std::u16string AnalyzeKobetuBunrui(std::u16string_view text);
};

}  // namespace kv
