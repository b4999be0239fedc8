/*
 * Fills the entry form from one ISBN or JAN code by asking up to three web sources in turn, which
 * all write into the one record lookup.fetchedSyosi. SearchWebSyosi resets that record, runs the
 * sources under a single deadline, turns their results into marks and hands over to ShowWebSyosi,
 * which moves the record onto the form. A fetched page is read from lookup.pageText, which the
 * sources share, so text needed after the next fetch is copied out first. A source's result is a
 * field count when positive and a failure code when negative.
 */
#include "lookup/web_lookup.h"

#include <string>

#include "controls/controls.h"
#include "formats/bookseller_page.h"
#include "formats/books_in_print_page.h"
#include "formats/ndl_search_page.h"
#include "formats/normalize_text.h"
#include "formats/tosyo_kigou.h"
#include "lookup/page_fetch.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "program/program.h"
#include "registration/kobetu_defaults.h"
#include "store/entry_form_reset.h"
#include "store/fetched_syosi_form.h"
#include "store/syosi_record.h"

namespace kv {
namespace {

constexpr std::u16string_view kOpacResearchNote = u"OPAC再検索";

// The hosts of the sources; without settings no source is configured.
const ProgramSettings& Hosts(Program& p) { return *p.services().settings; }

void SetCursor(Program& p, CursorShape shape) { p.application().SetCursor(shape); }

// A page kept for the reader of the working folder's dump files, in the
// system code page. A dump that cannot be written is no fault of the lookup.
void DumpPage(Program& p, std::u16string_view file, std::u16string_view text) {
  // Characters without a code in page 932 are written as "?", so a dump can differ from the page
  // in those places.
  p.services().files->ReplaceWhole(file, EncodeCp932(text));
}

// Takes pointers because an initializer_list of strings would copy every field just to test it.
bool AnyEmpty(std::initializer_list<const std::u16string*> fields) {
  for (const std::u16string* f : fields) {
    if (f->empty()) return true;
  }
  return false;
}

}  // namespace

// The same count can earn different marks: 7 gives "○" for a shop but "△" for the national
// library, whose steps start at 10 and 15.
std::u16string_view LookupStatusMark(int result, bool national) {
  if (result < 0) return u"×";
  if (result == 0) return u"--";
  const int fair = national ? 10 : 5;
  const int full = national ? 15 : 10;
  if (result >= full) return u"◎";
  if (result >= fair) return u"○";
  return u"△";
}

int SearchNdlByKeyword(Program& p, std::u16string_view code) {
  const ProgramSettings& hosts = Hosts(p);
  if (hosts.ndlSearch.host.empty()) return 0;
  LookupState& lookup = p.lookup;
  SetCursor(p, CursorShape::kHourglass);
  if (FetchUrlText(p, NdlSearchUrl(hosts.ndlSearch, code)) != kPageFetched) return kNdlNoPage;
  if (IsNdlMaintenancePage(lookup.pageText)) {
    Info(p, kNdlMaintenanceMessage);
    return kNdlMaintenance;
  }
  lookup.ndlListText = std::u16string(NdlHitListText(lookup.pageText));
  const std::vector<std::u16string> ids = ParseNdlHitList(lookup.ndlListText);
  if (ids.empty()) return kNdlNoHit;
  // Only a single hit goes on to the detail page; with two or more nothing is taken into the
  // record.
  if (ids.size() >= 2) return kNdlManyHits;

  const std::string detailUrl = NdlDetailUrl(hosts.ndlSearch, ids.front());
  if (FetchUrlText(p, detailUrl) != kPageFetched || NdlHitSummary(lookup.pageText).empty()) {
    return kNdlNoSummary;
  }
  if (FetchUrlText(p, detailUrl) != kPageFetched) return kNdlNoDetail;
  lookup.ndlDetailText = lookup.pageText;
  TMainForm& f = p.form();
  f.Mdata->SetText(lookup.ndlDetailText);
  DumpPage(p, kNdlDumpBeforeFile, lookup.ndlDetailText);
  // Replaces the text in place, so the dump of the page as fetched has to be written before this
  // line.
  lookup.ndlDetailText = StripNdlMarkup(lookup.ndlDetailText);
  f.Mdata->SetText(lookup.ndlDetailText);
  DumpPage(p, kNdlDumpAfterFile, lookup.ndlDetailText);

  // The parser works on its own copy, so ndlDetailText keeps the stripped page whatever happens to
  // parseText.
  lookup.parseText = lookup.ndlDetailText;
  FetchedSyosi& fetched = lookup.fetchedSyosi;
  // Noted before parsing, so that BndlWeb is enabled only when this page supplied the id.
  const bool hadRecordId = !fetched.syosiId.empty();
  const int count = ParseNdlDetailPage(lookup.parseText, fetched, hosts.ndlId);
  if (!hadRecordId && !fetched.syosiId.empty()) f.BndlWeb->SetEnabled(true);
  return count;
}

int LookupBooksellerSyosi(Program& p, std::u16string_view code) {
  if (code.empty()) return 0;
  const ProgramSettings& hosts = Hosts(p);
  if (hosts.bookseller.host.empty()) return 0;
  LookupState& lookup = p.lookup;
  FetchedSyosi& fetched = lookup.fetchedSyosi;
  if (FetchUrlText(p, BooksellerProductUrl(hosts.bookseller, code)) != kPageFetched) {
    return kShopNoPage;
  }
  lookup.shopPageText = lookup.pageText;
  int count = ParseBooksellerPage(lookup.shopPageText, fetched);
  // The second bookseller only for a price still missing, when it is configured.
  if (fetched.teika.empty() && !hosts.bookseller2.host.empty()) {
    if (FetchUrlText(p, BooksellerPriceUrl(hosts.bookseller2, code)) != kPageFetched) {
      // The code replaces the count: after 6 fields from the product page the mark is still "×",
      // and the caller's test for shop > 0 fails.
      return kShopNoPricePage;
    }
    count += ParseBooksellerPricePage(lookup.pageText, fetched);
  }
  return count;
}

int LookupBooksInPrintSyosi(Program& p, std::u16string_view code) {
  const ProgramSettings& hosts = Hosts(p);
  if (hosts.booksInPrint.host.empty()) return 0;
  LookupState& lookup = p.lookup;
  if (FetchUrlText(p, BooksInPrintUrl(hosts.booksInPrint, code)) != kPageFetched) {
    return kShopNoPage;
  }
  // Shares shopPageText with the bookseller, whose page is lost here.
  lookup.shopPageText = lookup.pageText;
  p.form().Mdata->SetText(lookup.shopPageText);
  DumpPage(p, kBooksInPrintDumpFile, lookup.shopPageText);
  lookup.parseText = lookup.shopPageText;
  return ParseBooksInPrintPage(lookup.parseText, lookup.fetchedSyosi);
}

void SearchWebSyosi(Program& p, int source, int /*range*/) {
  RegistrationState& reg = p.registration;
  if (reg.cancelPending != 0) {
    reg.cancelPending = 0;
    return;
  }
  TMainForm& f = p.form();
  LookupState& lookup = p.lookup;

  // The open number stays registered or new whatever the reset clears.
  const int existing = p.record.existingRecordFlag;
  ResetFetchedSyosi(f, p.record, lookup, p.syosi, p.storeState, p.bunrui);
  p.record.existingRecordFlag = existing;

  lookup.lookupBusy = 1;
  SetCursor(p, CursorShape::kHourglass);
  f.Psyosi->SetEnabled(true);
  f.PbaseData->SetEnabled(true);
  ShowFirstPages(f);

  std::u16string code = source == 1 ? NormalizeIsbn(f.Eisbn->Text()) : f.Ejan->Text();
  if (code.empty()) {
    SetCursor(p, CursorShape::kNormal);
    f.EbookN->SetFocus();
    return;
  }
  code = NormalizeIsbn(std::move(code));
  f.Ljan->SetCaption(code);

  StartLookupDeadline(p, Hosts(p).lookupDeadlineSec);
  FetchedSyosi& r = lookup.fetchedSyosi;
  const int ndl = SearchNdlByKeyword(p, code);
  // Gives the record its number even when no source knows the code.
  if (r.isbn.empty()) r.isbn = code;
  int shop = 0;
  if (AnyEmpty({&r.title, &r.writer[0], &r.teika, &r.bunrui, &r.naiyou, &r.writerProfile})) {
    shop = LookupBooksellerSyosi(p, code);
  }
  int bip = 0;
  // Tested after the bookseller has written its fields; a missing price or class alone does not
  // bring this source in.
  if (AnyEmpty({&r.title, &r.naiyou, &r.writerProfile})) bip = LookupBooksInPrintSyosi(p, code);
  EndLookupDeadline(p);

  // A source that was skipped still has its initial 0 and so shows "--".
  f.Lndl_OK->SetCaption(std::u16string(LookupStatusMark(ndl, true)));
  f.Lother_OK->SetCaption(std::u16string(LookupStatusMark(shop, false)));
  f.Lbooks_OK->SetCaption(std::u16string(LookupStatusMark(bip, false)));
  SetCursor(p, CursorShape::kNormal);

  r.researchNote.clear();
  p.syosi.opacResearchMarkPos = 0;
  // The note needs a bookseller result: ndl 0 with shop 7 sets it, ndl 0 with shop 0 and bip 4
  // does not.
  if (ndl <= 0 && shop > 0) {
    r.researchNote = std::u16string(kOpacResearchNote);
    p.syosi.opacResearchMarkPos = 1;
  }
  ShowWebSyosi(p);
}

void ShowWebSyosi(Program& p) {
  TMainForm& f = p.form();
  FetchedSyosi& fetched = p.lookup.fetchedSyosi;
  ApplyFetchedSyosiExtras(f, fetched);
  NormalizeFetchedSyosi(fetched);
  SetCursor(p, CursorShape::kNormal);
  ShowFetchedSyosi(f, fetched);

  if (!f.EkenmeiN->Text().empty()) f.Btenkyo_k->SetEnabled(true);
  if (!fetched.researchNote.empty()) {
    const std::u16string remarks = f.Etokki->Text();
    // Remarks already on the form are kept in front: "A" becomes "A／OPAC再検索".
    f.Etokki->SetText(remarks.empty() ? fetched.researchNote
                                      : remarks + u"／" + fetched.researchNote);
  }
  BuildSyosiRecord(f, p.syosi, fetched, p.storeState.kobetu, p.bunrui, *p.services().messages);
  ApplyDefaultsOrSavedTaxRate(p);
  // An Ebunrui2 that already holds a value is left alone.
  if (!f.Ebunrui->Text().empty() && f.Ebunrui2->Text().empty()) {
    f.Ebunrui2->SetText(f.Ebunrui->Text());
  }
  // Without a writer's reading Etosyo keeps what it has.
  if (!f.EwriterY->Text().empty()) {
    f.Etosyo->SetText(
        BuildTosyoKigou(f.CBtosyoauto->ItemIndex(), f.EwriterY->Text(), f.EbookY->Text()));
  }
  SetCursor(p, CursorShape::kNormal);
  f.Bjanenter->SetEnabled(false);
  f.Bopaccan->SetEnabled(false);
  p.record.recordModified = 1;
  // With the overflow flag set, the focus is not moved here.
  if (p.syosi.recordOverflowFlag == 0) f.CBmise->SetFocus();
}

}  // namespace kv
