#include "environment/tanmatu_settings.h"

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "environment/settings_lines.h"
#include "form/main_form.h"
#include "formats/haita_lock.h"
#include "formats/store_context.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/text.h"

namespace kv {
namespace {

// Column 1 of rows 1 to 12 for a terminal that has no option file yet.
constexpr std::array<std::u16string_view, 12> kDefaultValues = {
    u"1", u"1", u"0", u"1", u"1", u"1", u"0", u"9", u"3", u"2", u"0", u"0"};

// The design grid has five columns; cells beyond it are not kept.
int GridColumns(const StringGrid& grid) { return grid.ColCount() > 0 ? grid.ColCount() : 5; }

// A value outside the int range names no option value: it reads as 0.
int OptionValue(std::u16string_view text) { return LeadingIntInRange(text, INT_MIN, INT_MAX, 0); }

void ApplyOptionRow(TMainForm& form, TanmatuState& state, int row, int value) {
  switch (row) {
    case 1:
      form.CBautoload->SetItemIndex(value);
      if (value == 1) {
        form.CBautokobetuload->SetChecked(true);
        form.CBautokobetuload->SetTag(1);
      }
      break;
    case 2:
      form.CBndlken->SetItemIndex(value);
      form.Popac->Hide();
      if (value == 1) form.Popac->Show();
      form.Popac->SetTag(value);
      break;
    case 3:
      form.CBschool->SetItemIndex(value);
      break;
    case 4:
      form.CBsintyaku->SetItemIndex(value);
      if (value == 1) {
        form.CBsintyakuN->SetChecked(true);
        state.sintyakuFlag = 1;
      }
      break;
    case 5:
      form.CBkobetuminyuu->SetItemIndex(value);
      break;
    case 6:
      form.CBkobetukanhokan->SetItemIndex(value);
      break;
    case 7:
      form.CBhurigana->SetItemIndex(value);
      if (value == 1) state.autoYomiFlag = 1;
      break;
    case 8:
      form.CBbunAL->SetChecked(value == 9);
      break;
    case 9:
      // The stored range is not used: lookups always take every field.
      form.CBwebdatahani->SetItemIndex(3);
      break;
    case 10:
      form.CBtosyoauto->SetItemIndex(value < 0 || value > 4 ? 0 : value);
      break;
    case 11:
      form.CBchuwagaki->SetChecked(false);
      if (value == 1) form.CBchuwagaki->SetChecked(true);
      break;
    case 12:
      form.CBtienindex->SetChecked(false);
      if (value == 1) {
        form.CBtienindex->SetChecked(true);
        state.tienIndexFlag = 1;
      }
      break;
    default:
      break;  // kept in the grid only
  }
}

}  // namespace

int LoadTanmatuSettings(StoreContext& ctx, TMainForm& form, TanmatuState& state) {
  Services& s = ctx.services;
  if (!s.files->Exists(kTanmatuFile)) return kTanmatuMissing;
  std::vector<std::u16string> lines;
  if (LoadIntoKari(s, form, kTanmatuFile, lines) != FileStatus::kOk) return kTanmatuMissing;

  bool showGesture = false;
  for (const std::u16string& line : lines) {
    std::vector<std::u16string> fields = SplitCommaText(line);
    if (fields.size() < 2) continue;
    const int64_t key = LeadingInt(fields[0]);
    if (key == 1) {
      state.terminalNumber = OptionValue(fields[1]);
    } else if (key == 4) {
      showGesture = LeadingInt(fields[1]) == 1;
    }
  }
  ctx.terminalNumber = state.terminalNumber;
  if (showGesture) {
    form.Pgesture2->Show();
    form.Image2->Show();
  }
  return kTanmatuOk;
}

int LoadZousyoTanmatuSettings(StoreContext& ctx, TMainForm& form, TanmatuState& state) {
  Services& s = ctx.services;
  StringGrid& grid = *form.SGtanmatu;
  for (int row = 0; row < 20; ++row) {
    for (int col = 0; col < 5; ++col) grid.SetCell(col, row, u"");
  }

  if (!s.files->Exists(kZousyoTanmatuFile)) {
    for (int row = 1; row <= static_cast<int>(kDefaultValues.size()); ++row) {
      grid.SetCell(0, row, IntText(row));
      grid.SetCell(1, row, std::u16string(kDefaultValues[row - 1]));
    }
    // The message promises a file, so it comes only after a write that
    // succeeded; a refused lock leaves no file behind.
    int saved;
    {
      const LockRefusalToldByCaller told(ctx);
      saved = SaveZousyoTanmatuSettings(ctx, form);
    }
    if (saved != kTanmatuOk || !s.files->Exists(kZousyoTanmatuFile)) {
      s.messages->Info(kTanmatuSaveFailedMessage);
      return kTanmatuMissing;
    }
    s.messages->Info(kTanmatuCreatedMessage);
  }

  std::vector<std::u16string> lines;
  if (LoadIntoKari(s, form, kZousyoTanmatuFile, lines) != FileStatus::kOk) {
    return kTanmatuMissing;
  }
  const int columns = GridColumns(grid);
  for (const std::u16string& line : lines) {
    std::vector<std::u16string> fields = SplitCommaText(line);
    if (fields.size() < 2) continue;
    // A row the grid does not have is passed over whole; the other lines
    // still load.
    const int64_t row64 = LeadingInt(fields[0]);
    if (row64 < 0 || row64 >= kTanmatuGridRows) continue;
    const int row = static_cast<int>(row64);
    grid.SetCell(0, row, IntText(row));
    for (size_t k = 1; k < fields.size() && static_cast<int>(k) < columns; ++k) {
      if (fields[k].empty()) break;
      grid.SetCell(static_cast<int>(k), row, fields[k]);
    }
    ApplyOptionRow(form, state, row, OptionValue(fields[1]));
  }
  // Row 8 is always written back, with an empty value when the file had none.
  grid.SetCell(0, 8, u"8");
  return kTanmatuOk;
}

int SaveZousyoTanmatuSettings(StoreContext& ctx, TMainForm& form) {
  HaitaLock lock(ctx, std::u16string(kZousyoTanmatuLockName));
  if (lock.Take(1) != kHaitaHeld) return kTanmatuLockRefused;

  const StringGrid& grid = *form.SGtanmatu;
  std::vector<std::u16string> lines;
  for (int row = 1; row <= kTanmatuLastSavedRow; ++row) {
    const std::u16string& number = grid.Cell(0, row);
    if (number.empty()) continue;
    lines.push_back(number + u"," + grid.Cell(1, row));
  }
  const FileStatus written = WriteTextLines(*ctx.services.files, kZousyoTanmatuFile, lines);
  return written == FileStatus::kOk ? kTanmatuOk : kTanmatuWriteFailed;
}

}  // namespace kv
