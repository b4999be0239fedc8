#pragma once
// The bookseller's product page and the second bookseller's price page,
// read by fixed labels. Each parser fills only the fields of a fetched
// record that are still empty and returns the number of fields it took.
#include <string>
#include <string_view>

#include "formats/fetched_syosi.h"

namespace kv {

struct ServiceHost;

// "<origin>/f/dsg-01-<code>" and "<origin>/book/<code>", the code encoded.
std::string BooksellerProductUrl(const ServiceHost& bookseller, std::u16string_view code);
std::string BooksellerPriceUrl(const ServiceHost& bookseller2, std::u16string_view code);

// The product page as fetched: quotes deleted, "商品が存在しません" (no
// such product) checked, the head cut at its first marker, then the rows.
// Returns the fields taken (a value found empty counts; the price counts
// even when it reads as 0).
int ParseBooksellerPage(std::u16string_view page, FetchedSyosi& fetched);

// The price page: the tax-included price after ">価格<" as a list price
// (floor(n * 10 / 11), taken when 1 or more). 1 when it was taken, else 0.
int ParseBooksellerPricePage(std::u16string_view page, FetchedSyosi& fetched);

// The parsers on a fresh record, for fuzzing and tables.
struct BooksellerResult {
  FetchedSyosi fields;
  int count = 0;
};
BooksellerResult ParseBooksellerText(std::u16string_view page);
BooksellerResult ParseBooksellerPriceText(std::u16string_view page);

}  // namespace kv
