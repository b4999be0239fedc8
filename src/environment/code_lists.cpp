/*
 * Fills the form's combos from comma-separated list files and reloads one of them after the
 * settings program has run. LoadMiseList and LoadCodeList work alike: they reset the combo to its
 * fixed items, read the file through ReadListFile, then turn each long enough line into an item.
 * kCodeLists ties a type to its file and combo, and kBranchEnvButtons ties a button's list number
 * to the type to reload. RunBranchEnvAndReload logs, launches and waits, then calls one of the two
 * loaders. As a side effect LBkari and LBsplter are left holding the last file read and the last
 * line split.
 */
#include "environment/code_lists.h"

#include <climits>
#include <vector>

#include "environment/settings_lines.h"
#include "environment/suite_launch.h"
#include "form/main_form.h"
#include "formats/operation_log.h"
#include "platform/services.h"
#include "platform/text.h"

namespace kv {
namespace {

struct CodeListDef {
  int type;
  std::u16string_view file;
  // A pointer to member, so the constant table names the combo without a form; it is resolved with
  // form.*(def->combo) on the form passed in.
  ComboBox* TMainForm::*combo;
  std::u16string_view fixedItems[2];  // an empty second item is none
};

const CodeListDef kCodeLists[] = {
    {kSyubetuList, u"SYUBETU.csv", &TMainForm::CBsyubetu, {u"0:未設定", u""}},
    {kHimokuList, u"HIMOKU.csv", &TMainForm::CBhimoku, {u"0:未設定", u""}},
    {kBetuList, u"BETU.csv", &TMainForm::CBbetu, {u"0:未設定", u""}},
    {kTanaList, u"TANA.csv", &TMainForm::CBtana, {u"0:未設定", u""}},
    {kKyoukaList, u"KYOUKA.csv", &TMainForm::CBkyouka, {u"0a:図書館・開架", u"0b:図書館・閉架"}},
    {kSiryouList, u"SIRYOU.csv", &TMainForm::CBsiryou, {u"0:未設定", u""}},
};

const CodeListDef* FindCodeList(int type) {
  for (const CodeListDef& def : kCodeLists) {
    if (def.type == type) return &def;
  }
  // Null is the one sign of an unknown type; the callers test it before they touch the file or
  // combo.
  return nullptr;
}

// The "設定" buttons: list number, log site code, code list reloaded (0 for
// the vendors).
struct BranchEnvDef {
  int listNumber;
  std::u16string_view site;
  // 0 is no code list type, so it can stand for the vendor list, which LoadMiseList reloads.
  int codeListType;
};

// List numbers and code list types are two separate numberings and must not be mixed: list number
// 2 reloads type 1, and list number 8 reloads type 6.
const BranchEnvDef kBranchEnvButtons[] = {
    {kBranchEnvMise, u"148", 0},
    {kBranchEnvSyubetu, u"149", kSyubetuList},
    {kBranchEnvHimoku, u"150", kHimokuList},
    {kBranchEnvBetu, u"152", kBetuList},
    {kBranchEnvTana, u"153", kTanaList},
    {kBranchEnvKyouka, u"154", kKyoukaList},
    {kBranchEnvSiryou, u"151", kSiryouList},
};

// The folder constant carries both its leading and trailing backslash, so the drive comes without
// one: "D:" and "TANA.csv" give "D:\KURAVELGYO\KVI\TANA.csv".
std::u16string ListPath(std::u16string_view gyoumuDrive, std::u16string_view file) {
  std::u16string path(gyoumuDrive);
  path += kCodeListFolder;
  path += file;
  return path;
}

// A number outside the int range falls back to 0 instead of being cut down to fit.
int IntValue(std::u16string_view text) { return LeadingIntInRange(text, INT_MIN, INT_MAX, 0); }

// Needs at least two fields, which both loaders check first. Fields "12" and "ABC" give the item
// "12:ABC".
std::u16string ItemText(const std::vector<std::u16string>& fields) {
  return fields[0] + u":" + fields[1];
}

// Reads a list file into LBkari: kCodeListLoaded with LINES, or the
// loader's failure result.
int ReadListFile(Services& s, TMainForm& form, const std::u16string& path,
                 std::vector<std::u16string>& lines) {
  if (!s.files->Exists(path)) return kCodeListMissing;
  if (LoadIntoKari(s, form, path, lines) != FileStatus::kOk) return kCodeListMissing;
  // A file that was read but has no lines is kept apart from a missing one, so callers can tell
  // the two cases.
  return lines.empty() ? kCodeListEmpty : kCodeListLoaded;
}

}  // namespace

std::u16string_view CodeListFile(int type) {
  const CodeListDef* def = FindCodeList(type);
  return def == nullptr ? std::u16string_view() : def->file;
}

ComboBox* CodeListCombo(TMainForm& form, int type) {
  const CodeListDef* def = FindCodeList(type);
  return def == nullptr ? nullptr : form.*(def->combo);
}

int LoadMiseList(Services& s, TMainForm& form, std::u16string_view gyoumuDrive,
                 MiseTable& mise) {
  ComboBox* combo = form.CBmise;
  if (combo != nullptr) {
    combo->Items().Clear();
    combo->Items().Add(std::u16string(kMiseFixedItem));
  }
  // Done before the file is read, so the fixed item at index 0 has its zero values even when the
  // load fails below.
  mise.Store(0, MiseValues{});

  std::vector<std::u16string> lines;
  const int result = ReadListFile(s, form, ListPath(gyoumuDrive, kMiseListFile), lines);
  if (result != kCodeListLoaded) return result;

  for (const std::u16string& line : lines) {
    const std::vector<std::u16string> fields = SplitIntoSplter(form, line);
    // Fields up to index 4 are read below without a further check. A line passed over here takes
    // no index: after vendors 1 and 2, a short line followed by vendor 4 puts vendor 4 at index 3,
    // while its values are stored under code 4.
    if (fields.size() < 5) continue;
    if (combo != nullptr) combo->Items().Add(ItemText(fields));
    // A code outside the arrays still gets its item, at the next index.
    MiseValues values;
    // The values object is new for each line, so an empty field keeps its initial value and never
    // takes over the previous vendor's.
    if (!fields[2].empty()) values.discount = IntValue(fields[2]);
    if (!fields[3].empty()) values.discountRounding = IntValue(fields[3]);
    if (!fields[4].empty()) values.taxRounding = IntValue(fields[4]);
    mise.Store(LeadingInt(fields[0]), values);
  }
  // Means that the file had lines, not that items were added; a file of short lines alone gives
  // this result too.
  return kCodeListLoaded;
}

int LoadCodeList(Services& s, TMainForm& form, std::u16string_view gyoumuDrive, int type) {
  const CodeListDef* def = FindCodeList(type);
  if (def == nullptr) return kCodeListMissing;
  ComboBox* combo = form.*(def->combo);
  // Without a combo the file is still read and split, so the result and the two hidden lists come
  // out the same.
  if (combo != nullptr) {
    combo->Items().Clear();
    for (std::u16string_view item : def->fixedItems) {
      if (!item.empty()) combo->Items().Add(std::u16string(item));
    }
  }

  std::vector<std::u16string> lines;
  const int result = ReadListFile(s, form, ListPath(gyoumuDrive, def->file), lines);
  // On failure the combo keeps just the fixed items added above; the items of an earlier load are
  // already gone.
  if (result != kCodeListLoaded) return result;

  for (const std::u16string& line : lines) {
    const std::vector<std::u16string> fields = SplitIntoSplter(form, line);
    if (fields.size() < 2) continue;
    if (combo != nullptr) combo->Items().Add(ItemText(fields));
  }
  return kCodeListLoaded;
}

int RunBranchEnvAndReload(Services& s, TMainForm& form, LogState& log, MiseTable& mise,
                          std::u16string_view systemDrive, std::u16string_view gyoumuDrive,
                          int listNumber) {
  const BranchEnvDef* def = nullptr;
  for (const BranchEnvDef& button : kBranchEnvButtons) {
    if (button.listNumber == listNumber) def = &button;
  }
  if (def == nullptr) return kCodeListMissing;

  const std::u16string number = IntText(listNumber);
  // For the material types this gives "kv41branchenv.exe 18 8". It is logged before the launch, so
  // the call is on record whatever the program then does.
  log.logDetail = u"kv41branchenv.exe 18 " + number;
  WriteLogLine(s, log, 2, def->site, u"201", u"Kuravelメニューコール", log.logDetail);

  // Returns only after the program has ended; the reload has to come after it to see the edited
  // lines.
  log.lastResult = RunBranchSettings(*s.launcher, systemDrive, listNumber);

  // Reloaded whether the program ran or not.
  log.lastResult = def->codeListType == 0 ? LoadMiseList(s, form, gyoumuDrive, mise)
                                          : LoadCodeList(s, form, gyoumuDrive, def->codeListType);
  return log.lastResult;
}

}  // namespace kv
