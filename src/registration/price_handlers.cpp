/*
 * Keeps the two calculated prices in step with the discount and tax rate that are typed, clicked
 * or taken over. A recalculation reads the fields, passes them to the price arithmetic and writes
 * the returned texts back, replacing priceRates when rates were read. A discount change
 * recalculates both prices, a tax change only the tax-included one. The tax rate can also be saved
 * to a file, with Bszeisave's Tag holding the saved rate for ApplySavedTaxRate.
 */
#include "registration/price_handlers.h"

#include <string>
#include <utility>

#include "controls/controls.h"
#include "formats/author_mark.h"
#include "formats/price_arithmetic.h"
#include "formats/saved_tax_rate.h"
#include "platform/file_errors.h"
#include "platform/files.h"
#include "program/program.h"

namespace kv {
namespace {


// The views point into the controls' texts: read them all before any
// control is written.
PriceFields ReadPriceFields(const TMainForm& f) {
  PriceFields fields;
  fields.teikaText = f.Eteika->Text();
  fields.kpriceText = f.Ekprice->Text();
  fields.wariText = f.Ewari->Text();
  fields.szeiText = f.Eszei->Text();
  fields.wsikiIndex = f.CBwsiki->ItemIndex();
  fields.zsikiIndex = f.CBzsiki->ItemIndex();
  return fields;
}

// Moves an up-down to the number of its field. Inside the field's own key
// press only the position moves; elsewhere the up-down clamps and the
// field shows the clamped value.
void MoveUpDown(UpDown* upDown, int position) {
  upDown->SetPosition(position);
}

}  // namespace

std::u16string SavedTaxRateWriteErrorText(std::u16string_view path) {
  return FileCreateErrorText(path);
}

void RecalcPrices(Program& program) {
  TMainForm& f = program.form();
  // The inner call is the overload on PriceFields. The views it receives are used only within this
  // statement, before the first SetText could invalidate them.
  RecalcPricesResult r = RecalcPrices(ReadPriceFields(f));
  // When no rates were read, the former ones stay in priceRates.
  if (r.ratesRead) program.priceRates = r.rates;
  f.Ekprice->SetText(std::move(r.kpriceText));
  f.Ezprice->SetText(std::move(r.zpriceText));
}

// Writes only Ezprice, so a price typed into Ekprice survives; RecalcPrices would overwrite it.
void RecalcTaxIncludedPrice(Program& program) {
  TMainForm& f = program.form();
  RecalcTaxIncludedResult r = RecalcTaxIncludedPrice(ReadPriceFields(f));
  if (r.ratesRead) program.priceRates = r.rates;
  f.Ezprice->SetText(std::move(r.zpriceText));
}

void EwariKeyPress(Program& program, char16_t& /*key*/) {
  TMainForm& f = program.form();
  // The key is not in the text yet: the number is the one before it.
  const int16_t rate = PercentFromText(f.Ewari->Text());
  program.priceRates.discountRate = rate;
  MoveUpDown(f.UDwari, rate);
  RecalcPrices(program);
}

// By now the last key is in the text. After typing 1 and 5 the last key press worked with 1, while
// this reads 15 and moves the up-down there.
void EwariExit(Program& program) {
  TMainForm& f = program.form();
  MoveUpDown(f.UDwari, PercentFromText(f.Ewari->Text()));
}

void UDwariClick(Program& program) {
  TMainForm& f = program.form();
  // RecalcPrices takes the percentage from Ewari's text, so it relies on the field already showing
  // the new position.
  program.priceRates.discountRate = static_cast<int16_t>(f.UDwari->Position());
  RecalcPrices(program);
}

// Works like EwariKeyPress, on the text before the key, but a tax rate does not touch the
// discounted price, so only Ezprice is recalculated.
void EszeiKeyPress(Program& program, char16_t& /*key*/) {
  TMainForm& f = program.form();
  const int16_t rate = PercentFromText(f.Eszei->Text());
  program.priceRates.taxRate = rate;
  MoveUpDown(f.UDzei, rate);
  RecalcTaxIncludedPrice(program);
}

void EszeiExit(Program& program) {
  TMainForm& f = program.form();
  MoveUpDown(f.UDzei, PercentFromText(f.Eszei->Text()));
}

void UDzeiClick(Program& program) {
  TMainForm& f = program.form();
  program.priceRates.taxRate = static_cast<int16_t>(f.UDzei->Position());
  RecalcTaxIncludedPrice(program);
}

// The price just typed is kept as the base, and only the tax is added anew.
void EkpriceExit(Program& program) { RecalcTaxIncludedPrice(program); }

void BpsaikeisanClick(Program& program) { RecalcPrices(program); }

void BszeisaveClick(Program& program) {
  TMainForm& f = program.form();
  Services& s = program.services();
  // A copy, so that the file and the Tag below get the same rate even if the field changes in
  // between.
  const std::u16string szeiText = f.Eszei->Text();
  const FileStatus written = WriteSavedTaxRate(*s.files, program.drives.gyoumuDrive, szeiText);
  if (written != FileStatus::kOk) {
    // The rate is not saved: the Tag keeps the rate the file still holds.
    s.messages->Show(MsgKind::kError,
                     SavedTaxRateWriteErrorText(SavedTaxRatePath(program.drives.gyoumuDrive)));
    return;
  }
  // Set only after the write succeeded, so the Tag matches the file; ApplySavedTaxRate reads the
  // rate from here and does not open the file.
  f.Bszeisave->SetTag(SavedTaxRateFromText(szeiText));
  s.messages->Info(kTaxRateSavedMessage);
}

void ApplySavedTaxRate(TMainForm& form) {
  // A negative Tag means there is no saved rate, and the up-down stays where it is; 0 is a valid
  // rate and is applied.
  if (form.Bszeisave->Tag() >= 0) form.UDzei->SetPosition(form.Bszeisave->Tag());
}

void SetTosyoKigouFromAuthor(Program& program) {
  TMainForm& f = program.form();
  // When no mark can be formed from the two author fields, Etosyo keeps its text.
  if (auto mark = TosyoKigouFromAuthor(f.EwriterY->Text(), f.EwriterN->Text())) {
    f.Etosyo->SetText(std::move(*mark));
  }
}

void WirePriceHandlers(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  f.Ewari->OnKeyPress = [p](char16_t& key) { EwariKeyPress(*p, key); };
  f.Ewari->OnExit = [p] { EwariExit(*p); };
  f.UDwari->OnClick = [p] { UDwariClick(*p); };
  f.Eszei->OnKeyPress = [p](char16_t& key) { EszeiKeyPress(*p, key); };
  f.Eszei->OnExit = [p] { EszeiExit(*p); };
  f.UDzei->OnClick = [p] { UDzeiClick(*p); };
  f.Ekprice->OnExit = [p] { EkpriceExit(*p); };
  f.Bpsaikeisan->OnClick = [p] { BpsaikeisanClick(*p); };
  f.Bszeisave->OnClick = [p] { BszeisaveClick(*p); };
  // An exit handler that Eteika already has is left in place, so the order of wiring matters: a
  // handler set earlier must see to the recalculation itself.
  if (!f.Eteika->OnExit) f.Eteika->OnExit = [p] { RecalcPrices(*p); };
}

}  // namespace kv
