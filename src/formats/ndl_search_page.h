#pragma once
// The national library's search service as pages: the search and detail
// addresses, the search page's maintenance mark and hit list, the one-line
// summary of a detail page, the rewrite of the detail page's markup into a
// few private marks, and the label-driven parser of the rewritten page.
// Pure text in, values out: the fetches are the lookup's (src/lookup/).
#include <string>
#include <string_view>
#include <vector>

#include "formats/fetched_syosi.h"

namespace kv {

struct ServiceHost;

inline constexpr std::u16string_view kNdlMaintenanceMessage =
    u"現在NDL-OPACはメンテナンス中の為利用できません！";

// At most this many record IDs are collected from a result list.
inline constexpr size_t kNdlMaxHits = 5;

// Results of the search client.
inline constexpr int kNdlNoPage = -1;
inline constexpr int kNdlMaintenance = -2;
inline constexpr int kNdlNoHit = -3;
inline constexpr int kNdlNoSummary = -5;
inline constexpr int kNdlNoDetail = -6;
inline constexpr int kNdlManyHits = -8;

// "<origin>/bib?cs=marc&display=panel&from=0&size=20&keyword=<code>&f-mt=dtbook
// &f-doc_style=paper&f-ht=ndl&f-ht=library", the code encoded.
std::string NdlSearchUrl(const ServiceHost& search, std::u16string_view code);
// "<origin>/books/<record ID>", the ID as one encoded path segment.
std::string NdlDetailUrl(const ServiceHost& search, std::u16string_view recordId);
// "http://<id host>/auth/entity/<authority ID>" and "http://<id host>/bib/<record ID>":
// addresses opened in the browser or stored, never fetched. Empty without a host.
std::u16string NdlAuthorityUrl(const ServiceHost& idHost, std::u16string_view authorityId);
std::u16string NdlRecordUri(const ServiceHost& idHost, std::u16string_view syosiId);
// "https://<id host>/auth/ndla/?qw=<name>&g=all" with the name cut before
// its first "∥" and form-encoded; empty without a host.
std::u16string NdlAuthoritySearchUrl(const ServiceHost& idHost, std::u16string_view name);

// True when the page holds "maintenance" anywhere (letter case as written).
bool IsNdlMaintenancePage(std::u16string_view page);
// The result-list part of a search page: from the first
// "material_category2", else from the first "item_summarywrapper", else
// the whole page.
std::u16string_view NdlHitListText(std::u16string_view page);
// The record IDs of a result list, in order, with a record linked twice in
// a row counted once: at most five IDs, each the text after "/books/" up to
// a double quote (else a space) within 30 units, beginning with "R".
std::vector<std::u16string> ParseNdlHitList(std::u16string_view listText);

// The summary "title//authors//publisher//date//ISBN" of a detail page as
// fetched (a missing part is left out with its "//"); empty when the title
// or one of its two marks is missing.
std::u16string NdlHitSummary(std::u16string_view page);

// The eleven replace-all steps that turn the page's markup into the marks
// "▲◇" … "◇◇" (a value), "▲◇" … "◇▽" (a heading), "▲◇" … "▽▽" (a link
// target) and "∥" (between a heading and its reading).
std::u16string StripNdlMarkup(std::u16string_view page);

// Parses a rewritten detail page into the fields of FETCHED that are still
// empty; returns the number of fields taken (a value found empty counts,
// and the page's own title element adds one). Authority and record
// addresses are built on ID_HOST.
int ParseNdlDetailPage(std::u16string_view rewrittenPage, FetchedSyosi& fetched,
                       const ServiceHost& idHost);

// The parser on a fresh record, for a page as fetched: the rewrite, then
// the rows. Nothing but the page goes in.
struct NdlDetailResult {
  FetchedSyosi fields;
  int count = 0;
};
NdlDetailResult ParseNdlDetailText(std::u16string_view page);

// "，", ", ", "　" and " " made commas, then: one item as it is; two items
// "a::b" (MODE 0) or "a" (MODE 1) when b starts with a year, else "a　b";
// three items "a　b::c" / "a　b" when c starts with a year, else "a　b";
// more items "a　b".
std::u16string NormalizeNdlAuthorHeading(std::u16string_view heading, int mode);
// At most 50 units after the first " : " (or the whole statement), cut
// before the first " (".
std::u16string ExtractPublisherName(std::u16string_view statement);
// The first "円" deleted.
std::u16string StripYenSign(std::u16string text);
// Every ASCII space replaced by REPLACEMENT.
std::u16string ReplaceHalfSpaces(std::u16string_view text, std::u16string_view replacement);

}  // namespace kv
