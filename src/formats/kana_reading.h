#pragma once
// Readings of converted text. The input method composes a reading in kana
// and commits the converted text; the form keeps the reading of what was
// converted in a name field and writes it, in full-width katakana, into the
// field's reading partner.
//
// The readings pass between the window and the form in half-width
// katakana, voiced and semi-voiced letters written as the base letter and
// a separate mark (ｶﾞ, ﾊﾟ), and ToFullWidthKatakana turns them into the
// text the reading fields hold.
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Half-width katakana to full width, one output character per input
// character: a letter with its following mark (ﾞ U+FF9E or ﾟ U+FF9F)
// gives the voiced or semi-voiced letter (ｶﾞ ガ, ﾊﾟ パ; ｶﾟ gives ガ,
// ｳﾞ ヴ) and counts as one. A mark after a letter that has no such form
// (ﾅﾞ, a small letter, ｰ) is dropped. Anything outside the 56 half-width
// letters (a digit, a full-width letter, a lone mark) gives U+3000 in its
// place. An ASCII "*" ends the conversion there.
std::u16string ToFullWidthKatakana(std::u16string_view halfWidth);

// True for the kana of a composition: hiragana U+3041-U+3096, katakana
// U+30A1-U+30FA, ー, the iteration marks ゝゞヽヾ and half-width katakana
// U+FF66-U+FF9F. An empty text is not kana.
bool IsAllKana(std::u16string_view text);

// Kana folded to half-width katakana: hiragana as katakana, voiced and
// semi-voiced letters split into the letter and its mark (ガ ｶﾞ, パ ﾊﾟ,
// ヴ and ゔ ｳﾞ), ー as ｰ, the small letters to their half-width forms.
// Letters without a half-width form take the nearest one: ゎ/ヮ ﾜ, ゐ/ヰ
// ｲ, ゑ/ヱ ｴ, ヵ ｶ, ヶ ｹ, ヷ ﾜﾞ, ヸ ｲﾞ, ヹ ｴﾞ, ヺ ｦﾞ. Anything else is
// kept as it is.
std::u16string FoldToHalfWidthKatakana(std::u16string_view text);

// Rebuilds the reading of each finished conversion from what the input
// method shows while composing. The window feeds it every input-method
// event of a text field, as (preedit, commit) pairs:
// - a preedit and no commit: the composition is open; a preedit of kana
//   only is the reading so far (a converted one, "山田たろう", keeps the
//   last kana one);
// - a commit: the composition (or its first part) ended; its reading is
//   the last kana preedit, else the commit itself when it is kana
//   (committed unconverted), else empty (direct input). When a preedit
//   remains after a partial commit and the kana preedit ends with it, the
//   reading is the part before it, and the rest stays open;
// - neither while open: the composition was cancelled, nothing ends.
// Readings come out folded to half-width katakana.
class PreeditReadingTracker {
 public:
  // The reading of the conversion that EVENT ended (possibly empty), or
  // nothing when no conversion ended.
  std::optional<std::u16string> Feed(std::u16string_view preedit, std::u16string_view commit);
  // The field loses the focus with a composition open: it counts as ended
  // with the reading seen so far; nothing when none is open or it showed no
  // kana. The tracker is idle afterwards.
  std::optional<std::u16string> EndOpen();
  bool Open() const { return open_; }

 private:
  bool open_ = false;
  std::u16string snapshot_;  // the last preedit of kana only
};

}  // namespace kv
