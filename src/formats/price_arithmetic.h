#pragma once
// The purchase price (Ekprice, without tax) and the tax-included price
// (Ezprice) from the list price (Eteika), the discount percent (Ewari), the
// tax percent (Eszei) and the rounding rules CBwsiki and CBzsiki.
//
// Both prices are computed in single precision, as the suite's other
// programs compute them: each percentage is price × factor × 0.01 (a
// multiplication by the constant, not a division by 100) in double
// precision, stored as a 32-bit float, and that float is rounded. Truncate
// goes toward zero; round adds 0.5 (in double precision) and truncates, so
// -2.7 rounds to -2. Integer products are 64-bit and every float is clamped
// to the int32 range before it becomes an integer. Keep each product
// rounded to single before 0.5 is added: a fused multiply-add would skip
// that rounding and change the yen (9157 less 9 %, 8 % tax rounds to 9000
// only in single precision).
//
// For the form handlers (the controls each one reads and writes):
// - RecalcPrices: read Eteika, Ewari, Eszei and the item indexes of CBwsiki
//   and CBzsiki into PriceFields; write kpriceText into Ekprice and
//   zpriceText into Ezprice; when ratesRead, store rates into discountRate,
//   taxRate, discountRounding, taxRounding. Called by the exit of Eteika,
//   the order-receipt fill, the individual-library defaults, the vendor
//   selection, the discount handlers and "再計算" (Bpsaikeisan).
// - RecalcTaxIncludedPrice: read Ekprice, Ewari, Eszei and both indexes;
//   write zpriceText into Ezprice (Ekprice is not touched); store rates
//   when ratesRead. Called by the exit of Ekprice and the tax handlers.
// - Ewari key press (Enter included): before the typed character is added,
//   discountRate = PercentFromText(Ewari text); move UDwari there without
//   rewriting Ewari (the up-down leaves its associate alone inside the
//   associate's own key press); RecalcPrices. Eszei key press: the same
//   with taxRate, UDzei and RecalcTaxIncludedPrice.
// - Ewari exit: move UDwari to PercentFromText(Ewari text); no
//   recomputation. Eszei exit: the same with UDzei.
// - UDwari click: discountRate = the position (the up-down has written it
//   into Ewari); RecalcPrices. UDzei click: taxRate, RecalcTaxIncludedPrice.
// - The up-down clamps its position to 0..100; the percent fields keep
//   whatever was typed and the arithmetic reads the text.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Item indexes of CBwsiki ("割引計算式：").
inline constexpr int kDiscountWithTax = 0;   // "0:税と一括処理"
inline constexpr int kDiscountTruncate = 1;  // "1:切り捨て"
inline constexpr int kDiscountRound = 2;     // "2:四捨五入"
// Item indexes of CBzsiki ("税計算式：").
inline constexpr int kTaxTruncate = 0;  // "0:切り捨て"
inline constexpr int kTaxRound = 1;     // "1:四捨五入"
// No item selected. It is neither rule 0 nor rule 1: both prices round,
// and the tax is taken from the rounded purchase price.
inline constexpr int kNoRoundingRule = -1;

// The percentages and rules last used, kept in the module-level values
// discountRate, taxRate, discountRounding and taxRounding.
struct PriceRates {
  int16_t discountRate = 0;
  int16_t taxRate = 0;
  int16_t discountRounding = kNoRoundingRule;
  int16_t taxRounding = kNoRoundingRule;
};

// A percent field's leading integer; a value outside int16 reads as 0.
int16_t PercentFromText(std::u16string_view text);

// What the two routines read from the form.
struct PriceFields {
  std::u16string_view teikaText;   // Eteika, the list price
  std::u16string_view kpriceText;  // Ekprice, the purchase price
  std::u16string_view wariText;    // Ewari, the discount percent
  std::u16string_view szeiText;    // Eszei, the tax percent
  int wsikiIndex = kNoRoundingRule;  // item index of CBwsiki
  int zsikiIndex = kNoRoundingRule;  // item index of CBzsiki
};

PriceRates ReadPriceRates(const PriceFields& fields);

struct RecalcPricesResult {
  // False when the list price was empty: the rates were not read and the
  // module-level values keep what they held.
  bool ratesRead = false;
  PriceRates rates;
  std::u16string kpriceText;  // the new text of Ekprice
  std::u16string zpriceText;  // the new text of Ezprice
};

// Both prices from the list price. An empty list price empties both
// fields; one below 1 (0, negative, not a number) shows "0" in both.
RecalcPricesResult RecalcPrices(const PriceFields& fields);

struct RecalcTaxIncludedResult {
  // False when the purchase price reads as 0 (empty field included): the
  // rates were not read.
  bool ratesRead = false;
  PriceRates rates;
  std::u16string zpriceText;  // the new text of Ezprice
};

// The tax-included price from the purchase price; "0" when the purchase
// price is 0, empty or negative.
RecalcTaxIncludedResult RecalcTaxIncludedPrice(const PriceFields& fields);

struct ComputedPrices {
  int32_t purchasePrice = 0;
  int32_t taxIncludedPrice = 0;
};

// The one price routine behind RecalcPrices, shared with the holdings
// record builder, which fills an empty Ekprice (and an empty Ezprice with
// it) from LIST_PRICE = the leading integer of Eteika, the rates read from
// Ewari and Eszei and the item indexes of CBwsiki and CBzsiki at the time
// of the call. A list price below 1 gives 0 for both. Under discount rule
// 0 the tax is taken from the unrounded purchase price.
ComputedPrices ComputePurchasePrice(int64_t listPrice, int discountRate, int taxRate,
                                    int discountRounding, int taxRounding);

// The tax-included price of a given purchase price, as RecalcTaxIncludedPrice
// computes it (the builder uses it for an empty Ezprice beside a filled
// Ekprice). A purchase price below 1 gives 0.
int32_t ComputeTaxIncludedPrice(int64_t purchasePrice, int taxRate, int taxRounding);

}  // namespace kv
