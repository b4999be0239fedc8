/*
 * Moves holdings values between the form, the list LBkobetu1 and the defaults file, one tagged
 * line per value. On the way in, ApplyKobetuDefaults reads the file into the list and ApplyLoaded
 * carries the lines to the controls, leaving the vendor and the prices to the end. On the way out,
 * the two store buttons fill the list and SaveDefaults writes it. Two Tags carry state between
 * calls: the list's tells whether the file was read, the check box's whether the defaults are
 * applied automatically.
 */
#include "registration/kobetu_defaults.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "formats/kobetu_defaults_file.h"
#include "platform/file_errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "program/program.h"
#include "registration/holdings_fields.h"
#include "registration/price_handlers.h"

namespace kv {
namespace {

// The value is clamped while still 64 bits wide, so one beyond an int limit would become that
// limit instead of wrapping.
int ClampedInt(std::u16string_view text) {
  return static_cast<int>(std::clamp<int64_t>(LeadingInt(text), INT_MIN, INT_MAX));
}

// The control whose text a default of TAG becomes; null for the tags
// applied in another way.
Control* PlainTarget(TMainForm& f, char16_t tag) {
  // Tags are case-sensitive: B is CBbetu but b is Ebunrui2, and R is CBhukuref but r is Ehukuhon.
  // A tag listed here never reaches the switch in ApplyLoaded.
  switch (tag) {
    case u'B': return f.CBbetu;
    case u'F': return f.CBtana;
    case u'G': return f.Egenbo;
    case u'O': return f.Etuika;
    case u'Z': return f.CBkyouka;
    case u'b': return f.Ebunrui2;
    case u'c': return f.Ekprice;
    case u'd': return f.Ezprice;
    case u'o': return f.CBkinka;
    case u'q': return f.CBsiryou;
    case u'r': return f.Ehukuhon;
    case u'u': return f.Eukey;
    case u'y': return f.CBsyubetu;
    case u'R': return f.CBhukuref;
    default: return nullptr;
  }
}

// The control "記憶" stores under TAG.
Control* StoredControl(TMainForm& f, char16_t tag) {
  // Covers w, E, X, e, x, M and Y too, which PlainTarget leaves out because ApplyLoaded applies
  // them in its own way. The tag b has no control here.
  switch (tag) {
    case u'c': return f.Ekprice;
    case u'd': return f.Ezprice;
    case u'w': return f.Ewari;
    case u'E': return f.Eszei;
    case u'u': return f.Eukey;
    case u'G': return f.Egenbo;
    case u'R': return f.CBhukuref;
    case u'r': return f.Ehukuhon;
    case u'O': return f.Etuika;
    case u'X': return f.CBwsiki;
    case u'e': return f.CBzsiki;
    case u'M': return f.CBmise;
    case u'Y': return f.CBhimoku;
    case u'y': return f.CBsyubetu;
    case u'q': return f.CBsiryou;
    case u'F': return f.CBtana;
    case u'Z': return f.CBkyouka;
    case u'B': return f.CBbetu;
    case u'o': return f.CBkinka;
    case u'x': return f.CBsyozou;
    default: return nullptr;
  }
}

// Lines take effect in list order, so the later of two lines with one tag wins. The vendor is only
// noted during the loop and selected after it, so its discount and rounding override the w, X and
// e lines wherever they stand in the file.
void ApplyLoaded(Program& p) {
  TMainForm& f = p.form();
  bool taxApplied = false;
  int vendor = -1;
  // A copy: applying a line may run handlers, never the list's loader.
  const std::vector<std::u16string> lines = f.LBkobetu1->Items().Items();
  for (const std::u16string& line : lines) {
    const std::optional<KobetuDefault> d = ParseKobetuDefaultLine(line);
    // A line that does not parse is skipped and the rest still apply.
    if (!d) continue;
    if (Control* target = PlainTarget(f, d->tag)) {
      target->SetText(d->value);
      continue;
    }
    switch (d->tag) {
      case u'E':
        // The rate goes in through the up-down, which clamps it, rather than as text into Eszei.
        f.UDzei->SetPosition(ClampedInt(d->value));
        taxApplied = true;
        break;
      case u'w':
        f.UDwari->SetPosition(ClampedInt(d->value));
        break;
      case u'X':
      case u'e':
      case u'x': {
        ComboBox& combo = d->tag == u'X' ? *f.CBwsiki : d->tag == u'e' ? *f.CBzsiki : *f.CBsyozou;
        // The index comes first because selecting an item shows that item's text; the stored text
        // then replaces it.
        combo.SetItemIndex(ClampedInt(d->value));
        combo.SetText(d->value);
        break;
      }
      case u'M':
        if (p.app.hatMode == 0) {
          f.CBmise->SetText(d->value);
          vendor = ClampedInt(d->value);
        }
        break;
      case u'Y':
        if (p.app.hatMode == 0) f.CBhimoku->SetText(d->value);
        break;
      default:
        break;
    }
  }
  // Without an E line the form would keep the tax rate of whatever was shown before.
  if (!taxApplied) ApplySavedTaxRate(f);
  if (vendor >= 0) {
    // SelectMiseCode takes the code from the combo's text, so the item is selected first to put
    // its text there. Going through -1 refreshes the text even when that vendor was already
    // selected.
    if (f.CBmise->ItemIndex() == vendor) f.CBmise->SetItemIndex(-1);
    f.CBmise->SetItemIndex(vendor);
    SelectMiseCode(p);
  }
  // Needed even without a vendor line, since the lines above may have changed the tax rate, the
  // discount or the rounding.
  RecalcPrices(p);
}

// Saves LBkobetu1 as the file and reports as both buttons do.
void SaveDefaults(Program& p) {
  Services& s = p.services();
  const std::u16string path = KobetuDefaultsPath(p.drives.gyoumuDrive);
  const FileStatus written = SaveWorkList(*s.files, path, p.form().LBkobetu1->Items().List());
  if (written != FileStatus::kOk) {
    // The file could not be written: the file error, and no report.
    s.messages->Show(MsgKind::kError, FileCreateErrorText(path));
    return;
  }
  // After a write that reported success the file is looked up once more, and the message depends
  // on whether it is there.
  s.messages->Info(s.files->Exists(path) ? kKobetuDefaultsSavedMessage
                                         : kKobetuDefaultsNotSavedMessage);
}

}  // namespace

void ApplyKobetuDefaults(Program& program, int mode) {
  TMainForm& f = program.form();
  Services& s = program.services();
  if (mode == kKobetuLoadOnly || mode == kKobetuLoadAndApply) {
    // Cleared before the read, so that after a failure a later kKobetuApplyLoaded stops at the Tag
    // test below, although the list may still hold older lines.
    f.LBkobetu1->SetTag(0);
    const std::u16string path = KobetuDefaultsPath(program.drives.gyoumuDrive);
    std::vector<std::u16string> lines;
    if (ReadTextLines(*s.files, path, lines) != FileStatus::kOk) {
      // The order matters: unchecking can run the box's click handler, which sets its Tag to 0, so
      // the 1 is written afterwards.
      f.CBautokobetuload->SetChecked(false);
      f.CBautokobetuload->SetTag(1);
      return;
    }
    f.LBkobetu1->Items().Assign(lines);
    f.LBkobetu1->SetTag(1);
    if (mode == kKobetuLoadOnly) return;
  }
  if (mode != kKobetuLoadAndApply && mode != kKobetuApplyLoaded) return;
  // Applying before any successful read does nothing.
  if (f.LBkobetu1->Tag() == 0) return;
  ApplyLoaded(program);
}

void ApplyDefaultsOrSavedTaxRate(Program& program) {
  TMainForm& f = program.form();
  // The Tag decides, not the check mark; after a failed read the two differ.
  if (f.CBautokobetuload->Tag() == 1) {
    ApplyKobetuDefaults(program, kKobetuApplyLoaded);
  } else {
    ApplySavedTaxRate(f);
  }
}

void BkobetukanClick(Program& program) {
  TMainForm& f = program.form();
  std::vector<std::u16string> lines;
  // The order of kKobetuDefaultTags becomes the order of the lines in the file. A tag without a
  // control still gets its line, with an empty value.
  for (char16_t tag : kKobetuDefaultTags) {
    const Control* c = StoredControl(f, tag);
    lines.push_back(KobetuDefaultLine(tag, c != nullptr ? c->Text() : u""));
  }
  f.LBkobetu1->Items().Assign(lines);
  SaveDefaults(program);
}

void BkobetuK2Click(Program& program) {
  TMainForm& f = program.form();
  Services& s = program.services();
  const std::u16string path = KobetuDefaultsPath(program.drives.gyoumuDrive);
  std::vector<std::u16string> lines;
  // With no file yet the rewrite starts from an empty list.
  if (s.files->Exists(path)) ReadTextLines(*s.files, path, lines);
  // The four texts are passed by position, so this order has to match the one
  // RewriteFramedDefaults expects.
  const std::array<std::u16string, 4> framed = {f.Eukey->Text(), f.CBhimoku->Text(),
                                                f.CBsyubetu->Text(), f.CBsiryou->Text()};
  f.LBkobetu1->Items().Assign(RewriteFramedDefaults(std::move(lines), framed));
  SaveDefaults(program);
}

void WireKobetuDefaults(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  f.Bkobetucall->OnClick = [p] { ApplyKobetuDefaults(*p, kKobetuLoadAndApply); };
  f.Bkobetukan->OnClick = [p] { BkobetukanClick(*p); };
  f.BkobetuK2->OnClick = [p] { BkobetuK2Click(*p); };
  f.CBautokobetuload->OnClick = [p] {
    TMainForm& form = p->form();
    if (form.CBautokobetuload->Checked()) {
      form.CBautokobetuload->SetTag(1);
      ApplyKobetuDefaults(*p, kKobetuLoadAndApply);
    } else {
      form.CBautokobetuload->SetTag(0);
    }
  };
}

}  // namespace kv
