#pragma once
// The ISBN/JAN lookup on the form: the national library's search service
// first, then the bookseller's pages and the books-in-print database, each
// only while the record still lacks what it can give; each source graded
// with its mark in Lndl_OK, Lother_OK and Lbooks_OK; the record found, even
// an empty one, put onto the entry form. The page reading itself is pure
// code of src/formats/ (ndl_search_page, bookseller_page, books_in_print_page).
#include <string_view>

namespace kv {

class Program;

// The page dumps of the national library's detail page, as fetched and as
// rewritten, in the working folder; overwritten at every detail fetch.
inline constexpr std::u16string_view kNdlDumpBeforeFile = u"ndl_syosi_moto.txt";
inline constexpr std::u16string_view kNdlDumpAfterFile = u"ndl_syosi_ato.txt";

// The grade of one source's result: "×" below 0, "--" for 0 (not asked or
// nothing taken), then "△", "○", "◎" from 1, 5 and 10 fields, or from 1, 10
// and 15 for the national library (NATIONAL).
std::u16string_view LookupStatusMark(int result, bool national);

// The sources; CODE is the normalised ISBN or JAN code. An unconfigured
// host is a source that is not asked (0).
// ≥ 0 fields taken, or kNdl… of formats/ndl_search_page.h.
int SearchNdlByKeyword(Program& program, std::u16string_view code);
// The failures of the two shops' lookups.
inline constexpr int kShopNoPage = -1;       // no product page
inline constexpr int kShopNoPricePage = -2;  // needed and did not come; the fields taken stay

// ≥ 0 fields taken (0 for an empty code), kShopNoPage or kShopNoPricePage.
int LookupBooksellerSyosi(Program& program, std::u16string_view code);
// ≥ 0 fields counted, or kShopNoPage.
int LookupBooksInPrintSyosi(Program& program, std::u16string_view code);

// The lookup: SOURCE 1 takes the code from Eisbn, any other value from
// Ejan; RANGE is unused. Does nothing but clear the flag while a cancel is
// under way. Afterwards (unless the code was empty) the form holds the
// record found, recordModified is 1 and the cursor is the normal one.
void SearchWebSyosi(Program& program, int source, int range);
// The display steps after the sources; called by SearchWebSyosi.
void ShowWebSyosi(Program& program);

}  // namespace kv
