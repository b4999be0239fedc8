// The catalogue pages: every input is a fetched body, read by
// DecodePageBytes as the lookup reads it, then handed to one parser. Every
// value a parser takes is cut out of a window of fixed width, so no value
// may be longer than its window, and the counts stay within the number of
// rows a parser has.
#include <string>
#include <string_view>

#include "formats/books_in_print_page.h"
#include "formats/bookseller_page.h"
#include "formats/fetched_syosi.h"
#include "formats/ndl_search_page.h"
#include "formats/page_text.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kvfuzz {
namespace {

std::u16string Page(const uint8_t* data, size_t size) {
  return kv::DecodePageBytes(Bytes(data, size));
}

// Every field of a record, each with the widest value its source may give
// (0: the source never sets it).
struct Bound {
  std::u16string kv::FetchedSyosi::*field;
  size_t width;
};

void CheckBounds(const kv::FetchedSyosi& f, std::initializer_list<Bound> bounds) {
  kv::FetchedSyosi rest = f;
  for (const Bound& bound : bounds) {
    KV_FUZZ_CHECK((f.*bound.field).size() <= bound.width);
    (rest.*bound.field).clear();
  }
  // The fields the source has no row for stay as they were: empty.
  for (size_t k = 0; k < 4; ++k) {
    rest.writer[k].clear();
    rest.writerYomi[k].clear();
    rest.writerTenkyoUrl[k].clear();
  }
  KV_FUZZ_CHECK(rest == kv::FetchedSyosi{});
}

// A record whose every field is already set: a parser fills only empty
// fields, so it must come back unchanged.
kv::FetchedSyosi AllSet() {
  kv::FetchedSyosi f;
  for (std::u16string* field :
       {&f.title, &f.titleYomi, &f.subtitle, &f.subtitleYomi, &f.series, &f.seriesYomi,
        &f.isbn, &f.publisher, &f.publisherYomi, &f.pubDate, &f.pages, &f.size, &f.gensyo,
        &f.teika, &f.bunrui, &f.kanzi, &f.hanb, &f.formatSize, &f.kenmei, &f.kenmeiYomi,
        &f.mokuzi, &f.naiyou, &f.syuuroku, &f.tyuuki, &f.writerProfile, &f.zenkoku,
        &f.syosiId, &f.syosiUri, &f.pubPlace, &f.marcNo, &f.ndlscNo, &f.audience,
        &f.materialType, &f.language, &f.bunruiKeyword, &f.sankou, &f.tokki,
        &f.researchNote}) {
    *field = u"x";
  }
  for (size_t k = 0; k < 4; ++k) {
    f.writer[k] = f.writerYomi[k] = f.writerTenkyoUrl[k] = u"x";
  }
  return f;
}

// True when TEXT holds only ASCII letters, digits and "%XX" escapes of
// upper-case hex, plus the units of EXTRA.
bool OnlyEscapedAscii(std::string_view text, std::string_view extra) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return false;
      if (!hex(text[i + 1]) || !hex(text[i + 2])) return false;
      i += 2;
    } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 extra.find(c) != std::string_view::npos)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void FuzzPageBytes(const uint8_t* data, size_t size) {
  const std::string_view body = Bytes(data, size);
  const std::u16string page = kv::DecodePageBytes(body);
  KV_FUZZ_CHECK(page.size() <= size);
  auto dropped = [](unsigned c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
  };
  for (char16_t c : page) KV_FUZZ_CHECK(!dropped(c));
  // A body that is sound UTF-8 apart from its control characters reads as
  // the other bytes.
  if (page.find(u'\uFFFD') == std::u16string::npos) {
    std::string kept;
    for (char c : body) {
      if (!dropped(static_cast<unsigned char>(c))) kept += c;
    }
    KV_FUZZ_CHECK(kv::ToUtf8(page) == kept);
  }
  // Whatever the text, the encodings of the lookups give nothing that could
  // change a path or a query.
  KV_FUZZ_CHECK(OnlyEscapedAscii(kv::EncodeLookupCode(page), ""));
  KV_FUZZ_CHECK(OnlyEscapedAscii(kv::UrlEncodeUtf8(page), "*@._-+"));
}

void FuzzNdlSearchPage(const uint8_t* data, size_t size) {
  const std::u16string page = Page(data, size);
  kv::IsNdlMaintenancePage(page);
  const std::u16string_view list = kv::NdlHitListText(page);
  // The list is the page's tail.
  KV_FUZZ_CHECK(list.data() >= page.data() && list.data() + list.size() == page.data() + page.size());
  const std::vector<std::u16string> ids = kv::ParseNdlHitList(list);
  KV_FUZZ_CHECK(ids.size() <= kv::kNdlMaxHits);
  for (size_t i = 0; i < ids.size(); ++i) {
    KV_FUZZ_CHECK(!ids[i].empty() && ids[i][0] == u'R' && ids[i].size() < 30);
    KV_FUZZ_CHECK(ids[i].find(u'"') == std::u16string::npos);
    KV_FUZZ_CHECK(list.find(u"/books/" + ids[i]) != std::u16string_view::npos);
    if (i > 0) KV_FUZZ_CHECK(ids[i] != ids[i - 1]);
  }
  // Five parts of at most 1000 units and four separators.
  const std::u16string summary = kv::NdlHitSummary(page);
  KV_FUZZ_CHECK(summary.size() <= 5 * 1000 + 4 * 2);
}

void FuzzNdlDetailPage(const uint8_t* data, size_t size) {
  const std::u16string page = Page(data, size);
  const std::u16string rewritten = kv::StripNdlMarkup(page);
  // Every step puts something shorter in place of its pattern, and the last
  // step leaves none of its pattern.
  KV_FUZZ_CHECK(rewritten.size() <= page.size());
  KV_FUZZ_CHECK(rewritten.find(u"</a>") == std::u16string::npos);

  kv::ServiceHost idHost;
  idHost.host = "id.example";
  kv::FetchedSyosi f;
  const int count = kv::ParseNdlDetailPage(rewritten, f, idHost);
  // The title element, 5 rows, 3 per author, the publisher, 6 rows, the
  // subject and class pairs, 6 rows.
  KV_FUZZ_CHECK(count >= 0 && count <= 1 + 5 + 4 * 3 + 1 + 6 + 2 + 2 + 6);
  using F = kv::FetchedSyosi;
  CheckBounds(f, {{&F::materialType, 20}, {&F::isbn, 20},       {&F::title, 300},
                  {&F::titleYomi, 300},   {&F::series, 300},    {&F::publisher, 50},
                  {&F::pubDate, 20},      {&F::pages, 20},      {&F::size, 20},
                  {&F::pubPlace, 20},     {&F::language, 20},   {&F::kenmei, 200},
                  {&F::kenmeiYomi, 100},  {&F::bunrui, 50},     {&F::bunruiKeyword, 50},
                  {&F::ndlscNo, 20},      {&F::audience, 20},   {&F::teika, 20},
                  {&F::syosiId, 20},      {&F::zenkoku, 20},    {&F::marcNo, 20},
                  {&F::syosiUri, 40 + 20 * 9}});
  for (size_t k = 0; k < 4; ++k) {
    // A heading's comma made "::" is one unit longer.
    KV_FUZZ_CHECK(f.writer[k].size() <= 3000 + 1);
    KV_FUZZ_CHECK(f.writerYomi[k].size() <= 100 + 1);
    // A link of at most 20 units, each at most three bytes of "%XX".
    KV_FUZZ_CHECK(f.writerTenkyoUrl[k].size() <= 40 + 20 * 9);
  }

  kv::FetchedSyosi set = AllSet();
  kv::ParseNdlDetailPage(rewritten, set, idHost);
  KV_FUZZ_CHECK(set == AllSet());
  // The whole path of a fetched page gives the same fields (no host).
  const kv::NdlDetailResult plain = kv::ParseNdlDetailText(page);
  KV_FUZZ_CHECK(plain.count == count && plain.fields.title == f.title);
}

void FuzzBooksellerPage(const uint8_t* data, size_t size) {
  const std::u16string page = Page(data, size);
  const kv::BooksellerResult result = kv::ParseBooksellerText(page);
  // Fourteen rows, each counted once.
  KV_FUZZ_CHECK(result.count >= 0 && result.count <= 14);
  const kv::FetchedSyosi& f = result.fields;
  using F = kv::FetchedSyosi;
  // The list price is the integer text of a ten-unit window.
  CheckBounds(f, {{&F::teika, 20},        {&F::title, 2000},    {&F::publisher, 200},
                  {&F::bunrui, 50},       {&F::formatSize, 50}, {&F::pubDate, 30},
                  {&F::pages, 50},        {&F::size, 50},       {&F::naiyou, 2000},
                  {&F::syuuroku, 2000},   {&F::mokuzi, 2000},   {&F::writerProfile, 2000}});
  KV_FUZZ_CHECK(f.writer[0].size() <= 300 && f.writer[1].size() <= 200);
  KV_FUZZ_CHECK(f.writer[2].empty() && f.writer[3].empty());
  if (!f.teika.empty()) KV_FUZZ_CHECK(kv::IntText(kv::LeadingInt(f.teika)) == f.teika);

  std::u16string unquoted;
  for (char16_t c : page) {
    if (c != u'"') unquoted += c;
  }
  if (unquoted.find(u"商品が存在しません") != std::u16string::npos) {
    KV_FUZZ_CHECK(result.count == 0 && f == kv::FetchedSyosi{});
  }

  kv::FetchedSyosi set = AllSet();
  kv::ParseBooksellerPage(page, set);
  KV_FUZZ_CHECK(set == AllSet());
}

void FuzzBooksellerPricePage(const uint8_t* data, size_t size) {
  const std::u16string page = Page(data, size);
  const kv::BooksellerResult result = kv::ParseBooksellerPriceText(page);
  KV_FUZZ_CHECK(result.count == (result.fields.teika.empty() ? 0 : 1));
  if (result.count == 1) {
    KV_FUZZ_CHECK(kv::LeadingInt(result.fields.teika) >= 1);
    KV_FUZZ_CHECK(kv::IntText(kv::LeadingInt(result.fields.teika)) == result.fields.teika);
  }
  kv::FetchedSyosi only = result.fields;
  only.teika.clear();
  KV_FUZZ_CHECK(only == kv::FetchedSyosi{});

  kv::FetchedSyosi set = AllSet();
  KV_FUZZ_CHECK(kv::ParseBooksellerPricePage(page, set) == 0);
  KV_FUZZ_CHECK(set == AllSet());
}

void FuzzBooksInPrintPage(const uint8_t* data, size_t size) {
  const std::u16string page = Page(data, size);
  const kv::BooksInPrintResult result = kv::ParseBooksInPrintText(page);
  // Five rows counted on their label, four on their value.
  KV_FUZZ_CHECK(result.count >= 0 && result.count <= 9);
  const kv::FetchedSyosi& f = result.fields;
  using F = kv::FetchedSyosi;
  CheckBounds(f, {{&F::title, 300},   {&F::publisher, 100}, {&F::naiyou, 1000},
                  {&F::writerProfile, 800}, {&F::hanb, 20}, {&F::pages, 20},
                  {&F::teika, 20},    {&F::pubDate, 20}});
  KV_FUZZ_CHECK(f.writer[0].size() <= 100);
  for (size_t k = 1; k < 4; ++k) KV_FUZZ_CHECK(f.writer[k].empty());
  for (size_t k = 0; k < 4; ++k) {
    KV_FUZZ_CHECK(f.writerYomi[k].empty() && f.writerTenkyoUrl[k].empty());
  }

  kv::FetchedSyosi set = AllSet();
  KV_FUZZ_CHECK(kv::ParseBooksInPrintPage(page, set) == 0);
  KV_FUZZ_CHECK(set == AllSet());
}

}  // namespace kvfuzz
