#include "store/kobetu_record.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/normalize_text.h"
#include "formats/price_arithmetic.h"
#include "formats/tagged_record_text.h"
#include "platform/text.h"
#include "store/kobetu_parser.h"

namespace kv {
namespace {

constexpr int64_t kFirstUkeireDate = 19500000;
constexpr int64_t kLastUkeireDate = 20500000;
constexpr int64_t kFirstSchoolYear = 1950;
constexpr int64_t kLastSchoolYear = 2050;
constexpr int64_t kLastMiseCode = 256;
constexpr int64_t kLastHukuCopyNumber = 250;
constexpr size_t kMiseNameUnits = 30;
// Below this many units the byte-size label shows the bytes; the parser's
// buffer takes no longer text.
constexpr size_t kKobetuBufferUnits = 2048;

// A value outside the stored field's type becomes 0, as an out-of-range
// code does.
template <class T>
T Narrow(int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return 0;
  return static_cast<T>(value);
}

// A combo's item text as it is stored. Typed texts and quoted list names
// may hold ASCII commas, which would let a value open a field of its own.
std::u16string ComboValue(const ComboBox& box) {
  std::u16string value = box.Text();
  std::replace(value.begin(), value.end(), u',', u'\uFF0C');
  return value;
}

// The control shows the normalised text before it is stored.
std::u16string WriteBack(Edit& edit, int mode) {
  std::u16string text = NormalizeSeparators(mode, edit.Text());
  edit.SetText(text);
  return text;
}

// One combo: when it is not empty, its field is appended and true returned.
// Its code is read from the combo's own text, before the comma rule.
bool AppendCombo(std::u16string& record, std::u16string_view tag, const ComboBox& box) {
  if (box.Text().empty()) return false;
  AppendTaggedField(record, tag, ComboValue(box));
  return true;
}

void AppendClassification(TMainForm& form, KobetuValues& kobetu, BunruiAnalyzer& analyzer,
                          std::u16string& record) {
  Edit& bunrui2 = *form.Ebunrui2;
  if (!form.Ebunrui->Text().empty() && bunrui2.Text().empty()) {
    bunrui2.SetText(form.Ebunrui->Text());
  }
  if (bunrui2.Text().empty()) return;

  const std::u16string source = NormalizeSeparators(kSeparatorsDelete, bunrui2.Text());
  // The analyser keeps its digit over an empty text; a digit left by
  // another record must never become this one's.
  analyzer.bunruiMainDigit = kNoBunruiDigit;
  const bool freeScheme =
      form.CBbunAL->Checked() && !source.empty() && IsKobetuBunruiLetter(source[0]);
  const std::u16string result = freeScheme ? analyzer.AnalyzeKobetuBunrui(source)
                                           : analyzer.AnalyzeBunrui(source, kBunruiKobetu);
  if (IsBunruiError(result)) {
    bunrui2.SetTag(kNoBunruiDigit);
    kobetu.recordBunruiDigit = kNoBunruiDigit;
    return;
  }
  if (result.empty()) return;

  kobetu.bunruiNumber = Narrow<int16_t>(LeadingInt(result));
  const int digit = analyzer.bunruiMainDigit;
  bunrui2.SetTag(digit);
  if (digit >= 0 && digit < kNoBunruiDigit) kobetu.recordBunruiDigit = static_cast<int8_t>(digit);
  if (kobetu.recordBunruiDigit < 0 || kobetu.recordBunruiDigit > kNoBunruiDigit) {
    kobetu.recordBunruiDigit = kNoBunruiDigit;
  }
  AppendTaggedField(record, u"b", result);
  kobetu.kobetuBunruiText = result;
}

void AppendMise(const ComboBox& mise, KobetuValues& kobetu, std::u16string& record) {
  if (mise.Text().empty()) return;
  const std::u16string value = ComboValue(mise);
  AppendTaggedField(record, u"M", value);
  kobetu.miseCode = static_cast<int16_t>(LeadingIntInRange(mise.Text(), 0, kLastMiseCode, 0));
  const size_t colon = value.find(u':');
  kobetu.miseNameText = colon == std::u16string::npos
                            ? value
                            : CutUnits(std::u16string_view(value).substr(colon + 1),
                                       kMiseNameUnits);
}

// The purchase price and the tax-included price; an empty one is computed
// first, from the list price, the rates of this record and the rules
// selected now.
void AppendPrices(TMainForm& form, int discountRate, int taxRate, KobetuValues& kobetu,
                  std::u16string& record) {
  const int discountRounding = form.CBwsiki->ItemIndex();
  const int taxRounding = form.CBzsiki->ItemIndex();

  bool computed = false;
  ComputedPrices prices;
  if (form.Ekprice->Text().empty()) {
    prices = ComputePurchasePrice(LeadingInt(form.Eteika->Text()), discountRate, taxRate,
                                  discountRounding, taxRounding);
    form.Ekprice->SetText(IntText(prices.purchasePrice));
    computed = true;
  }
  const std::u16string kprice = WriteBack(*form.Ekprice, kSeparatorsDelete);
  AppendTaggedField(record, u"c", kprice);
  kobetu.purchasePrice = Narrow<int32_t>(LeadingInt(kprice));

  if (form.Ezprice->Text().empty()) {
    // With both prices computed, discount rule 0 takes the tax from the
    // unrounded purchase price; a typed purchase price is taxed as typed.
    const int32_t zprice =
        computed ? prices.taxIncludedPrice
                 : ComputeTaxIncludedPrice(kobetu.purchasePrice, taxRate, taxRounding);
    form.Ezprice->SetText(IntText(zprice));
  }
  AppendTaggedField(record, u"d", WriteBack(*form.Ezprice, kSeparatorsDelete));
}

void AppendUkeireDate(Edit& ukey, KobetuValues& kobetu, std::u16string& record) {
  if (ukey.Text().empty()) return;
  const std::u16string text = WriteBack(ukey, kSeparatorsDelete);
  AppendTaggedField(record, u"u", text);
  kobetu.ukeireDateText = text;
  const UkeireDateValue date = ParseDateText(text);
  kobetu.ukeireDate = date.date >= kFirstUkeireDate && date.date <= kLastUkeireDate
                          ? static_cast<int32_t>(date.date)
                          : 0;
  kobetu.ukeireSchoolYear =
      date.schoolYear >= kFirstSchoolYear && date.schoolYear <= kLastSchoolYear
          ? static_cast<int16_t>(date.schoolYear)
          : 0;
}

void AppendHukuhon(TMainForm& form, KobetuValues& kobetu, std::u16string& record) {
  if (form.Ehukuref->Text().empty()) return;
  const std::u16string group = WriteBack(*form.Ehukuref, kSeparatorsDelete);
  AppendTaggedField(record, u"R", group);
  const int64_t groupNumber = LeadingInt(group);
  kobetu.hukuGroupNumber = groupNumber < 0 ? 0 : Narrow<int16_t>(groupNumber);

  // The copy number only belongs to a group given in this record.
  if (form.Ehukuhon->Text().empty() || kobetu.hukuGroupNumber <= 0) return;
  const std::u16string copy = WriteBack(*form.Ehukuhon, kSeparatorsDelete);
  AppendTaggedField(record, u"r", copy);
  kobetu.hukuCopyNumber =
      static_cast<int16_t>(LeadingIntInRange(copy, 0, kLastHukuCopyNumber, 0));
}

// The bibliographic values repeated in the holdings record; the fields that
// are cut keep their whole normalised text in the control.
void AppendBibliographicCopies(TMainForm& form, std::u16string& record) {
  struct Copy {
    Edit* edit;
    std::u16string_view tag;
    int mode;
    size_t units;  // 0: the whole text
  };
  const Copy copies[] = {
      {form.Eisbn, u"i", kSeparatorsDelete, 0},    {form.Ezenkoku, u"L", kSeparatorsDelete, 0},
      {form.EsyosiID, u"Q", kSeparatorsDelete, 0}, {form.Eteika, u"C", kSeparatorsDelete, 0},
      {form.EpubY, u"p", kSeparatorsDelete, 4},    {form.EbookN, u"T", kSeparatorsFreeText, 0},
      {form.Esize, u"z", kSeparatorsDelete, 10},   {form.Epage, u"g", kSeparatorsDelete, 4},
  };
  for (const Copy& copy : copies) {
    if (copy.edit->Text().empty()) continue;
    const std::u16string text = WriteBack(*copy.edit, copy.mode);
    AppendTaggedField(record, copy.tag, copy.units == 0 ? text : CutUnits(text, copy.units));
  }
}

}  // namespace

void BuildKobetuRecord(TMainForm& form, KobetuValues& kobetu, BunruiAnalyzer& analyzer) {
  kobetu.purchasePrice = 0;
  kobetu.ukeireDate = 0;
  // Reset with the date it belongs to, so that a record without a date
  // carries no school year of an earlier build.
  kobetu.ukeireSchoolYear = 0;
  kobetu.genboKeyText.clear();
  kobetu.tosyoKigouText.clear();
  kobetu.ukeireDateText.clear();
  kobetu.tuikaKeyText.clear();
  kobetu.kobetuBunruiText.clear();
  kobetu.miseNameText.clear();
  kobetu.kobetuRecordText.clear();
  int discountRate = 0;
  int taxRate = 0;

  std::u16string record = StartTaggedRecord(form.Eznum->Text());
  if (const int mark = AppendZyosekiField(record, form.CBzyoseki->Tag()); mark != 0) {
    kobetu.kobetuZyosekiMark = static_cast<uint8_t>(mark);
  }

  kobetu.siryouCode = 0;
  if (AppendCombo(record, u"q", *form.CBsiryou)) {
    kobetu.siryouCode = static_cast<int16_t>(ParseSmallCount(form.CBsiryou->Text()));
  }

  AppendClassification(form, kobetu, analyzer, record);
  AppendMise(*form.CBmise, kobetu, record);

  if (!form.Ewari->Text().empty()) {
    const std::u16string wari = WriteBack(*form.Ewari, kSeparatorsDelete);
    AppendTaggedField(record, u"w", wari);
    discountRate = PercentFromText(wari);
  }
  if (!form.Eszei->Text().empty()) {
    const std::u16string szei = WriteBack(*form.Eszei, kSeparatorsDelete);
    AppendTaggedField(record, u"E", szei);
    taxRate = PercentFromText(szei);
  }
  AppendPrices(form, discountRate, taxRate, kobetu, record);

  if (AppendCombo(record, u"Y", *form.CBhimoku)) {
    kobetu.himokuCode = Narrow<int16_t>(LeadingInt(form.CBhimoku->Text()));
  }
  AppendUkeireDate(*form.Eukey, kobetu, record);

  kobetu.syubetuCode = 0;
  if (AppendCombo(record, u"y", *form.CBsyubetu)) {
    kobetu.syubetuCode = static_cast<int16_t>(ParseSmallCount(form.CBsyubetu->Text()));
  }
  AppendCombo(record, u"X", *form.CBwsiki);
  AppendCombo(record, u"e", *form.CBzsiki);

  kobetu.betuCode = 0;
  if (AppendCombo(record, u"B", *form.CBbetu)) {
    kobetu.betuCode = static_cast<int16_t>(ParseSmallCount(form.CBbetu->Text()));
  }
  if (AppendCombo(record, u"Z", *form.CBkyouka)) {
    kobetu.kyoukaCode = Narrow<int16_t>(
        ParseKyoukaCode(form.CBkyouka->Text(), form.CBkyouka->Items().Items()));
  }
  AppendCombo(record, u"F", *form.CBtana);

  if (!form.Egenbo->Text().empty()) {
    kobetu.genboKeyText = WriteBack(*form.Egenbo, kSeparatorsDelete);
    AppendTaggedField(record, u"G", kobetu.genboKeyText);
  }
  if (!form.Etosyo->Text().empty()) {
    kobetu.tosyoKigouText = WriteBack(*form.Etosyo, kSeparatorsDelete);
    AppendTaggedField(record, u"f", kobetu.tosyoKigouText);
  }
  AppendCombo(record, u"o", *form.CBkinka);

  AppendHukuhon(form, kobetu, record);

  if (!form.Etuika->Text().empty()) {
    kobetu.tuikaKeyText = WriteBack(*form.Etuika, kSeparatorsFreeText);
    AppendTaggedField(record, u"O", kobetu.tuikaKeyText);
  }
  AppendBibliographicCopies(form, record);

  kobetu.kobetuRecordText = FinishTaggedRecord(std::move(record));
  form.Mlsyosi->SetText(kobetu.kobetuRecordText);

  kobetu.kariTourokuFlag = 0;
  const int bunrui2Tag = form.Ebunrui2->Tag();
  if (kobetu.recordBunruiDigit == kNoBunruiDigit && bunrui2Tag >= 0 &&
      bunrui2Tag < kNoBunruiDigit) {
    kobetu.recordBunruiDigit = static_cast<int8_t>(bunrui2Tag);
  }
  if (kobetu.recordBunruiDigit == kNoBunruiDigit || kobetu.himokuCode == 0) {
    kobetu.kariTourokuFlag = 1;
  }

  const size_t units = form.Mlsyosi->Text().size();
  form.Lkobetusize->SetCaption(IntText(static_cast<int64_t>(units)));
  form.Lkobetusize2->SetCaption(
      units < kKobetuBufferUnits ? IntText(2 * static_cast<int64_t>(units)) : u"0");
}

}  // namespace kv
