/*
 * Converts kana between half and full width by position in four parallel tables, and rebuilds the
 * reading of each finished conversion from input-method events. Feed keeps the latest preedit of
 * kana only in snapshot_ and, when a commit arrives, gives it out through FoldToHalfWidthKatakana.
 * EndOpen does the same for a composition cut short. ToFullWidthKatakana goes the other way, from
 * the folded reading to full-width text.
 */
#include "formats/kana_reading.h"

namespace kv {
namespace {

// The same position links the four tables. The mark tables cover the
// first 46 letters; the small letters and ｰ have no voiced forms.
constexpr std::u16string_view kHalfKana =
    u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｬｭｮｯｰ";
constexpr std::u16string_view kFullKana =
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォャュョッー";
constexpr std::u16string_view kVoicedKana =
    u"アイヴエオガギグゲゴザジズゼゾダヂヅデドナニヌネノバビブベボマミムメモヤユヨラリルレロワヲン";
constexpr std::u16string_view kSemiVoicedKana =
    u"アイウエオガギグゲゴザジズゼゾダヂヅデドナニヌネノパピプペポマミムメモヤユヨラリルレロワヲン";
static_assert(kHalfKana.size() == 56 && kFullKana.size() == 56);
static_assert(kVoicedKana.size() == 46 && kSemiVoicedKana.size() == 46);

constexpr char16_t kVoicedMark = u'ﾞ';      // U+FF9E
constexpr char16_t kSemiVoicedMark = u'ﾟ';  // U+FF9F
constexpr char16_t kIdeographicSpace = u'\u3000';

// The ranges leave out U+30FB (・), so a text with a middle dot is not all kana.
bool IsKanaUnit(char16_t c) {
  return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC ||
         c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE ||
         (c >= 0xFF66 && c <= 0xFF9F);
}

// A full-width katakana letter folded to half width (one or two units);
// empty when it has no half-width form.
std::u16string FoldKatakana(char16_t c) {
  for (size_t k = 0; k < kFullKana.size(); ++k) {
    if (kFullKana[k] == c) return std::u16string(1, kHalfKana[k]);
  }
  for (size_t k = 0; k < kVoicedKana.size(); ++k) {
    if (kVoicedKana[k] == c && kFullKana[k] != c) return {kHalfKana[k], kVoicedMark};
  }
  for (size_t k = 0; k < kSemiVoicedKana.size(); ++k) {
    // The semi-voiced table repeats ガ, ザ and ダ rows from the voiced one, so the last test leaves
    // only the パ row: パ is found at k = 25 and gives ﾊ and ﾟ.
    if (kSemiVoicedKana[k] == c && kFullKana[k] != c && kVoicedKana[k] != c) {
      return {kHalfKana[k], kSemiVoicedMark};
    }
  }
  switch (c) {
    case u'ヮ': return u"ﾜ";
    case u'ヰ': return u"ｲ";
    case u'ヱ': return u"ｴ";
    case u'ヵ': return u"ｶ";
    case u'ヶ': return u"ｹ";
    case u'ヷ': return u"ﾜﾞ";
    case u'ヸ': return u"ｲﾞ";
    case u'ヹ': return u"ｴﾞ";
    case u'ヺ': return u"ｦﾞ";
    default: return {};
  }
}

}  // namespace

std::u16string ToFullWidthKatakana(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size() && s[i] != u'*'; ++i) {
    const size_t k = kHalfKana.find(s[i]);
    if (k == std::u16string_view::npos) {
      out += kIdeographicSpace;
      continue;
    }
    // At the last letter next is zero, which equals neither mark, so nothing is read past the end.
    const char16_t next = i + 1 < s.size() ? s[i + 1] : u'\0';
    if (next == kVoicedMark || next == kSemiVoicedMark) {
      // Letters beyond the mark tables keep their plain form.
      if (k < kVoicedKana.size()) {
        out += next == kVoicedMark ? kVoicedKana[k] : kSemiVoicedKana[k];
      } else {
        out += kFullKana[k];
      }
      // The mark is used up with its letter. Left in place it would be looked up alone and add a
      // U+3000.
      ++i;
    } else {
      out += kFullKana[k];
    }
  }
  return out;
}

bool IsAllKana(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    if (!IsKanaUnit(c)) return false;
  }
  return true;
}

std::u16string FoldToHalfWidthKatakana(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    char16_t k = c;
    // The hiragana block lies 0x60 below katakana: か U+304B becomes カ U+30AB.
    if (c >= 0x3041 && c <= 0x3096) k = static_cast<char16_t>(c + 0x60);  // hiragana
    if (k >= 0x30A1 && k <= 0x30FC) {
      std::u16string folded = FoldKatakana(k);
      if (!folded.empty()) {
        out += folded;
        continue;
      }
    }
    // Adds c as it came: ・ lies in the range above but folds to nothing, and the iteration marks
    // lie outside it.
    out += c;
  }
  return out;
}

std::optional<std::u16string> PreeditReadingTracker::Feed(std::u16string_view preedit,
                                                          std::u16string_view commit) {
  if (!commit.empty()) {
    std::u16string reading;
    if (!snapshot_.empty()) {
      reading = snapshot_;
    } else if (IsAllKana(commit)) {
      reading = std::u16string(commit);
    }
    // With the snapshot やまだたろう and たろう still in the preedit, the reading is cut to 6 - 3 = 3
    // units, やまだ, and たろう becomes the new snapshot. The cut uses the old snapshot's length, so it
    // comes before the assignment.
    const bool partial = !preedit.empty() && !snapshot_.empty() &&
                         snapshot_.size() > preedit.size() &&
                         std::u16string_view(snapshot_).ends_with(preedit);
    if (partial) {
      reading.resize(snapshot_.size() - preedit.size());
      snapshot_ = std::u16string(preedit);
    } else {
      // Cleared first, so a remaining preedit that is not kana cannot pass the old reading on to
      // the next commit.
      snapshot_.clear();
      if (IsAllKana(preedit)) snapshot_ = std::u16string(preedit);
    }
    open_ = !preedit.empty();
    return FoldToHalfWidthKatakana(reading);
  }
  if (!preedit.empty()) {
    open_ = true;
    if (IsAllKana(preedit)) snapshot_ = std::u16string(preedit);
    return std::nullopt;
  }
  // Neither: a cancelled composition ends nothing.
  open_ = false;
  snapshot_.clear();
  return std::nullopt;
}

std::optional<std::u16string> PreeditReadingTracker::EndOpen() {
  std::optional<std::u16string> reading;
  if (open_ && !snapshot_.empty()) reading = FoldToHalfWidthKatakana(snapshot_);
  open_ = false;
  snapshot_.clear();
  return reading;
}

}  // namespace kv
