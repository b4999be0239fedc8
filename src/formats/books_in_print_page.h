#pragma once
// The publishers' books-in-print database: its address and the label-driven
// parser of its book page, which fills only the fields of a fetched record
// that are still empty. Some rows count as soon as their label is found,
// so the count can exceed the fields filled.
#include <string>
#include <string_view>

#include "formats/fetched_syosi.h"

namespace kv {

struct ServiceHost;

// The page is also kept as this file in the working folder (nothing reads it).
inline constexpr std::u16string_view kBooksInPrintDumpFile = u"Books_Get_syosi.txt";

// "<origin>/book-details/<code>", the code encoded.
std::string BooksInPrintUrl(const ServiceHost& booksInPrint, std::u16string_view code);

int ParseBooksInPrintPage(std::u16string_view page, FetchedSyosi& fetched);

struct BooksInPrintResult {
  FetchedSyosi fields;
  int count = 0;
};
BooksInPrintResult ParseBooksInPrintText(std::u16string_view page);

// The first "年" made "." and then the first "月" deleted: 2020年05月 is 2020.05.
std::u16string NormalizePubDate(std::u16string text);
// Every line feed, then every ASCII space, then every "<br>" deleted.
std::u16string StripSpacesAndBreaks(std::u16string_view text);

}  // namespace kv
