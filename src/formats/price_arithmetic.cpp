#include "formats/price_arithmetic.h"

#include <cstdint>
#include <limits>

#include "platform/text.h"

namespace kv {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

int64_t SaturatingProduct(int64_t a, int64_t b) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return ((a < 0) != (b < 0)) ? kInt64Min : kInt64Max;
}

// price × factor × 0.01, stored single. The integer product is exact in 64
// bits; only beyond 2^53 does its conversion to double round, far past any
// price that survives the int32 clamp below.
float PercentOf(int64_t price, int64_t factor) {
  return static_cast<float>(static_cast<double>(SaturatingProduct(price, factor)) * 0.01);
}

// Toward zero, clamped to int32 first so that no float is ever converted
// out of range.
int32_t Truncate(double value) {
  if (!(value > -2147483649.0)) return std::numeric_limits<int32_t>::min();
  if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

int32_t Round(float value) { return Truncate(static_cast<double>(value) + 0.5); }

int32_t ApplyTaxRule(float taxed, int taxRounding) {
  return taxRounding == kTaxTruncate ? Truncate(taxed) : Round(taxed);
}

}  // namespace

int16_t PercentFromText(std::u16string_view text) {
  return static_cast<int16_t>(LeadingIntInRange(text, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max(), 0));
}

PriceRates ReadPriceRates(const PriceFields& fields) {
  PriceRates rates;
  rates.discountRate = PercentFromText(fields.wariText);
  rates.taxRate = PercentFromText(fields.szeiText);
  // Item indexes are -1 or a small index of a three-item list; anything
  // else is no rule at all.
  auto index = [](int i) { return static_cast<int16_t>(i >= 0 && i <= 2 ? i : kNoRoundingRule); };
  rates.discountRounding = index(fields.wsikiIndex);
  rates.taxRounding = index(fields.zsikiIndex);
  return rates;
}

ComputedPrices ComputePurchasePrice(int64_t listPrice, int discountRate, int taxRate,
                                    int discountRounding, int taxRounding) {
  ComputedPrices prices;
  if (listPrice < 1) return prices;
  const int64_t discountFactor = 100 - static_cast<int64_t>(discountRate);
  const int64_t taxFactor = 100 + static_cast<int64_t>(taxRate);

  const float purchase = PercentOf(listPrice, discountFactor);
  prices.purchasePrice =
      discountRounding == kDiscountTruncate ? Truncate(purchase) : Round(purchase);

  float taxed = 0;
  if (discountRounding == kDiscountWithTax) {
    // Discount and tax in one: the tax is taken from the unrounded
    // purchase price, as single, in the order (100 + tax) × q × 0.01.
    taxed = static_cast<float>(static_cast<double>(taxFactor) * static_cast<double>(purchase) *
                               0.01);
  } else {
    taxed = PercentOf(prices.purchasePrice, taxFactor);
  }
  prices.taxIncludedPrice = ApplyTaxRule(taxed, taxRounding);
  return prices;
}

int32_t ComputeTaxIncludedPrice(int64_t purchasePrice, int taxRate, int taxRounding) {
  if (purchasePrice < 1) return 0;
  return ApplyTaxRule(PercentOf(purchasePrice, 100 + static_cast<int64_t>(taxRate)),
                      taxRounding);
}

RecalcPricesResult RecalcPrices(const PriceFields& fields) {
  RecalcPricesResult result;
  if (fields.teikaText.empty()) return result;  // both price fields emptied
  result.ratesRead = true;
  result.rates = ReadPriceRates(fields);
  const ComputedPrices prices =
      ComputePurchasePrice(LeadingInt(fields.teikaText), result.rates.discountRate,
                           result.rates.taxRate, result.rates.discountRounding,
                           result.rates.taxRounding);
  result.kpriceText = IntText(prices.purchasePrice);
  result.zpriceText = IntText(prices.taxIncludedPrice);
  return result;
}

RecalcTaxIncludedResult RecalcTaxIncludedPrice(const PriceFields& fields) {
  RecalcTaxIncludedResult result;
  const int64_t purchase = LeadingInt(fields.kpriceText);
  if (purchase == 0) {
    result.zpriceText = IntText(0);
    return result;
  }
  result.ratesRead = true;
  result.rates = ReadPriceRates(fields);
  result.zpriceText = IntText(
      ComputeTaxIncludedPrice(purchase, result.rates.taxRate, result.rates.taxRounding));
  return result;
}

}  // namespace kv
