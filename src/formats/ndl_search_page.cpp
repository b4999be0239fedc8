/*
 * Builds the addresses of the library search service and takes its pages apart by text marks and
 * bounded windows instead of an HTML parser. The hit-list functions search the page as it was
 * received. A detail page first goes through StripNdlMarkup, which turns runs of markup into short
 * marks such as ▲◇ and ◇◇, and ParseNdlDetailPage then cuts each value out between those marks. It
 * fills only fields that are still empty and returns how many values it took, so a record already
 * partly filled keeps what it has.
 */
#include "formats/ndl_search_page.h"

#include <array>

#include "formats/page_text.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/url.h"

namespace kv {
namespace {

constexpr std::u16string_view kValueStart = u"▲◇";
constexpr std::u16string_view kValueEnd = u"◇◇";
constexpr std::u16string_view kHeadingEnd = u"◇▽";
constexpr std::u16string_view kLinkEnd = u"▽▽";
constexpr std::u16string_view kReadingMark = u"∥";
// What an occurrence that must not be found again is overwritten with.
constexpr char16_t kUsedMark = u'_';

std::u16string Ascii(std::string_view text) { return FromUtf8(text); }

// One row of the detail page: its label, the skip and width of its window,
// the width of the value window after "▲◇" and the mark that ends the value.
struct Row {
  std::u16string_view label;
  int skip;
  size_t width;
  // The end mark must lie inside this window too: a width of 20 leaves room for a value of 18
  // units before ◇◇, and a longer one counts as missing.
  size_t valueWidth;
  std::u16string_view end;
};

// The value of ROW in TEXT: the window after the label, "▲◇" in it, the
// value window after that (inside the row's window), and the text before
// the end mark. Nothing when the label or a mark is missing.
std::optional<std::u16string> RowValue(std::u16string_view text, const Row& row) {
  auto window = LabelWindow(text, row.label, row.skip, row.width);
  if (!window) return std::nullopt;
  auto valueWindow = LabelWindow(*window, kValueStart,
                                 static_cast<int64_t>(kValueStart.size()), row.valueWidth);
  if (!valueWindow) return std::nullopt;
  auto value = UpTo(*valueWindow, row.end);
  if (!value) return std::nullopt;
  return std::u16string(*value);
}

// Sets FIELD from ROW when FIELD is still empty and the row gives a value;
// true when it did (the value counts, even when it is empty).
bool TakeRow(std::u16string_view text, const Row& row, std::u16string& field) {
  if (!field.empty()) return false;
  auto value = RowValue(text, row);
  if (!value) return false;
  field = std::move(*value);
  return true;
}

// The authors' headings between ">著者標目<" and ">出版事項<".
int ParseNdlAuthors(std::u16string_view text, FetchedSyosi& fetched,
                    const ServiceHost& idHost) {
  constexpr std::u16string_view kBlockLabel = u">著者標目<";
  constexpr std::u16string_view kBlockEnd = u">出版事項<";
  constexpr std::u16string_view kAuthorityMark = u">典拠";
  const size_t at = text.find(kBlockLabel);
  if (at == std::u16string_view::npos) return 0;
  const size_t begin = std::min(text.size(), at + 6);
  // Searched from the start of the text, so the end label may be absent or stand before the block.
  // Either case falls back to at most 12000 units. The block is a copy because the loop below
  // overwrites and erases parts of it.
  const size_t end = text.find(kBlockEnd);
  std::u16string block = end != std::u16string_view::npos && end >= begin
                             ? std::u16string(text.substr(begin, end - begin))
                             : std::u16string(text.substr(begin, 12000));
  if (block.empty()) return 0;

  int count = 0;
  for (size_t k = 0; k < 4; ++k) {
    // A slot that is already filled skips the reading but not the cut at the foot of the loop, so
    // the next slot does not take this author's heading.
    if (fetched.writer[k].empty()) {
      const size_t mark = block.find(kValueStart);
      if (mark == std::u16string::npos) break;
      // Spoils only the ▲, which keeps every position in place. Without it, a block with no
      // authority mark to cut at would give the same heading to the next slot.
      block[mark] = kUsedMark;
      const std::u16string_view h =
          std::u16string_view(block).substr(mark + kValueStart.size(), 3000);
      const size_t headingEnd = h.find(kHeadingEnd);
      if (headingEnd != std::u16string_view::npos) {
        const std::u16string_view heading = h.substr(0, headingEnd);
        const size_t reading = heading.find(kReadingMark);
        // A heading without ∥ leaves both name fields empty, though its authority link is still
        // read below.
        if (reading != std::u16string_view::npos) {
          fetched.writer[k] = NormalizeNdlAuthorHeading(heading.substr(0, reading), 0);
          fetched.writerYomi[k] = NormalizeNdlAuthorHeading(
              heading.substr(reading + kReadingMark.size(), 100), 1);
          count += 2;
        }
        // Starts at the heading's end mark, so the next ▲◇ found is the one that opens the link,
        // whose identifier runs up to ▽▽.
        const std::u16string_view rest = h.substr(headingEnd);
        const size_t link = rest.find(kValueStart);
        if (link != std::u16string_view::npos) {
          if (auto id = UpTo(rest.substr(link + kValueStart.size(), 20), kLinkEnd)) {
            fetched.writerTenkyoUrl[k] = NdlAuthorityUrl(idHost, *id);
            ++count;
          }
        }
      }
    }
    // The next author's heading comes after this author's authority link.
    const size_t cut = block.find(kAuthorityMark);
    // Comes last in the pass because h, heading and rest are views into block and the erase moves
    // its text.
    if (cut != std::u16string::npos) block.erase(0, std::min(block.size(), cut + 4));
  }
  return count;
}

}  // namespace

std::string NdlSearchUrl(const ServiceHost& search, std::u16string_view code) {
  return search.Origin() + "/bib?cs=marc&display=panel&from=0&size=20&keyword=" +
         EncodeLookupCode(code) + "&f-mt=dtbook&f-doc_style=paper&f-ht=ndl&f-ht=library";
}

std::string NdlDetailUrl(const ServiceHost& search, std::u16string_view recordId) {
  return search.Origin() + "/books/" + PercentEncode(recordId, UrlPlace::kPathSegment);
}

std::u16string NdlAuthorityUrl(const ServiceHost& idHost, std::u16string_view authorityId) {
  // An empty host gives an empty address, so the field is left blank instead of holding a link
  // without a server.
  if (idHost.host.empty()) return {};
  return Ascii("http://" + HostAndPort(idHost) + "/auth/entity/" +
               PercentEncode(authorityId, UrlPlace::kPathSegment));
}

std::u16string NdlRecordUri(const ServiceHost& idHost, std::u16string_view syosiId) {
  if (idHost.host.empty()) return {};
  return Ascii("http://" + HostAndPort(idHost) + "/bib/" +
               PercentEncode(syosiId, UrlPlace::kPathSegment));
}

std::u16string NdlAuthoritySearchUrl(const ServiceHost& idHost, std::u16string_view name) {
  if (idHost.host.empty()) return {};
  // When the name has no ∥, find gives npos and substr keeps the whole name.
  const std::u16string_view heading = name.substr(0, name.find(kReadingMark));
  return Ascii("https://" + HostAndPort(idHost) + "/auth/ndla/?qw=" + UrlEncodeUtf8(heading) +
               "&g=all");
}

bool IsNdlMaintenancePage(std::u16string_view page) {
  return page.find(u"maintenance") != std::u16string_view::npos;
}

std::u16string_view NdlHitListText(std::u16string_view page) {
  // The order of this list decides, not the position in the page: the second mark is tried only
  // when the first is absent.
  for (std::u16string_view mark : {u"material_category2", u"item_summarywrapper"}) {
    const size_t at = page.find(mark);
    if (at != std::u16string_view::npos) return page.substr(at);
  }
  return page;
}

std::vector<std::u16string> ParseNdlHitList(std::u16string_view listText) {
  constexpr std::u16string_view kLink = u"/books/R";
  std::vector<std::u16string> ids;
  size_t from = 0;
  // Each link is looked at once: the search goes on after it, as if its
  // slash had been made unfindable.
  while (ids.size() < kNdlMaxHits) {
    const size_t at = listText.find(kLink, from);
    if (at == std::u16string_view::npos) break;
    from = at + 1;
    // Seven units on from the slash is the R, so the identifier keeps it: a link /books/R123
    // followed by a quote gives R123.
    const std::u16string_view candidate = listText.substr(at + 7, 30);
    size_t end = candidate.find(u'"');
    if (end == std::u16string_view::npos) end = candidate.find(u' ');
    // No quote or blank within the 30 units means no identifier. The search position has already
    // moved on, so the loop cannot stick here.
    if (end == std::u16string_view::npos) continue;
    ids.emplace_back(candidate.substr(0, end));
  }
  // Runs from the back so that each identifier is compared with a neighbour not yet cleared. In A
  // A A the third and then the second are cleared; a forward run would compare the third with an
  // emptied second and keep it. Only neighbours are compared, so A B A stays three entries. The
  // hit limit applies before this, so the result can be shorter than the limit.
  for (size_t i = ids.size(); i-- > 1;) {
    if (ids[i] == ids[i - 1]) ids[i].clear();
  }
  std::vector<std::u16string> distinct;
  for (std::u16string& id : ids) {
    if (!id.empty()) distinct.push_back(std::move(id));
  }
  return distinct;
}

std::u16string NdlHitSummary(std::u16string_view page) {
  constexpr std::u16string_view kLinkMark = u"noopener";
  constexpr std::u16string_view kOpen = u"<!--[-->";
  constexpr std::u16string_view kSpanMark = u"span data-v-f25e9589><!--[-->";
  // The part's value: the text before the first "<" of its last window.
  auto twoMarks = [&](std::u16string_view label, int skip) -> std::optional<std::u16string> {
    auto w = LabelWindow(page, label, skip, 2000);
    if (!w) return std::nullopt;
    auto w2 = LabelWindow(*w, kLinkMark, 8, 1000);
    if (!w2) return std::nullopt;
    auto w3 = LabelWindow(*w2, kOpen, 8, 1000);
    if (!w3) return std::nullopt;
    return std::u16string(UpToOrAll(*w3, u"<"));
  };
  auto oneMark = [&](std::u16string_view label, int skip) -> std::optional<std::u16string> {
    auto w = LabelWindow(page, label, skip, 2000);
    if (!w) return std::nullopt;
    // The skip of 29 is the full length of kSpanMark and has to change with it.
    auto w2 = LabelWindow(*w, kSpanMark, 29, 1000);
    if (!w2) return std::nullopt;
    return std::u16string(UpToOrAll(*w2, u"<"));
  };
  auto title = twoMarks(u">タイトル<", 6);
  // The title is required: without it the summary is empty even if other parts are present.
  if (!title) return {};
  std::u16string summary = *title;
  const std::optional<std::u16string> parts[] = {
      oneMark(u">著者・編者<", 7), twoMarks(u">出版事項<", 6), oneMark(u">出版年月日等<", 8),
      oneMark(u">ISBN<", 6)};
  for (const auto& part : parts) {
    // A missing part drops its separator too, so with only author and date found the summary reads
    // title//author//date.
    if (!part) continue;
    summary += u"//";
    summary += *part;
  }
  return summary;
}

std::u16string StripNdlMarkup(std::u16string_view page) {
  struct Step {
    std::u16string_view pattern;
    std::u16string_view replacement;
  };
  // The order matters. The first step makes the ▲ that the third and fourth look for, and a longer
  // pattern comes before the shorter one it contains, as with the two that begin with ▲> and the
  // three that hold </a> or end in <!--]--> pairs. For example, a span with the first attribute
  // around 123 becomes "<span▲◇123◇◇".
  static constexpr Step kSteps[] = {
      {u" data-v-5bfa0419", u"▲"},
      {u" data-v-99ea7693", u"■"},
      {u"▲><!--[--><", u"▲□"},
      {u"▲><!--[-->", u"▲◇"},
      {u"<!--]--><!----></span>", u"◇◇"},
      {u"<!--]--><!---->", u""},
      {u"</a><!--[--> ", u"∥"},
      {u" )<!--]--><!--]-->", u"▽▽"},
      {u"<!--]--><!--[-->", u"◇▽"},
      {u"<!--]--><!--]-->", u""},
      {u"</a>", u""},
  };
  std::u16string text(page);
  for (const Step& step : kSteps) text = ReplaceToFixpoint(text, step.pattern, step.replacement);
  return text;
}

// TEXT must already have gone through StripNdlMarkup, since the rows are found by the marks it
// puts in. Values that need reshaping are read with RowValue directly instead of through the row
// helper, and each of those blocks repeats the check for an empty field and the counting.
int ParseNdlDetailPage(std::u16string_view text, FetchedSyosi& f, const ServiceHost& idHost) {
  int count = 0;
  // Counts one for the page's cover title although no field is filled from it.
  if (text.find(u"cover\"><title>") != std::u16string_view::npos) ++count;
  auto row = [&](const Row& r, std::u16string& field) {
    if (TakeRow(text, r, field)) ++count;
  };
  row({u">資料種別<!", 6, 500, 20, kValueEnd}, f.materialType);
  row({u">ISBN<", 6, 500, 20, kValueEnd}, f.isbn);
  row({u">タイトル<", 6, 500, 300, kValueEnd}, f.title);
  row({u">タイトルよみ<", 8, 500, 300, kValueEnd}, f.titleYomi);
  row({u">シリーズタイトル<", 10, 500, 300, kValueEnd}, f.series);
  count += ParseNdlAuthors(text, f, idHost);
  if (f.publisher.empty()) {
    if (auto v = RowValue(text, {u">出版事項<", 6, 500, 50, kValueEnd})) {
      f.publisher = ExtractPublisherName(*v);
      ++count;
    }
  }
  row({u">出版年月日等<", 6, 500, 20, kValueEnd}, f.pubDate);
  row({u">数量<", 4, 500, 20, kValueEnd}, f.pages);
  row({u">大きさ<", 6, 500, 20, kValueEnd}, f.size);
  row({u">出版地", 6, 500, 20, kValueEnd}, f.pubPlace);
  row({u">本文の言語コード<", 10, 500, 20, kValueEnd}, f.language);
  if (f.kenmei.empty()) {
    // Ends at ◇▽ rather than ◇◇. A heading with ∥ is split into subject and reading and counts as
    // two; one without it is the subject alone and counts as one.
    if (auto v = RowValue(text, {u">件名標目<", 6, 500, 200, kHeadingEnd})) {
      const size_t mark = v->find(kReadingMark);
      if (mark != std::u16string::npos) {
        f.kenmei = v->substr(0, mark);
        f.kenmeiYomi = ReplaceHalfSpaces(
            std::u16string_view(*v).substr(mark + kReadingMark.size(), 100), u"－");
        count += 2;
      } else {
        f.kenmei = std::move(*v);
        ++count;
      }
    }
  }
  if (f.bunrui.empty()) {
    // The older editions only when the newer label is absent.
    std::u16string_view label = u">NDC10版<";
    // Each step tests the label chosen so far, so the 9th edition is looked for only without the
    // 10th, and the 8th only without both. If none is present, RowValue finds nothing.
    if (text.find(label) == std::u16string_view::npos) label = u">NDC9版<";
    if (text.find(label) == std::u16string_view::npos) label = u">NDC8版<";
    if (auto v = RowValue(text, {label, 8, 500, 50, kValueEnd})) {
      const size_t colon = v->find(u" : ");
      // "913.6 : 小説" gives the class 913.6 and the keyword 小説. A value without " : " is neither
      // stored nor counted.
      if (colon != std::u16string::npos) {
        f.bunrui = v->substr(0, colon);
        f.bunruiKeyword = v->substr(colon + 3, 50);
        count += 2;
      }
    }
  }
  row({u">NDLC<", 10, 500, 20, kValueEnd}, f.ndlscNo);
  row({u">対象利用者<", 10, 200, 20, kValueEnd}, f.audience);
  if (f.teika.empty()) {
    if (auto v = RowValue(text, {u">入手条件・定価<", 10, 300, 20, kValueEnd})) {
      f.teika = StripYenSign(std::move(*v));
      ++count;
    }
  }
  if (f.syosiId.empty()) {
    if (auto v = RowValue(text, {u">書誌ID", 10, 200, 20, kValueEnd})) {
      f.syosiId = std::move(*v);
      // Built from the identifier just stored, so it has to follow that assignment. A record that
      // came with an identifier keeps its address untouched.
      f.syosiUri = NdlRecordUri(idHost, f.syosiId);
      ++count;
    }
  }
  row({u">全国書誌番号<", 10, 500, 20, kValueEnd}, f.zenkoku);
  row({u">トーハンMARC番号<", 10, 500, 20, kValueEnd}, f.marcNo);
  return count;
}

NdlDetailResult ParseNdlDetailText(std::u16string_view page) {
  NdlDetailResult result;
  result.count = ParseNdlDetailPage(StripNdlMarkup(page), result.fields, ServiceHost{});
  return result;
}

std::u16string NormalizeNdlAuthorHeading(std::u16string_view heading, int mode) {
  std::u16string text = ReplaceToFixpoint(heading, u"，", u",");
  // Comes before the blanks are replaced: otherwise "姓, 名" would turn into "姓,,名" and the name
  // would split with an empty item in the middle.
  text = ReplaceToFixpoint(text, u", ", u",");
  text = ReplaceToFixpoint(text, u"　", u",");
  text = ReplaceToFixpoint(text, u" ", u",");
  const std::vector<std::u16string> items = SplitCommaText(text);
  auto startsWithYear = [](const std::u16string& item) { return LeadingInt(item) >= 1; };
  switch (items.size()) {
    case 0:
    case 1:
      return text;
    case 2:
      if (startsWithYear(items[1])) return mode == 0 ? items[0] + u"::" + items[1] : items[0];
      return items[0] + u"　" + items[1];
    case 3:
      if (startsWithYear(items[2])) {
        return mode == 0 ? items[0] + u"　" + items[1] + u"::" + items[2]
                         : items[0] + u"　" + items[1];
      }
      return items[0] + u"　" + items[1];
    default:
      return items[0] + u"　" + items[1];
  }
}

// "東京 : 甲社 (発売)" gives 甲社: the place before " : " goes first, then whatever follows " (". Without
// a colon the whole statement is the name, cut only at the bracket.
std::u16string ExtractPublisherName(std::u16string_view statement) {
  std::u16string_view name = statement;
  const size_t colon = statement.find(u" : ");
  if (colon != std::u16string_view::npos) name = statement.substr(colon + 3, 50);
  return std::u16string(UpToOrAll(name, u" ("));
}

std::u16string StripYenSign(std::u16string text) { return ReplaceFirst(std::move(text), u"円", u""); }

std::u16string ReplaceHalfSpaces(std::u16string_view text, std::u16string_view replacement) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Only the ASCII blank is replaced; a full-width space stays as it is.
    if (c == u' ') out.append(replacement);
    else out.push_back(c);
  }
  return out;
}

}  // namespace kv
