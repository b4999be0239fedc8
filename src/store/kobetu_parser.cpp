/*
 * Turns the holdings record, held as tagged text in Mlsyosi, into the values of the form's
 * controls, and converts typed dates, counts and subject codes into numbers. The load walks the
 * tagged fields once, sending each to its control, and gathers the withdrawal state and the two
 * rates on the way; the state is put on its check box only after the walk. The parsers at the end
 * keep no state and answer unusable input with a number rather than an error.
 */
#include "store/kobetu_parser.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "form/main_form.h"
#include "formats/kobetu_values.h"
#include "formats/price_arithmetic.h"
#include "formats/tagged_record_text.h"
#include "platform/text.h"

namespace kv {
namespace {

// Both bounds are inclusive and apply only to a date typed without separators.
constexpr int64_t kFirstUkeireDate = 19500000;
constexpr int64_t kLastUkeireDate = 20500000;

// The school year starts in April: March 2024 belongs to 2023, April 2024 to 2024.
int64_t SchoolYearOf(int64_t year, int64_t month) { return month < 4 ? year - 1 : year; }

// Y × 10000 + M × 100 + D without overflow on absurd input.
int64_t DateNumber(int64_t year, int64_t month, int64_t day) {
  // Year 2024, month 4, day 1 gives 20240401. An overflow at any step gives 0; the parts are not
  // checked against the calendar.
  int64_t value = 0;
  if (__builtin_mul_overflow(year, int64_t{10000}, &value)) return 0;
  int64_t part = 0;
  if (__builtin_mul_overflow(month, int64_t{100}, &part)) return 0;
  if (__builtin_add_overflow(value, part, &value)) return 0;
  if (__builtin_add_overflow(value, day, &value)) return 0;
  return value;
}

void SetEditText(Control* control, std::u16string_view value) {
  control->SetText(std::u16string(value));
}

}  // namespace

void PutZyosekiState(CheckBox& box, int& mode) {
  // The mode is the caller's own variable, so an unknown value is corrected there too, not only on
  // the box.
  if (mode != 1 && mode != 2) mode = 0;
  // The state is put directly: a change of Checked from code would run the
  // box's click handler, which steps the state on.
  std::function<void()> onClick = std::move(box.OnClick);
  // A moved-from std::function may still hold a target, so it is emptied explicitly. The scope
  // guard puts the handler back on every way out, including an exception.
  box.OnClick = nullptr;
  ScopeExit restore([&] { box.OnClick = std::move(onClick); });
  box.SetChecked(mode != 0);
  box.SetCaption(mode == 2 ? u"不明資料" : u"除籍資料");
  box.SetTag(mode);
}

// Fields missing from the record leave their controls, zyosekiMode and the rates as they were, so
// the form should be reset before a load.
void LoadKobetuRecordToForm(TMainForm& form, const KobetuValues& kobetu, int webDisplayLevel,
                            int& zyosekiMode, PriceRates& rates) {
  form.PnoKobetukan->Hide();
  const std::u16string text = form.Mlsyosi->Text();
  // Without a "$v" field there are no holdings to show. The notice panel appears and the routine
  // returns before any edit, the withdrawal box or the rates are touched.
  if (text.find(u"$v") == std::u16string::npos) {
    form.SBhelp->SetPanelText(1, u"個別館データなし");
    form.PnoKobetukan->Show();
    return;
  }
  form.SBhelp->SetPanelText(1, kobetu.kariTourokuFlag == 1 ? u"仮登録" : u"");
  // The tens of the level select the item: level 21 gives index 2.
  form.CBsyozou->SetItemIndex(webDisplayLevel / 10);
  form.Lkobetusize->SetCaption(IntText(static_cast<int64_t>(text.size())));

  std::u16string buffer = FitFixedBuffer(text, kBuffer2048);
  if (buffer.find(kTaggedFieldMark) != std::u16string::npos) {
    // Two bytes for each UTF-16 unit, counted on the fitted buffer before it is cut at the end
    // mark; the label above counts the units of the whole text.
    form.Lkobetusize2->SetCaption(IntText(2 * static_cast<int64_t>(buffer.size())));
    // The end mark ends the record: nothing after it is read.
    const size_t end = buffer.find(kTaggedRecordEnd);
    if (end != std::u16string::npos) buffer.resize(end + kTaggedRecordEnd.size());

    // Tags are case-sensitive: 'B' and 'b' go to different controls. If a tag occurs twice, the
    // later value stays.
    ScanTaggedFields(buffer, [&](char16_t tag, std::u16string_view value) {
      switch (tag) {
        case u'B': SetEditText(form.CBbetu, value); break;
        case u'F': SetEditText(form.CBtana, value); break;
        case u'G': SetEditText(form.Egenbo, value); break;
        case u'L': SetEditText(form.Ezenkoku, value); break;
        case u'M': SetEditText(form.CBmise, value); break;
        case u'O': SetEditText(form.Etuika, value); break;
        case u'Q': SetEditText(form.EsyosiID, value); break;
        case u'R': SetEditText(form.Ehukuref, value); break;
        case u'Y': SetEditText(form.CBhimoku, value); break;
        case u'Z': SetEditText(form.CBkyouka, value); break;
        case u'b': SetEditText(form.Ebunrui2, value); break;
        case u'c': SetEditText(form.Ekprice, value); break;
        case u'd': SetEditText(form.Ezprice, value); break;
        case u'f': SetEditText(form.Etosyo, value); break;
        case u'o': SetEditText(form.CBkinka, value); break;
        case u'q': SetEditText(form.CBsiryou, value); break;
        case u'r': SetEditText(form.Ehukuhon, value); break;
        case u'u': SetEditText(form.Eukey, value); break;
        case u'y': SetEditText(form.CBsyubetu, value); break;
        case u'E':
          SetEditText(form.Eszei, value);
          // The rate is updated with the text, so that price calculations use the percentage of
          // the loaded record.
          rates.taxRate = PercentFromText(value);
          break;
        case u'w':
          SetEditText(form.Ewari, value);
          rates.discountRate = PercentFromText(value);
          break;
        case u'X': {
          // These two formula fields hold a number that is used as the item index, unlike the code
          // combos above, which receive the text itself. Anything outside the range falls back to
          // index 0.
          const int n = LeadingIntInRange(value, kDiscountWithTax, kDiscountRound, 0);
          form.CBwsiki->SetItemIndex(n);
          break;
        }
        case u'e': {
          const int n = LeadingIntInRange(value, kTaxTruncate, kTaxRound, 0);
          form.CBzsiki->SetItemIndex(n);
          break;
        }
        case u'U':
          // Only the first character counts. Any other value keeps the mode the caller passed in,
          // so it must be 0 beforehand for an item that is not withdrawn.
          if (!value.empty() && value[0] == u'1') zyosekiMode = 1;
          if (!value.empty() && value[0] == u'2') zyosekiMode = 2;
          break;
        default:  // v, i, C, p, T, z, g: the bibliographic record restores them
          break;
      }
    });
  }

  PutZyosekiState(*form.CBzyoseki, zyosekiMode);
}

UkeireDateValue ParseDateText(std::u16string_view text) {
  std::u16string rewritten(text);
  // Points and slashes become commas, so "2024.4.1", "2024/4/1" and "2024,4,1" split alike.
  std::replace(rewritten.begin(), rewritten.end(), u'.', u',');
  std::replace(rewritten.begin(), rewritten.end(), u'/', u',');
  const std::vector<std::u16string> items = SplitCommaText(rewritten);

  UkeireDateValue result;
  if (items.size() >= 2) {
    const int64_t year = LeadingInt(items[0]);
    const int64_t month = LeadingInt(items[1]);
    // A missing day counts as 0: "2024/3" gives date 20240300 and school year 2023.
    const int64_t day = items.size() >= 3 ? LeadingInt(items[2]) : 0;
    result.date = DateNumber(year, month, day);
    result.schoolYear = SchoolYearOf(year, month);
    return result;
  }
  // Typed without separators.
  result.date = LeadingInt(rewritten);
  // A number outside the range is still returned as the date, but no school year is derived from
  // it. 20240315 splits into year 2024 and month 3, giving 2023.
  if (result.date >= kFirstUkeireDate && result.date <= kLastUkeireDate) {
    result.schoolYear = SchoolYearOf(result.date / 10000, result.date / 100 % 100);
  }
  return result;
}

int ParseSmallCount(std::u16string_view text) {
  if (text.empty()) return 0;
  return LeadingIntInRange(text, 1, 99, 0);
}

int ParseKyoukaCode(std::u16string_view text, const std::vector<std::u16string>& kyoukaItems) {
  // These two are tested first because their second character is a letter, which the numeric
  // reading below could not turn into a code.
  if (text.find(u"0a:") != std::u16string_view::npos) return 0;
  if (text.find(u"0b:") != std::u16string_view::npos) return 1;

  std::u16string key;
  if (text.find(u':') != std::u16string_view::npos) {
    // Read from the second unit on, as the suite's other programs read it.
    const int64_t n = LeadingInt(text.substr(1));
    // The code is one above the number read: "a12:" gives 12 and returns 13. A number outside 1 to
    // 149 falls through to the search by name.
    if (n >= 1 && n <= 149) return static_cast<int>(n + 1);
    std::u16string copy(text);
    std::replace(copy.begin(), copy.end(), u':', u',');
    const std::vector<std::u16string> items = SplitCommaText(copy);
    // The part after the colon is the name to look for; the first part serves only when the split
    // yields nothing else.
    if (items.size() >= 2) {
      key = items[1];
    } else if (!items.empty()) {
      key = items[0];
    }
  } else {
    key.assign(text);
  }
  if (key.empty()) return 0;

  // The first item containing the key anywhere wins, so a short key may match a longer name and
  // the list order decides. The first two items are not searched, and no match gives 0.
  for (size_t i = 2; i < kyoukaItems.size(); ++i) {
    if (kyoukaItems[i].find(key) != std::u16string::npos) return static_cast<int>(i) - 1;
  }
  return 0;
}

}  // namespace kv
