/*
 * Pins how a list price, a discount percent and a tax percent become a purchase price and a
 * tax-included price. Most cases are rows of field texts run through RecalcPrices; others start
 * from the purchase price alone or call the numeric routines directly. The results depend on
 * rounding rules, on single-precision storage between steps and on clamping to the int32 range, so
 * changing the order of operations can move a price by a yen. The tests share no state, but some
 * change one PriceFields step by step.
 */
#include "formats/price_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

namespace kv {
namespace {

// Expected values below were worked out apart from this code: exactly by
// hand for the ordinary cases, and with a separate float32 program
// (double products, rounded to single with a pack/unpack) for the cases
// where single precision decides the yen.

struct PriceCase {
  // Printed with a failing check, since all rows of a table run through the same two expectations.
  const char* what;
  std::u16string teika;
  std::u16string wari;
  std::u16string szei;
  int wsiki;
  int zsiki;
  std::u16string kprice;
  std::u16string zprice;
};

// Runs each row through RecalcPrices with a fresh PriceFields, so nothing carries over between
// rows. kpriceText is left unset, because this calculation starts from the list price.
void CheckRecalcPrices(const std::vector<PriceCase>& cases) {
  for (const PriceCase& c : cases) {
    PriceFields fields;
    fields.teikaText = c.teika;
    fields.wariText = c.wari;
    fields.szeiText = c.szei;
    fields.wsikiIndex = c.wsiki;
    fields.zsikiIndex = c.zsiki;
    const RecalcPricesResult r = RecalcPrices(fields);
    // Both sides go through ToUtf8 so that a failure prints readable text instead of UTF-16 units.
    EXPECT_EQ(ToUtf8(r.kpriceText), ToUtf8(c.kprice)) << c.what;
    EXPECT_EQ(ToUtf8(r.zpriceText), ToUtf8(c.zprice)) << c.what;
  }
}

TEST(PriceArithmeticTest, RecalcPricesExamples) {
  // The purchase price is settled first and the tax follows. 1001 less 5 % is 950.95: cut it is
  // 950, and 950 × 1.08 = 1026; rounded it is 951, and 951 × 1.08 = 1027.08 gives 1027. A list
  // price that is zero, negative or unreadable gives "0" for both, while an empty one leaves both
  // empty.
  CheckRecalcPrices({
      {"empty list price empties both", u"", u"20", u"10", 1, 0, u"", u""},
      {"list price 0", u"0", u"20", u"10", 1, 0, u"0", u"0"},
      {"negative list price", u"-1500", u"20", u"10", 1, 0, u"0", u"0"},
      {"not a number", u"abc", u"20", u"10", 1, 0, u"0", u"0"},
      {"1500 less 20, 10 % tax", u"1500", u"20", u"10", kDiscountTruncate, kTaxTruncate, u"1200",
       u"1320"},
      {"1001 less 5, truncated", u"1001", u"5", u"8", kDiscountTruncate, kTaxTruncate, u"950",
       u"1026"},
      {"1001 less 5, with tax", u"1001", u"5", u"8", kDiscountWithTax, kTaxTruncate, u"951",
       u"1027"},
      {"1001 less 5, rounded", u"1001", u"5", u"8", kDiscountRound, kTaxTruncate, u"951", u"1027"},
      // 1001 × 0.95 × 1.08 = 1027.026 and 951 × 1.08 = 1027.08.
      {"with tax, tax rounded", u"1001", u"5", u"8", kDiscountWithTax, kTaxRound, u"951", u"1027"},
      {"rounded, tax rounded", u"1001", u"5", u"8", kDiscountRound, kTaxRound, u"951", u"1027"},
      {"rounded, 10 %, tax truncated", u"1001", u"5", u"10", kDiscountRound, kTaxTruncate, u"951",
       u"1046"},
      {"no rules selected: both round", u"1001", u"5", u"8", kNoRoundingRule, kNoRoundingRule,
       u"951", u"1027"},
      {"999 less 15, rounded", u"999", u"15", u"8", kDiscountRound, kTaxRound, u"849", u"917"},
      {"999 less 15, with tax", u"999", u"15", u"8", kDiscountWithTax, kTaxRound, u"849", u"917"},
      // Under rule 0 the tax comes from the unrounded 500.5, not from 501.
      {"half a yen, with tax", u"1001", u"50", u"10", kDiscountWithTax, kTaxTruncate, u"501",
       u"550"},
      {"half a yen, rounded", u"1001", u"50", u"10", kDiscountRound, kTaxTruncate, u"501", u"551"},
      {"half a yen, truncated", u"1001", u"50", u"10", kDiscountTruncate, kTaxTruncate, u"500",
       u"550"},
      {"1 yen less 51", u"1", u"51", u"0", kDiscountRound, kTaxRound, u"0", u"0"},
      {"1 yen less 50 rounds up", u"1", u"50", u"0", kDiscountRound, kTaxRound, u"1", u"1"},
      {"texts read by their leading integer", u" 1500円", u"20%", u"+10", kDiscountTruncate,
       kTaxTruncate, u"1200", u"1320"},
      {"empty percent fields are 0", u"1500", u"", u"", kDiscountRound, kTaxRound, u"1500",
       u"1500"},
  });
}

TEST(PriceArithmeticTest, SinglePrecisionDecidesTheYen) {
  // The truncated rows depend on the same effect: 10407 × 0.91 × 1.08 is 10227.9996, but the
  // nearest single is 10228, so cutting gives 10228 and not 10227. Doing the whole product in
  // double precision would break these rows.
  CheckRecalcPrices({
      // 9157 × 0.91 = 8332.87 → single 8332.8701171875; × 1.08 → 8999.4997,
      // stored single as 8999.5 exactly, which rounds to 9000 (8999 in
      // double precision).
      {"9157 less 9, 8 % rounded", u"9157", u"9", u"8", kDiscountWithTax, kTaxRound, u"8333",
       u"9000"},
      {"10407 less 9, 8 % truncated", u"10407", u"9", u"8", kDiscountWithTax, kTaxTruncate,
       u"9470", u"10228"},
      {"18314 less 9, 8 % truncated", u"18314", u"9", u"8", kDiscountWithTax, kTaxTruncate,
       u"16666", u"17999"},
      // Above 2^24 a single holds only even numbers.
      {"16777217 truncated", u"16777217", u"0", u"0", kDiscountTruncate, kTaxTruncate,
       u"16777216", u"16777216"},
      {"16777217 rounded", u"16777217", u"0", u"0", kDiscountRound, kTaxRound, u"16777216",
       u"16777216"},
      // 8388609.0 is exact in single; 0.5 is added in double precision, so
      // it does not round up to the even 8388610.
      {"8388609 rounded", u"8388609", u"0", u"0", kDiscountRound, kTaxRound, u"8388609",
       u"8388609"},
  });
}

TEST(PriceArithmeticTest, HugeAndOddRates) {
  // Negative prices pass through the tax step as well. The truncated 150 % row gives -500, then
  // -500 × 1.1 = -550, and adding 0.5 and cutting toward zero leaves -549. The rounded row starts
  // from -499, so -548.9 + 0.5 = -548.4 becomes -548.
  CheckRecalcPrices({
      {"above int32: clamped", u"3000000000", u"0", u"0", kDiscountRound, kTaxRound,
       u"2147483647", u"2147483647"},
      {"beyond int64: saturated, then clamped", u"99999999999999999999999", u"0", u"10",
       kDiscountWithTax, kTaxRound, u"2147483647", u"2147483647"},
      // The tax step starts again from the clamped -2147483648 and rounds
      // it toward zero after adding 0.5.
      {"negative result clamped", u"1000000000000", u"200", u"0", kDiscountRound, kTaxRound,
       u"-2147483648", u"-2147483647"},
      // A discount above 100 % gives a negative price; round adds 0.5 and
      // truncates toward zero, so -500 rounds to -499.
      {"discount 150, truncated", u"1000", u"150", u"10", kDiscountTruncate, kTaxRound, u"-500",
       u"-549"},
      {"discount 150, rounded", u"1000", u"150", u"10", kDiscountRound, kTaxRound, u"-499",
       u"-548"},
      {"negative discount", u"1000", u"-10", u"10", kDiscountTruncate, kTaxTruncate, u"1100",
       u"1210"},
      {"tax -100", u"100", u"0", u"-100", kDiscountRound, kTaxRound, u"100", u"0"},
      {"tax -150", u"100", u"0", u"-150", kDiscountRound, kTaxTruncate, u"100", u"-50"},
      // A percent beyond int16 reads as 0.
      {"discount 99999", u"1500", u"99999", u"10", kDiscountTruncate, kTaxTruncate, u"1500",
       u"1650"},
  });
}

TEST(PriceArithmeticTest, RatesAreReadOnlyWhenTheListPriceIsGiven) {
  PriceFields fields;
  fields.teikaText = u"";
  fields.wariText = u"15";
  fields.szeiText = u"8";
  fields.wsikiIndex = kDiscountRound;
  fields.zsikiIndex = kTaxTruncate;
  // An empty list price ends the calculation before the percents are read, so a caller must test
  // ratesRead before it uses rates.
  EXPECT_FALSE(RecalcPrices(fields).ratesRead);

  // "0" also gives zero prices, but it counts as a given list price and the rates are read.
  fields.teikaText = u"0";
  const RecalcPricesResult r = RecalcPrices(fields);
  // An assertion, because the checks of rates below mean nothing if they were not read.
  ASSERT_TRUE(r.ratesRead);
  EXPECT_EQ(r.rates.discountRate, 15);
  EXPECT_EQ(r.rates.taxRate, 8);
  EXPECT_EQ(r.rates.discountRounding, kDiscountRound);
  EXPECT_EQ(r.rates.taxRounding, kTaxTruncate);

  fields.wsikiIndex = kNoRoundingRule;
  fields.zsikiIndex = 7;  // no such item
  // ReadPriceRates turns an index outside the list of rules into kNoRoundingRule, so the unknown 7
  // ends up the same as no selection.
  const PriceRates rates = ReadPriceRates(fields);
  EXPECT_EQ(rates.discountRounding, kNoRoundingRule);
  EXPECT_EQ(rates.taxRounding, kNoRoundingRule);
}

TEST(PriceArithmeticTest, DiscountKeyPressesRecomputeWithTheTextBeforeTheKey) {
  // Typing 1 then 5 recomputes with "" and then "1"; Enter with "15".
  PriceFields fields;
  fields.teikaText = u"1000";
  fields.szeiText = u"10";
  fields.wsikiIndex = kDiscountTruncate;
  fields.zsikiIndex = kTaxTruncate;
  // Each pair holds the discount text before the key and the price it gives: an empty text is 0 %
  // and leaves 1000, "1" gives 1000 × 0.99 = 990 and "15" gives 1000 × 0.85 = 850.
  const std::vector<std::pair<std::u16string, std::u16string>> steps = {
      {u"", u"1000"}, {u"1", u"990"}, {u"15", u"850"}};
  for (const auto& [before, kprice] : steps) {
    fields.wariText = before;
    EXPECT_EQ(ToUtf8(RecalcPrices(fields).kpriceText), ToUtf8(kprice)) << ToUtf8(before);
  }
}

// This calculation starts from the purchase price text. Text that reads as 0 gives "0" without
// reading the rates, whether it is empty, a zero or not a number; "-5" also gives "0", but only
// after the rates are read. 1001 × 1.08 = 1081.08 gives 1081 both cut and rounded.
TEST(PriceArithmeticTest, RecalcTaxIncludedPrice) {
  struct Case {
    const char* what;
    std::u16string kprice;
    std::u16string szei;
    int zsiki;
    bool ratesRead;
    std::u16string zprice;
  };
  const std::vector<Case> cases = {
      {"emptied purchase price", u"", u"10", kTaxTruncate, false, u"0"},
      {"purchase price 0", u"0", u"10", kTaxTruncate, false, u"0"},
      {"not a number", u"abc", u"10", kTaxTruncate, false, u"0"},
      {"negative", u"-5", u"10", kTaxTruncate, true, u"0"},
      {"1200 at 10 %", u"1200", u"10", kTaxTruncate, true, u"1320"},
      {"951 at 8 %, rounded", u" 951円", u"8", kTaxRound, true, u"1027"},
      {"1001 at 8 %, truncated", u"1001", u"8", kTaxTruncate, true, u"1081"},
      {"no rule: rounded", u"1001", u"8", kNoRoundingRule, true, u"1081"},
      {"above 2^24", u"16777217", u"0", kTaxTruncate, true, u"16777216"},
      {"clamped", u"99999999999", u"10", kTaxTruncate, true, u"2147483647"},
  };
  for (const Case& c : cases) {
    PriceFields fields;
    fields.teikaText = u"9999";  // not read here
    fields.kpriceText = c.kprice;
    // The discount has no effect on the result here, yet it is still read along with the tax, as
    // the check for 30 below shows.
    fields.wariText = u"30";
    fields.szeiText = c.szei;
    fields.wsikiIndex = kDiscountTruncate;
    fields.zsikiIndex = c.zsiki;
    const RecalcTaxIncludedResult r = RecalcTaxIncludedPrice(fields);
    EXPECT_EQ(ToUtf8(r.zpriceText), ToUtf8(c.zprice)) << c.what;
    EXPECT_EQ(r.ratesRead, c.ratesRead) << c.what;
    if (r.ratesRead) {
      EXPECT_EQ(r.rates.discountRate, 30) << c.what;
      EXPECT_EQ(r.rates.taxRate, LeadingInt(c.szei)) << c.what;
    }
  }
}

TEST(PriceArithmeticTest, SharedRoutineOfTheHoldingsBuilder) {
  // Empty price fields of the holdings record: list price 1001 less 5 is
  // 950 under rule 1 and 951 under rules 0 and 2.
  EXPECT_EQ(ComputePurchasePrice(1001, 5, 8, kDiscountTruncate, kTaxTruncate).purchasePrice, 950);
  EXPECT_EQ(ComputePurchasePrice(1001, 5, 8, kDiscountWithTax, kTaxTruncate).purchasePrice, 951);
  EXPECT_EQ(ComputePurchasePrice(1001, 5, 8, kDiscountRound, kTaxTruncate).purchasePrice, 951);
  const ComputedPrices p = ComputePurchasePrice(1500, 20, 10, kDiscountWithTax, kTaxRound);
  EXPECT_EQ(p.purchasePrice, 1200);
  EXPECT_EQ(p.taxIncludedPrice, 1320);
  // The same figures as the 9157 row above, so the numeric routine must round to single at the
  // same points as the one that works on field texts.
  const ComputedPrices single = ComputePurchasePrice(9157, 9, 8, kDiscountWithTax, kTaxRound);
  EXPECT_EQ(single.purchasePrice, 8333);
  EXPECT_EQ(single.taxIncludedPrice, 9000);
  // An empty list price reads as 0 and gives 0 for both.
  const ComputedPrices none = ComputePurchasePrice(LeadingInt(u""), 0, 0, -1, -1);
  EXPECT_EQ(none.purchasePrice, 0);
  EXPECT_EQ(none.taxIncludedPrice, 0);
  // A discount of -32768 % raises the price, so this product is far above the int32 range and must
  // stop at its top.
  EXPECT_EQ(ComputePurchasePrice(INT64_MAX, -32768, 32767, kDiscountWithTax, kTaxRound)
                .taxIncludedPrice,
            2147483647);
  // 100 - 32767 makes the factor negative, so the result stops at the bottom of the int32 range.
  // That bound is written as a subtraction because 2147483648 does not fit a 32-bit int.
  EXPECT_EQ(ComputePurchasePrice(INT64_MAX, 32767, 0, kDiscountTruncate, kTaxTruncate)
                .purchasePrice,
            -2147483647 - 1);

  // The tax step alone: 1200 × 1.1 = 1320, zero or less gives 0, and large values stop at the
  // int32 maximum.
  EXPECT_EQ(ComputeTaxIncludedPrice(1200, 10, kTaxTruncate), 1320);
  EXPECT_EQ(ComputeTaxIncludedPrice(0, 10, kTaxTruncate), 0);
  EXPECT_EQ(ComputeTaxIncludedPrice(-7, 10, kTaxRound), 0);
  EXPECT_EQ(ComputeTaxIncludedPrice(INT64_MAX, 10, kTaxRound), 2147483647);
}

TEST(PriceArithmeticTest, PercentFromText) {
  EXPECT_EQ(PercentFromText(u"15"), 15);
  EXPECT_EQ(PercentFromText(u" -3%"), -3);
  EXPECT_EQ(PercentFromText(u"32767"), 32767);
  // One above the int16 maximum reads as 0, not as 32767, so an oversized percent has no effect
  // instead of the largest one.
  EXPECT_EQ(PercentFromText(u"32768"), 0);
  EXPECT_EQ(PercentFromText(u"-32769"), 0);
  EXPECT_EQ(PercentFromText(u"１５"), 0);  // full-width digits are no number
}

}  // namespace
}  // namespace kv
