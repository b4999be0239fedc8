/*
 * Turns the base-record controls into one tagged text and, in the same pass, refreshes the
 * fetched-record and state values derived from them. BuildSyosiRecord first splits the publisher
 * field, then walks kSyosiRows in order; a row names the control, the way its separators are
 * normalised, the place that keeps the value and any special work. The classification leaves the
 * common path and goes through AppendBunrui, because it depends on a second control and on the
 * analyser. After the last row the text is finished, shown and measured against the overflow
 * limit.
 */
#include "store/syosi_record.h"

#include <cstdint>
#include <limits>

#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/kobetu_values.h"
#include "formats/normalize_text.h"
#include "formats/tagged_record_text.h"
#include "platform/services.h"
#include "platform/text.h"
#include "store/fetched_syosi_form.h"

namespace kv {
namespace {

using ControlOf = Control* (*)(TMainForm&);
using KeptOf = std::u16string* (*)(FetchedSyosi&, SyosiState&);

// Wraps a member pointer in a plain function, so that controls of different classes fit one table
// column: the return converts each derived pointer to Control*.
template <auto Member>
Control* ControlAt(TMainForm& form) {
  return form.*Member;
}

// The unused SyosiState parameter gives this the same signature as JanAt, which needs the state
// instead; KeptOf can then point to either.
template <auto Member>
std::u16string* KeptAt(FetchedSyosi& fetched, SyosiState&) {
  return &(fetched.*Member);
}

template <size_t I>
std::u16string* WriterAt(FetchedSyosi& fetched, SyosiState&) {
  return &fetched.writer[I];
}

template <size_t I>
std::u16string* WriterYomiAt(FetchedSyosi& fetched, SyosiState&) {
  return &fetched.writerYomi[I];
}

std::u16string* JanAt(FetchedSyosi&, SyosiState& state) { return &state.jan; }

enum class RowWork : uint8_t {
  kPlain,
  kPubYear,  // pubYear from the value
  kIsbn,     // the fetched ISBN without hyphens
  kJan,      // filled from the ISBN field first when empty
  kBunrui,   // analysed, not written back
  kNote,     // stored cut, the memo keeps its whole text
};

// One step of the walk. The address of the kept field is worked out at run time from the objects
// passed to BuildSyosiRecord, so the table itself holds no record data and can be shared by all
// calls.
struct SyosiRow {
  std::u16string_view tag;
  ControlOf control;
  int mode;      // of NormalizeSeparators
  KeptOf kept;   // the fetched-record field set from the value, or null
  RowWork work;
  size_t cut;    // kNote: the stored length
};

constexpr int kFree = kSeparatorsFreeText;
constexpr int kCode = kSeparatorsDelete;

// The record's field order after ",$v" and the withdrawal field. Other
// programs of the suite read these fields by tag, and the order is part of
// the stored format.
const SyosiRow kSyosiRows[] = {
    {u"T1", &ControlAt<&TMainForm::EbookN>, kFree, &KeptAt<&FetchedSyosi::title>,
     RowWork::kPlain, 0},
    {u"T2", &ControlAt<&TMainForm::Ebook2N>, kFree, &KeptAt<&FetchedSyosi::subtitle>,
     RowWork::kPlain, 0},
    {u"t1", &ControlAt<&TMainForm::EbookY>, kFree, &KeptAt<&FetchedSyosi::titleYomi>,
     RowWork::kPlain, 0},
    {u"t2", &ControlAt<&TMainForm::Ebook2Y>, kFree,
     &KeptAt<&FetchedSyosi::subtitleYomi>, RowWork::kPlain, 0},
    {u"S", &ControlAt<&TMainForm::EsrN>, kFree, &KeptAt<&FetchedSyosi::series>,
     RowWork::kPlain, 0},
    {u"s", &ControlAt<&TMainForm::EsrY>, kFree, &KeptAt<&FetchedSyosi::seriesYomi>,
     RowWork::kPlain, 0},
    {u"h", &ControlAt<&TMainForm::Ekanzi>, kFree, nullptr, RowWork::kPlain, 0},
    {u"A1", &ControlAt<&TMainForm::EwriterN>, kFree, &WriterAt<0>, RowWork::kPlain, 0},
    {u"A2", &ControlAt<&TMainForm::Ewriter2N>, kFree, &WriterAt<1>, RowWork::kPlain, 0},
    {u"A3", &ControlAt<&TMainForm::Ewriter3N>, kFree, &WriterAt<2>, RowWork::kPlain, 0},
    {u"A4", &ControlAt<&TMainForm::Ewriter4N>, kFree, &WriterAt<3>, RowWork::kPlain, 0},
    {u"a1", &ControlAt<&TMainForm::EwriterY>, kFree, &WriterYomiAt<0>, RowWork::kPlain, 0},
    {u"a2", &ControlAt<&TMainForm::Ewriter2Y>, kFree, &WriterYomiAt<1>, RowWork::kPlain, 0},
    {u"a3", &ControlAt<&TMainForm::Ewriter3Y>, kFree, &WriterYomiAt<2>, RowWork::kPlain, 0},
    {u"a4", &ControlAt<&TMainForm::Ewriter4Y>, kFree, &WriterYomiAt<3>, RowWork::kPlain, 0},
    {u"J", &ControlAt<&TMainForm::Egensyo>, kFree, &KeptAt<&FetchedSyosi::gensyo>,
     RowWork::kPlain, 0},
    {u"K", &ControlAt<&TMainForm::EkenmeiN>, kFree, &KeptAt<&FetchedSyosi::kenmei>,
     RowWork::kPlain, 0},
    {u"k", &ControlAt<&TMainForm::EkenmeiY>, kFree, &KeptAt<&FetchedSyosi::kenmeiYomi>,
     RowWork::kPlain, 0},
    {u"H", &ControlAt<&TMainForm::Ehanb>, kFree, nullptr, RowWork::kPlain, 0},
    {u"P", &ControlAt<&TMainForm::EpubN>, kFree, &KeptAt<&FetchedSyosi::publisher>,
     RowWork::kPlain, 0},
    {u"V", &ControlAt<&TMainForm::EpubYomi>, kFree, nullptr, RowWork::kPlain, 0},
    {u"p", &ControlAt<&TMainForm::EpubY>, kCode, nullptr, RowWork::kPubYear, 0},
    {u"g", &ControlAt<&TMainForm::Epage>, kCode, nullptr, RowWork::kPlain, 0},
    {u"z", &ControlAt<&TMainForm::Esize>, kCode, nullptr, RowWork::kPlain, 0},
    {u"i", &ControlAt<&TMainForm::Eisbn>, kCode, nullptr, RowWork::kIsbn, 0},
    {u"j", &ControlAt<&TMainForm::Ljan>, kCode, &JanAt,
     RowWork::kJan, 0},
    {u"m", &ControlAt<&TMainForm::Ekanren>, kFree, nullptr, RowWork::kPlain, 0},
    {u"n", &ControlAt<&TMainForm::Etokki>, kFree, nullptr, RowWork::kPlain, 0},
    {u"b", &ControlAt<&TMainForm::Ebunrui>, kCode, nullptr, RowWork::kBunrui, 0},
    {u"C", &ControlAt<&TMainForm::Eteika>, kCode, nullptr, RowWork::kPlain, 0},
    {u"L", &ControlAt<&TMainForm::Ezenkoku>, kCode, nullptr, RowWork::kPlain, 0},
    {u"Q", &ControlAt<&TMainForm::EsyosiID>, kCode, nullptr, RowWork::kPlain, 0},
    {u"D", &ControlAt<&TMainForm::Mtyuuki>, kFree, &KeptAt<&FetchedSyosi::tyuuki>,
     RowWork::kNote, kTyuukiStoredUnits},
    {u"N", &ControlAt<&TMainForm::Mnaiyou>, kFree, &KeptAt<&FetchedSyosi::naiyou>,
     RowWork::kNote, kNoteStoredUnits},
    {u"I", &ControlAt<&TMainForm::Msyuuroku>, kFree, &KeptAt<&FetchedSyosi::syuuroku>,
     RowWork::kNote, kNoteStoredUnits},
    {u"W", &ControlAt<&TMainForm::Mmokuzi>, kFree, &KeptAt<&FetchedSyosi::mokuzi>,
     RowWork::kNote, kNoteStoredUnits},
    {u"x", &ControlAt<&TMainForm::Msankou>, kFree, &KeptAt<&FetchedSyosi::sankou>,
     RowWork::kPlain, 0},
};

// The 16-bit binary fields take the leading integer only when it fits; any
// other value is stored as 0, the field's "no value".
int16_t LeadingInt16(std::u16string_view text) {
  return static_cast<int16_t>(LeadingIntInRange(text, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max(), 0));
}

// Before the publisher's field is built: "name‖reading" typed or handed
// over in the publisher field.
void SplitPublisher(TMainForm& form) {
  // This may refer to the control's own text, so both halves are copied out before the first
  // SetText replaces it.
  const std::u16string& publisher = form.EpubN->Text();
  const size_t bar = publisher.find(u'\u2016');
  // Without a bar a reading already in EpubYomi is kept. With one, the first bar splits: "A‖B‖C"
  // gives the name "A" and the reading "B‖C", and "A‖" empties the reading.
  if (bar == std::u16string::npos) return;
  std::u16string name = publisher.substr(0, bar);
  std::u16string reading = publisher.substr(bar + 1);
  form.EpubN->SetText(std::move(name));
  form.EpubYomi->SetText(std::move(reading));
}

void AppendBunrui(TMainForm& form, std::u16string& text, KobetuValues& kobetu,
                  FetchedSyosi& fetched, BunruiAnalyzer& analyzer) {
  Control* bunrui = form.Ebunrui;
  // The second classification control only steps in for an empty first one. Its text is put into
  // Ebunrui, so the form shows what the record was built from.
  if (bunrui->Text().empty() && !form.Ebunrui2->Text().empty()) {
    bunrui->SetText(form.Ebunrui2->Text());
  }
  if (bunrui->Text().empty()) return;
  // Only the local value is normalised and analysed; the control keeps the typed text, unlike the
  // controls of the other plain rows.
  std::u16string value = NormalizeSeparators(kSeparatorsDelete, bunrui->Text());
  // An empty value leaves the analyser's digit as some earlier call left
  // it, possibly for another record.
  analyzer.bunruiMainDigit = kNoBunruiDigit;
  value = analyzer.AnalyzeBunrui(value, kBunruiBasic);
  bunrui->SetTag(analyzer.bunruiMainDigit);
  const int digit = bunrui->Tag();
  // Digits 0 to 9 are kept and anything else becomes 10, which fits the int8_t field: 4 stays 4,
  // while -1 and 12 both give 10.
  kobetu.recordBunruiDigit = static_cast<int8_t>(digit >= 0 && digit <= 9 ? digit : 10);
  kobetu.bunruiNumber = LeadingInt16(value);
  AppendTaggedField(text, u"b", value);
  // The label form is made from the basic form, after the digit has been taken; whatever this
  // second call does to the analyser's digit no longer reaches the record.
  fetched.bunrui = analyzer.AnalyzeBunrui(value, kBunruiLabel);
}

}  // namespace

// The three phrases are applied in turn, each to what the one before left over, so the text ends
// at the earliest cut. A text that starts with a phrase becomes empty.
std::u16string TruncateAtNotePhrases(std::u16string text) {
  struct Phrase {
    std::u16string_view withBracket;
    std::u16string_view bare;
  };
  static constexpr Phrase kPhrases[] = {
      {u"（BOOKデータベースより", u"BOOKデータベースより"},
      {u"（年表あり", u"年表あり"},
      {u"《注記", u"注記"},
  };
  for (const Phrase& phrase : kPhrases) {
    size_t at = text.find(phrase.withBracket);
    // The bare form counts only when the bracketed one is nowhere in the text: in "x注記y《注記z" the
    // cut falls at "《注記" and leaves "x注記y".
    if (at == std::u16string::npos) at = text.find(phrase.bare);
    if (at != std::u16string::npos) text.resize(at);
  }
  return text;
}

void BuildSyosiRecord(TMainForm& form, SyosiState& state, FetchedSyosi& fetched,
                      KobetuValues& kobetu, BunruiAnalyzer& analyzer, MessageBoxes& messages) {
  // Must come before the loop, since the name and the reading are separate rows that read EpubN
  // and EpubYomi.
  SplitPublisher(form);
  std::u16string text = StartTaggedRecord(form.Eznum->Text());
  // The title is taken even when empty, so no title of an earlier record remains. For a non-empty
  // title the T1 row later overwrites this with the normalised text.
  fetched.title = form.EbookN->Text();
  AppendZyosekiField(text, form.CBzyoseki->Tag());

  for (const SyosiRow& row : kSyosiRows) {
    Control* control = row.control(form);
    // Handled before the test for an empty control, because an empty Ebunrui may still be filled
    // from Ebunrui2.
    if (row.work == RowWork::kBunrui) {
      AppendBunrui(form, text, kobetu, fetched, analyzer);
      continue;
    }
    // Relies on the "i" row standing before "j" in the table: by now a non-empty ISBN field has
    // been normalised. If nothing comes out of it, the next test skips the row.
    if (row.work == RowWork::kJan && control->Text().empty()) {
      control->SetText(NormalizeIsbn(form.Eisbn->Text()));
    }
    if (control->Text().empty()) continue;
    // The value is read back from the control after the write, so the record stores what the
    // control really holds.
    control->SetText(NormalizeSeparators(row.mode, control->Text()));
    std::u16string value = control->Text();
    switch (row.work) {
      case RowWork::kPubYear:
        state.pubYear = LeadingInt16(value);
        break;
      case RowWork::kIsbn:
        fetched.isbn = NormalizeIsbn(value);
        break;
      case RowWork::kNote:
        // The phrases go first, then the length is cut. With a limit of 500 and "（BOOKデータベースより"
        // starting at offset 495, cutting first would leave "（BOOK", which no phrase matches.
        value = CutUnits(TruncateAtNotePhrases(std::move(value)), row.cut);
        break;
      default:
        break;
    }
    // Runs after the switch, so a note is kept in its shortened form, equal to what is appended.
    if (row.kept != nullptr) *row.kept(fetched, state) = value;
    AppendTaggedField(text, row.tag, value);
  }

  text = FinishTaggedRecord(std::move(text));
  state.syosiRecordText = text;
  form.Mbsyosi->SetText(std::u16string(text));
  // Lengths count UTF-16 units of the finished text. A text of 1,200 units shows 1200 here and
  // 2400 in the second label, whatever its encoded size.
  form.Lkihonsize->SetText(IntText(static_cast<int64_t>(text.size())));
  form.Lkihonsize2->SetText(IntText(static_cast<int64_t>(text.size()) * 2));

  // The limit itself still passes: 4000 units clear the flag, 4001 set it. The else branch is
  // needed to undo the sign of an earlier build that was too long.
  if (text.size() > kSyosiOverflowUnits) {
    messages.Info(u"データがオーバーフローしました。\n"
                  u"一部のデータを削除して総データを小さくして下さい。");
    form.PCbase->SetActivePage(form.TSbasesyousai);
    form.Loverflow->Show();
    state.recordOverflowFlag = 1;
  } else {
    form.Loverflow->Hide();
    state.recordOverflowFlag = 0;
  }
}

}  // namespace kv
