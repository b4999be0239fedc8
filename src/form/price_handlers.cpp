/*
 * Connects the price fields to the price arithmetic. Handlers read the field texts into a
 * PriceFields, pass it to a calculation and write the resulting texts back. There are two paths:
 * RecalcPrices writes both Ekprice and Ezprice, while RecalcTaxIncludedPrice writes Ezprice alone.
 * Discount changes take the first path, tax changes and edits of Ekprice the second. The rates
 * last read are kept in program.priceRates, and BszeisaveClick writes the tax rate to a file.
 */
#include "form/price_handlers.h"

#include <string>
#include <utility>

#include "app/program.h"
#include "form/author_mark.h"
#include "form/control_access.h"
#include "form/controls.h"
#include "form/price_arithmetic.h"
#include "form/saved_tax_rate.h"
#include "platform/file_errors.h"
#include "platform/files.h"

namespace kv {
namespace {

// A missing combo box reads as kNoRoundingRule, so the calculation can run on a form without it.
int ItemIndexOf(const ComboBox* c) { return c != nullptr ? c->ItemIndex() : kNoRoundingRule; }

// The views point into the controls' texts: read them all before any
// control is written.
PriceFields ReadPriceFields(const TMainForm& f) {
  PriceFields fields;
  fields.teikaText = TextOf(f.Eteika);
  fields.kpriceText = TextOf(f.Ekprice);
  fields.wariText = TextOf(f.Ewari);
  fields.szeiText = TextOf(f.Eszei);
  fields.wsikiIndex = ItemIndexOf(f.CBwsiki);
  fields.zsikiIndex = ItemIndexOf(f.CBzsiki);
  return fields;
}

// Moves an up-down to the number of its field. Inside the field's own key
// press only the position moves; elsewhere the up-down clamps and the
// field shows the clamped value.
void MoveUpDown(UpDown* upDown, int position) {
  if (upDown != nullptr) upDown->SetPosition(position);
}

}  // namespace

std::u16string SavedTaxRateWriteErrorText(std::u16string_view path) {
  return FileCreateErrorText(path);
}

void RecalcPrices(Program& program) {
  TMainForm& f = program.form();
  RecalcPricesResult r = RecalcPrices(ReadPriceFields(f));
  // The stored rates are replaced only when the calculation reports that it read them; otherwise
  // the earlier ones stay. The calculation itself works from the field texts, not from priceRates.
  if (r.ratesRead) program.priceRates = r.rates;
  SetTextOf(f.Ekprice, std::move(r.kpriceText));
  SetTextOf(f.Ezprice, std::move(r.zpriceText));
}

void RecalcTaxIncludedPrice(Program& program) {
  TMainForm& f = program.form();
  RecalcTaxIncludedResult r = RecalcTaxIncludedPrice(ReadPriceFields(f));
  if (r.ratesRead) program.priceRates = r.rates;
  SetTextOf(f.Ezprice, std::move(r.zpriceText));
}

void EwariKeyPress(Program& program, char16_t& /*key*/) {
  TMainForm& f = program.form();
  // The key is not in the text yet: the number is the one before it.
  const int16_t rate = PercentFromText(TextOf(f.Ewari));
  program.priceRates.discountRate = rate;
  MoveUpDown(f.UDwari, rate);
  RecalcPrices(program);
}

// Leaving the field only brings the up-down into line with the finished text; no price is
// recalculated here.
void EwariExit(Program& program) {
  TMainForm& f = program.form();
  MoveUpDown(f.UDwari, PercentFromText(TextOf(f.Ewari)));
}

void UDwariClick(Program& program) {
  TMainForm& f = program.form();
  if (f.UDwari == nullptr) return;
  program.priceRates.discountRate = static_cast<int16_t>(f.UDwari->Position());
  RecalcPrices(program);
}

void EszeiKeyPress(Program& program, char16_t& /*key*/) {
  TMainForm& f = program.form();
  const int16_t rate = PercentFromText(TextOf(f.Eszei));
  program.priceRates.taxRate = rate;
  MoveUpDown(f.UDzei, rate);
  // The tax rate does not affect Ekprice, so only the tax-included price is worked out again.
  RecalcTaxIncludedPrice(program);
}

void EszeiExit(Program& program) {
  TMainForm& f = program.form();
  MoveUpDown(f.UDzei, PercentFromText(TextOf(f.Eszei)));
}

void UDzeiClick(Program& program) {
  TMainForm& f = program.form();
  if (f.UDzei == nullptr) return;
  program.priceRates.taxRate = static_cast<int16_t>(f.UDzei->Position());
  RecalcTaxIncludedPrice(program);
}

// Uses the narrower calculation so that a price typed into Ekprice survives; RecalcPrices would
// overwrite it.
void EkpriceExit(Program& program) { RecalcTaxIncludedPrice(program); }

void BpsaikeisanClick(Program& program) { RecalcPrices(program); }

void BszeisaveClick(Program& program) {
  TMainForm& f = program.form();
  Services& s = program.services();
  if (f.Bszeisave == nullptr || s.files == nullptr) return;
  // One copy of the text serves both the file and the Tag, so the two come from the same input.
  const std::u16string szeiText = TextOf(f.Eszei);
  const FileStatus written = WriteSavedTaxRate(*s.files, program.drives.gyoumuDrive, szeiText);
  if (written != FileStatus::kOk) {
    // The rate is not saved: the Tag keeps the rate the file still holds.
    if (s.messages != nullptr) {
      s.messages->Show(MsgKind::kError,
                       SavedTaxRateWriteErrorText(SavedTaxRatePath(program.drives.gyoumuDrive)));
    }
    return;
  }
  // Reached only after a successful write, which keeps the Tag equal to the rate on file.
  f.Bszeisave->SetTag(SavedTaxRateFromText(szeiText));
  if (s.messages != nullptr) s.messages->Info(kTaxRateSavedMessage);
}

void SetTosyoKigouFromAuthor(Program& program) {
  TMainForm& f = program.form();
  if (f.Etosyo == nullptr) return;
  // When no mark can be formed from the author fields, Etosyo keeps its present text.
  if (auto mark = TosyoKigouFromAuthor(TextOf(f.EwriterY), TextOf(f.EwriterN))) {
    f.Etosyo->SetText(std::move(*mark));
  }
}

// Controls the form lacks are skipped. The handlers hold a plain pointer to the program, which
// must outlive them.
void WirePriceHandlers(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  if (f.Ewari != nullptr) {
    f.Ewari->OnKeyPress = [p](char16_t& key) { EwariKeyPress(*p, key); };
    f.Ewari->OnExit = [p] { EwariExit(*p); };
  }
  if (f.UDwari != nullptr) f.UDwari->OnClick = [p] { UDwariClick(*p); };
  if (f.Eszei != nullptr) {
    f.Eszei->OnKeyPress = [p](char16_t& key) { EszeiKeyPress(*p, key); };
    f.Eszei->OnExit = [p] { EszeiExit(*p); };
  }
  if (f.UDzei != nullptr) f.UDzei->OnClick = [p] { UDzeiClick(*p); };
  if (f.Ekprice != nullptr) f.Ekprice->OnExit = [p] { EkpriceExit(*p); };
  if (f.Bpsaikeisan != nullptr) f.Bpsaikeisan->OnClick = [p] { BpsaikeisanClick(*p); };
  if (f.Bszeisave != nullptr) f.Bszeisave->OnClick = [p] { BszeisaveClick(*p); };
  // Eteika gets this handler only if it has none yet, so one assigned earlier stays in place. The
  // order of wiring therefore decides which handler runs.
  if (f.Eteika != nullptr && !f.Eteika->OnExit) f.Eteika->OnExit = [p] { RecalcPrices(*p); };
}

}  // namespace kv
