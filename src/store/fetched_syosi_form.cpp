/*
 * Carries one looked-up bibliographic record from an empty state to the entry form, with
 * FetchedSyosi as the shared store. ResetFetchedSyosi clears that store together with the values
 * of the record being edited, ApplyFetchedSyosiExtras rearranges the note texts once the fields
 * are filled, and ShowFetchedSyosi copies the fields into the controls. The extras have to run
 * before the display, because they change naiyou, mokuzi and syuuroku, which the display writes
 * out.
 */
#include "store/fetched_syosi_form.h"

#include <string>
#include <utility>

#include "form/main_form.h"
#include "formats/bunrui_analyzer.h"
#include "formats/store_state.h"
#include "program/lookup_state.h"
#include "program/open_record.h"
#include "program/syosi_state.h"

namespace kv {

void ResetFetchedSyosi(TMainForm& form, OpenRecord& record, LookupState& lookup,
                       SyosiState& syosi, StoreState& store, BunruiAnalyzer& analyzer) {
  form.Bndlsai->Hide();
  form.Lkaritouroku->Hide();
  form.Lkaritouroku->SetHint(u"");

  syosi.recordOverflowFlag = 0;
  syosi.pubYear = 0;
  syosi.kinkanMarkPos = 0;
  syosi.syosiNasiMarkPos = 0;
  syosi.ndlResearchMarkPos = 0;
  syosi.opacResearchMarkPos = 0;
  store.tourokuStatusCode = 0;
  store.provisionalFlags = 0;
  lookup.noSyosiFlag = 0;
  record.existingRecordFlag = 0;
  lookup.listPrice = 0;
  // Zero would be a real main class, so the empty state is kNoBunruiDigit, one past the digits 0
  // to 9.
  analyzer.bunruiMainDigit = kNoBunruiDigit;

  KobetuValues& kobetu = store.kobetu;
  // BuildKobetuRecord sets several of these, such as himokuCode, miseCode, kyoukaCode and the
  // hukuhon numbers, only when their control holds text. Without the zeros here, an empty control
  // would leave the previous record's code in place.
  kobetu.betuCode = 0;
  kobetu.ukeireDate = 0;
  kobetu.ukeireSchoolYear = 0;
  kobetu.syubetuCode = 0;
  kobetu.siryouCode = 0;
  kobetu.kobetuZyosekiMark = 0;
  kobetu.bunruiNumber = 0;
  kobetu.kyoukaCode = 0;
  kobetu.purchasePrice = 0;
  kobetu.himokuCode = 0;
  kobetu.miseCode = 0;
  kobetu.hukuGroupNumber = 0;
  kobetu.hukuCopyNumber = 0;
  kobetu.recordBunruiDigit = kNoBunruiDigit;
  // The key texts go with the values they were derived from; every build
  // sets them again before anything reads them.
  kobetu.kobetuBunruiText.clear();
  kobetu.miseNameText.clear();
  kobetu.genboKeyText.clear();
  kobetu.tosyoKigouText.clear();
  kobetu.tuikaKeyText.clear();

  FetchedSyosi& fetched = lookup.fetchedSyosi;
  // The note is moved out before the whole struct is replaced and put back after it, so a field
  // added to FetchedSyosi is cleared without a line of its own here.
  std::u16string researchNote = std::move(fetched.researchNote);
  fetched = FetchedSyosi{};
  fetched.researchNote = std::move(researchNote);
  // The creator links go together: the ids the record parser found and
  // their pages in the fetched record. The JAN is the builder's alone.
  for (std::u16string& id : syosi.writerCreatorId) id.clear();

  for (ComboBox* box : {form.CBkenmeiN, form.CBkenmeiY, form.CBkenmeiU}) {
    box->Items().Clear();
    box->SetItemIndex(-1);
  }
  // Setting the index to -1 when nothing was selected keeps typed text, so the text is emptied
  // separately.
  form.CBkenmeiN->SetText(u"");
}

void ApplyFetchedSyosiExtras(TMainForm& form, FetchedSyosi& fetched) {
  Button* const tenkyo[4] = {form.Btenkyo_w1, form.Btenkyo_w2, form.Btenkyo_w3,
                             form.Btenkyo_w4};
  // Buttons are only switched on here; ResetEntryForm is what disables them, so one left enabled
  // stays so for an author without a page.
  for (int k = 0; k < 4; ++k) {
    if (!fetched.writerTenkyoUrl[k].empty()) tenkyo[k]->SetEnabled(true);
  }

  DropDuplicateNotes(fetched);

  // Without a profile the notes stay as they are. With one, syuuroku is needed for it: its old
  // text moves to mokuzi if that is empty, or, when mokuzi is filled, goes cleaned into an empty
  // naiyou. If all three hold text, the old syuuroku is replaced.
  if (fetched.writerProfile.empty()) return;
  if (!fetched.syuuroku.empty() && !fetched.mokuzi.empty()) {
    if (fetched.naiyou.empty()) fetched.naiyou = CleanHtmlText(fetched.syuuroku);
  } else if (!fetched.syuuroku.empty()) {
    fetched.mokuzi = fetched.syuuroku;
  }
  fetched.syuuroku = std::move(fetched.writerProfile);
  // A moved-from string has no guaranteed content; clearing it makes a second call stop at the
  // test above.
  fetched.writerProfile.clear();
}

void ShowFetchedSyosi(TMainForm& form, FetchedSyosi& fetched) {
  struct Labelled {
    std::u16string_view label;
    const std::u16string& value;
  };
  const Labelled lines[] = {
      {u"∥分類キーワード：", fetched.bunruiKeyword},
      {u"∥マーク番号：", fetched.marcNo},
      {u"∥NDLSC番号：", fetched.ndlscNo},
      {u"∥対象：", fetched.audience},
      {u"∥資料種別：", fetched.materialType},
      {u"∥出版地：", fetched.pubPlace},
      {u"∥言語：", fetched.language},
      {u"∥版サイズ：", fetched.formatSize},
  };
  // Rebuilt from nothing, so showing the same record twice does not double the lines. With only
  // pubPlace 東京 and language jpn, it becomes "∥出版地：東京∥言語：jpn".
  fetched.sankou.clear();
  for (const Labelled& line : lines) {
    if (line.value.empty()) continue;
    fetched.sankou += line.label;
    fetched.sankou += line.value;
  }

  // In this order: Eisbn's change handler sees the controls written before it.
  const std::pair<Control*, const std::u16string*> writes[] = {
      {form.EbookN, &fetched.title},           {form.EbookY, &fetched.titleYomi},
      {form.Ebook2N, &fetched.subtitle},       {form.Ebook2Y, &fetched.subtitleYomi},
      {form.EsrN, &fetched.series},            {form.EsrY, &fetched.seriesYomi},
      {form.EwriterN, &fetched.writer[0]},     {form.EwriterY, &fetched.writerYomi[0]},
      {form.Ewriter2N, &fetched.writer[1]},    {form.Ewriter2Y, &fetched.writerYomi[1]},
      {form.Ewriter3N, &fetched.writer[2]},    {form.Ewriter3Y, &fetched.writerYomi[2]},
      {form.Ewriter4N, &fetched.writer[3]},    {form.Ewriter4Y, &fetched.writerYomi[3]},
      {form.Ebunrui, &fetched.bunrui},         {form.Ebunrui2, &fetched.bunrui},
      {form.Epage, &fetched.pages},            {form.Esize, &fetched.size},
      {form.Egensyo, &fetched.gensyo},         {form.Ehanb, &fetched.hanb},
      {form.Ekanzi, &fetched.kanzi},           {form.EpubN, &fetched.publisher},
      {form.EpubY, &fetched.pubDate},          {form.EpubYomi, &fetched.publisherYomi},
      {form.EsyosiID, &fetched.syosiId},       {form.Ezenkoku, &fetched.zenkoku},
      {form.Eisbn, &fetched.isbn},             {form.Eteika, &fetched.teika},
      {form.Etokki, &fetched.tokki},           {form.EkenmeiN, &fetched.kenmei},
      {form.EkenmeiY, &fetched.kenmeiYomi},    {form.Mtyuuki, &fetched.tyuuki},
      {form.Mnaiyou, &fetched.naiyou},         {form.Msyuuroku, &fetched.syuuroku},
      {form.Mmokuzi, &fetched.mokuzi},         {form.Msankou, &fetched.sankou},
  };
  // The table holds pointers, so each text is read only now, after sankou has been built.
  for (const auto& [control, value] : writes) control->SetText(*value);
}

}  // namespace kv
