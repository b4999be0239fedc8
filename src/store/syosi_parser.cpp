/*
 * Turns the tagged text held in Mbsyosi into control contents. The text is cut to its readable
 * part, scanned field by field into the controls, and then the four author slots are reworked in
 * place: combined readings are split off first, creator ids are taken next, and separators are
 * replaced last. Undigited group values and subject headings depend on what the controls already
 * hold, so ClearSyosiRecordControls has to run first when a record must not mix with the previous
 * one.
 */
#include "store/syosi_parser.h"

#include <algorithm>
#include <array>

#include "form/main_form.h"
#include "formats/tagged_record_text.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/url.h"
#include "store/fetched_syosi_form.h"

namespace kv {
namespace {

// Marker position: 1-based, 0 when absent.
int PositionOf(std::u16string_view text, std::u16string_view marker) {
  // Counts UTF-16 units, so a marker at the very start gives 1, which keeps 0 free to mean
  // "absent".
  const size_t at = text.find(marker);
  return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// A value starting with the digit of one of the group's fields goes there
// without the digit; any other value fills the first empty field, and is
// dropped when all are filled.
template <size_t N>
void FillGroup(const std::array<Control*, N>& group, std::u16string_view value) {
  // A title "1984" stored under T1 arrives here as "11984": the leading 1 picks the first control,
  // which receives "1984". With a group of two, a leading 3 is no field digit and stays part of
  // the value. A digit overwrites its control even when that is already filled.
  const char16_t digit = value[0];
  if (digit >= u'1' && digit < u'1' + static_cast<char16_t>(N)) {
    (group[digit - u'1'])->SetText(std::u16string(value.substr(1)));
    return;
  }
  for (Control* control : group) {
    if (control->Text().empty()) {
      control->SetText(std::u16string(value));
      return;
    }
  }
}

// Repeated headings join in the order they stand in the text: "A" and then "B" give "A／B". Because
// it appends, parsing twice without clearing doubles the headings.
void AppendSubject(Control* control, std::u16string_view value) {
  if (control->Text().empty()) {
    control->SetText(std::u16string(value));
  } else {
    control->SetText(control->Text() + u"／" + std::u16string(value));
  }
}

// Tags that are neither grouped nor subject headings overwrite their control, so the last of
// several equal tags wins.
void ApplyField(TMainForm& form, SyosiState& state, char16_t tag, std::u16string_view value) {
  switch (tag) {
    case u'T': FillGroup(std::array<Control*, 2>{form.EbookN, form.Ebook2N}, value); break;
    case u't': FillGroup(std::array<Control*, 2>{form.EbookY, form.Ebook2Y}, value); break;
    case u'A':
      FillGroup(std::array<Control*, 4>{form.EwriterN, form.Ewriter2N, form.Ewriter3N,
                                        form.Ewriter4N},
                value);
      break;
    case u'a':
      FillGroup(std::array<Control*, 4>{form.EwriterY, form.Ewriter2Y, form.Ewriter3Y,
                                        form.Ewriter4Y},
                value);
      break;
    case u'S': form.EsrN->SetText(std::u16string(value)); break;
    case u's': form.EsrY->SetText(std::u16string(value)); break;
    case u'h': form.Ekanzi->SetText(std::u16string(value)); break;
    case u'J': form.Egensyo->SetText(std::u16string(value)); break;
    case u'K': AppendSubject(form.EkenmeiN, value); break;
    case u'k': AppendSubject(form.EkenmeiY, value); break;
    case u'H': form.Ehanb->SetText(std::u16string(value)); break;
    case u'P': form.EpubN->SetText(std::u16string(value)); break;
    case u'V': form.EpubYomi->SetText(std::u16string(value)); break;
    case u'p': form.EpubY->SetText(std::u16string(value)); break;
    case u'g': form.Epage->SetText(std::u16string(value)); break;
    case u'z': form.Esize->SetText(std::u16string(value)); break;
    case u'i': form.Eisbn->SetText(std::u16string(value)); break;
    case u'j': form.Ljan->SetText(std::u16string(value)); break;
    case u'm': form.Ekanren->SetText(std::u16string(value)); break;
    case u'n':
      // The marker positions follow the remarks field alone; a text without an n field leaves the
      // four positions as they were.
      form.Etokki->SetText(std::u16string(value));
      SetRemarkMarkPositions(state, value);
      break;
    case u'b': form.Ebunrui->SetText(std::u16string(value)); break;
    case u'C': form.Eteika->SetText(std::u16string(value)); break;
    case u'L': form.Ezenkoku->SetText(std::u16string(value)); break;
    case u'Q': form.EsyosiID->SetText(std::u16string(value)); break;
    case u'D': form.Mtyuuki->SetText(std::u16string(value)); break;
    case u'N': form.Mnaiyou->SetText(std::u16string(value)); break;
    case u'I': form.Msyuuroku->SetText(std::u16string(value)); break;
    case u'W': form.Mmokuzi->SetText(std::u16string(value)); break;
    case u'x': form.Msankou->SetText(std::u16string(value)); break;
    default: break;  // v, U and tags of other programs
  }
}

}  // namespace

// Must stay in step with ApplyField: a control filled there but left out here would carry its old
// value into the next record. The values in the state and the fetched record, the size captions
// and the authority buttons are not touched.
void ClearSyosiRecordControls(TMainForm& form) {
  Control* const controls[] = {
      form.EbookN,    form.Ebook2N,   form.EbookY,    form.Ebook2Y,   form.EsrN,
      form.EsrY,      form.Ekanzi,    form.EwriterN,  form.Ewriter2N, form.Ewriter3N,
      form.Ewriter4N, form.EwriterY,  form.Ewriter2Y, form.Ewriter3Y, form.Ewriter4Y,
      form.Egensyo,   form.EkenmeiN,  form.EkenmeiY,  form.Ehanb,     form.EpubN,
      form.EpubYomi,  form.EpubY,     form.Epage,     form.Esize,     form.Eisbn,
      form.Ljan,      form.Ekanren,   form.Etokki,    form.Ebunrui,   form.Eteika,
      form.Ezenkoku,  form.EsyosiID,  form.Mtyuuki,   form.Mnaiyou,   form.Msyuuroku,
      form.Mmokuzi,   form.Msankou,
  };
  for (Control* control : controls) control->SetText(u"");
}

std::u16string CleanAuthorWorkText(std::u16string authorWorkText) {
  for (char16_t& unit : authorWorkText) {
    // Replaces one unit by one unit, so the length stays the same and runs of separators become
    // runs of spaces; nothing is trimmed.
    if (unit == u'_' || unit == u';' || unit == u'\u3000') unit = u' ';
  }
  return authorWorkText;
}

void SetRemarkMarkPositions(SyosiState& state, std::u16string_view remarks) {
  state.kinkanMarkPos = PositionOf(remarks, u"近刊図書");
  state.syosiNasiMarkPos = PositionOf(remarks, u"書誌なし図書");
  state.ndlResearchMarkPos = PositionOf(remarks, u"NDL再検索");
  state.opacResearchMarkPos = PositionOf(remarks, u"OPAC再検索");
}

std::u16string UnionCatalogueCreatorPage(const ServiceHost& creatorPages,
                                         std::u16string_view creatorId) {
  if (creatorPages.host.empty()) return {};
  // Works on a copy, so the scheme set here does not change the configured host.
  ServiceHost host = creatorPages;
  host.scheme = "http";  // the catalogue's creator pages are served over plain HTTP
  // The id is encoded as a single path segment, so a "/" inside it becomes "%2F" and cannot add a
  // level to the path.
  std::string url = host.Origin() + "/webcatplus/details/creator/" +
                    PercentEncode(creatorId, UrlPlace::kPathSegment) + ".html";
  return FromUtf8(url);
}

void LoadSyosiRecordToForm(TMainForm& form, SyosiState& state, FetchedSyosi& fetched,
                           const ServiceHost& creatorPages) {
  const std::u16string& stored = form.Mbsyosi->Text();
  // The memo's full text is kept beside the working copy because the first caption shows its uncut
  // length. When there is no zero unit, find gives npos and the minimum keeps the whole buffer;
  // "abc", a zero and "def" would leave "abc".
  std::u16string buffer = FitFixedBuffer(stored, kBuffer8192);
  // The text is read as a zero-terminated string.
  buffer.resize(std::min(buffer.size(), buffer.find(u'\0')));
  form.Lkihonsize->SetText(IntText(static_cast<int64_t>(stored.size())));
  // Two bytes for each UTF-16 unit: 300 parsed units show as 600.
  form.Lkihonsize2->SetText(IntText(static_cast<int64_t>(buffer.size()) * 2));

  ScanTaggedFields(buffer, [&](char16_t tag, std::u16string_view value) {
    ApplyField(form, state, tag, value);
  });

  const std::array<Control*, kSyosiAuthorCount> authors = {form.EwriterN, form.Ewriter2N,
                                                           form.Ewriter3N, form.Ewriter4N};
  const std::array<Control*, kSyosiAuthorCount> readings = {form.EwriterY, form.Ewriter2Y,
                                                            form.Ewriter3Y, form.Ewriter4Y};
  const std::array<Button*, kSyosiAuthorCount> authorityButtons = {
      form.Btenkyo_w1, form.Btenkyo_w2, form.Btenkyo_w3, form.Btenkyo_w4};

  // "name/reading" as some sources and older records hold an author.
  for (size_t k = 0; k < kSyosiAuthorCount; ++k) {
    const std::u16string& author = authors[k]->Text();
    // A reading that is already filled wins; the author then keeps its slash and whatever follows
    // it.
    if (author.empty() || !readings[k]->Text().empty()) continue;
    // Just the first slash divides: "A/B/C" gives the name "A" and the reading "B/C".
    const size_t slash = author.find(u'/');
    if (slash == std::u16string::npos) continue;
    // Both halves are copied out before either control is written, since the author text may be a
    // reference into the control being changed.
    std::u16string name = CleanAuthorWorkText(author.substr(0, slash));
    std::u16string reading = CleanAuthorWorkText(author.substr(slash + 1));
    authors[k]->SetText(std::u16string(name));
    readings[k]->SetText(std::u16string(reading));
  }

  // Runs after the split so that the id ends where the name ends. From "N:X1/R" the split leaves
  // "N:X1" and the id is "X1"; without it the id would be "X1/R".
  for (size_t k = 0; k < kSyosiAuthorCount; ++k) {
    const std::u16string& author = authors[k]->Text();
    if (author.empty()) continue;
    const size_t colon = author.find(u':');
    if (colon != std::u16string::npos) {
      std::u16string id = author.substr(colon + 1, kCreatorIdUnits);
      // The page is built before the id is moved into the state, as the move may leave the string
      // empty.
      fetched.writerTenkyoUrl[k] = UnionCatalogueCreatorPage(creatorPages, id);
      state.writerCreatorId[k] = std::move(id);
      // Authors without a colon leave the id, page and button of their slot as they were. The id
      // also stays visible in the author control.
      authorityButtons[k]->SetEnabled(true);
    }
    authors[k]->SetText(std::u16string(CleanAuthorWorkText(author)));
  }

  // A loop of its own, because a reading can be present where the author is empty and the loop
  // above skips such slots.
  for (Control* reading : readings) {
    if (!reading->Text().empty()) reading->SetText(std::u16string(CleanAuthorWorkText(reading->Text())));
  }
}

}  // namespace kv
