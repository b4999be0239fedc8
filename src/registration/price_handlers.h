#pragma once
// The price and tax fields of the holdings page: the purchase price
// (Ekprice), the tax-included price (Ezprice), the discount percent (Ewari
// with UDwari), the tax percent (Eszei with UDzei), "再計算" (Bpsaikeisan)
// and "登録" (Bszeisave), which keeps the tax percent in SZEI.txt. The
// arithmetic is in form/price_arithmetic.h; these routines read the
// controls, write the results back and keep the rates last used in
// Program::priceRates, which the holdings record builder reads.
//
// A percent field keeps what the librarian types: a key press moves the
// up-down without rewriting the field, and the prices are worked out from
// the text as it stood before the key, so Enter recomputes with the whole
// number typed. Leaving the field moves the up-down to the number typed
// (clamped to 0..100, the field then showing the clamped value); an empty
// field stays empty.
#include <string>
#include <string_view>

namespace kv {

class Program;
class TMainForm;

// The file error the button shows when SZEI.txt cannot be written.
std::u16string SavedTaxRateWriteErrorText(std::u16string_view path);

// Both prices from the list price Eteika, the percent fields and the item
// indexes of CBwsiki and CBzsiki; an empty list price empties Ekprice and
// Ezprice and leaves priceRates as they were. Also called by the list
// price's exit, the order-receipt fill, the individual-library defaults
// and the vendor selection.
void RecalcPrices(Program& program);
// Ezprice from Ekprice: "0" when the purchase price reads as 0 (and then
// priceRates stay as they were) or is negative.
void RecalcTaxIncludedPrice(Program& program);

// The handlers.
void EwariKeyPress(Program& program, char16_t& key);
void EwariExit(Program& program);
void UDwariClick(Program& program);
void EszeiKeyPress(Program& program, char16_t& key);
void EszeiExit(Program& program);
void UDzeiClick(Program& program);
void EkpriceExit(Program& program);
void BpsaikeisanClick(Program& program);
// Writes the text of Eszei as the one line of SZEI.txt on the business-data
// drive. Only when the file was written whole: the Tag of Bszeisave (the
// saved tax rate) becomes the text's leading integer and
// "消費税率を保存しました。" is shown. Otherwise the file error is shown and
// the Tag keeps its value.
void BszeisaveClick(Program& program);
// The saved tax rate (the Tag of Bszeisave) into UDzei, when one is saved.
void ApplySavedTaxRate(TMainForm& form);

// The book mark of an opened record that has none: the (at most two) units
// after the first "/" of the author reading EwriterY, or of the author name
// EwriterN when the reading is empty, go into Etosyo. Without a "/" Etosyo
// stays as it is. The opening of a number calls it after both records are
// loaded, when Etosyo is empty.
void SetTosyoKigouFromAuthor(Program& program);

// Points the events of Ewari, UDwari, Eszei, UDzei, Ekprice, Bpsaikeisan
// and Bszeisave at the handlers above. The list price's exit (Eteika) gets
// RecalcPrices only while it has no Exit handler of its own: the
// base-record fields' handler, which also recomputes, replaces it.
// PROGRAM must outlive the form's use of it.
void WirePriceHandlers(Program& program);

}  // namespace kv
