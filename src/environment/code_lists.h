#pragma once
// The vendor list and the six code lists of the holdings fields: shared
// list files in the settings folder of the business-data drive, edited by
// the suite's per-branch settings program, each filling one combo of the
// form. Every line adds the item field 0 + ":" + field 1 (code and name)
// after the combo's fixed first items, in file order; a line with fewer
// fields than its list needs adds nothing.
//
// MISE.csv also carries per vendor the discount rate and the two rounding
// rules, kept in a MiseTable by vendor code. The price routines read it at
// the selected item's index of CBmise, so item index and code name the
// same vendor when the file numbers its vendors 1, 2, 3, ... in order.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "program/environment_state.h"

namespace kv {

struct Services;
struct LogState;
class ComboBox;
class TMainForm;

inline constexpr std::u16string_view kCodeListFolder = u"\\KURAVELGYO\\KVI\\";
inline constexpr std::u16string_view kMiseListFile = u"MISE.csv";
inline constexpr std::u16string_view kMiseFixedItem = u"0:書店未設定";

// Results of LoadMiseList and LoadCodeList.
inline constexpr int kCodeListLoaded = 0;
inline constexpr int kCodeListMissing = -1;  // missing or unreadable; also a bad type
inline constexpr int kCodeListEmpty = -2;    // the file has no lines

// The code lists by type (1 to 6), as LoadCodeList and the "設定" buttons
// name them.
inline constexpr int kSyubetuList = 1;  // acceptance kinds, SYUBETU.csv, CBsyubetu
inline constexpr int kHimokuList = 2;   // expense items, HIMOKU.csv, CBhimoku
inline constexpr int kBetuList = 3;     // separate locations, BETU.csv, CBbetu
inline constexpr int kTanaList = 4;     // shelves, TANA.csv, CBtana
inline constexpr int kKyoukaList = 5;   // departments or subjects, KYOUKA.csv, CBkyouka
inline constexpr int kSiryouList = 6;   // material types, SIRYOU.csv, CBsiryou

// The file name of a code list type, empty for another type.
std::u16string_view CodeListFile(int type);
// The combo a code list type fills, null for another type.
ComboBox* CodeListCombo(TMainForm& form, int type);

// Fills CBmise: "0:書店未設定", then one item per vendor line of
// GYOUMU_DRIVE + "\KURAVELGYO\KVI\MISE.csv" with at least five fields
// (code, name, discount rate, discount rounding, tax rounding). The values
// of code 0 are set to 0 first; each vendor line then stores its three
// values (an empty or non-numeric one as 0) under its code, unless the code
// lies outside 0 to 500, when only its item is added. Values of codes no
// longer in the file stay. CBmise holds its fixed item whatever the result.
int LoadMiseList(Services& s, TMainForm& form, std::u16string_view gyoumuDrive,
                 MiseTable& mise);

// Fills the combo of code list TYPE: its fixed items ("0:未設定"; for the
// departments "0a:図書館・開架" and "0b:図書館・閉架"), then one item per
// line with at least two fields. Another TYPE changes nothing and gives
// kCodeListMissing.
int LoadCodeList(Services& s, TMainForm& form, std::u16string_view gyoumuDrive, int type);

// The list numbers the per-branch settings program edits (its second
// argument), as the holdings fields' "設定" buttons pass them.
inline constexpr int kBranchEnvMise = 1;
inline constexpr int kBranchEnvSyubetu = 2;
inline constexpr int kBranchEnvHimoku = 3;
inline constexpr int kBranchEnvBetu = 4;
inline constexpr int kBranchEnvTana = 5;
inline constexpr int kBranchEnvKyouka = 6;
inline constexpr int kBranchEnvSiryou = 8;

// A "設定" button of the holdings fields (Bmise, Bsyubetu, Bhimoku, Bbetu,
// Btana, Bkyouka, Bsiryou by LIST_NUMBER): logs the call, runs
// SYSTEM_DRIVE + "\KV41\Bin\kv41branchenv.exe" "18 <list number>" in wait
// mode, then reloads the edited list whatever the program did. The combo's
// text is not restored: the reload leaves it empty with no item selected.
// Both results go to LOG.lastResult in turn; returns the reload's result,
// or kCodeListMissing for an unknown list number (nothing run).
int RunBranchEnvAndReload(Services& s, TMainForm& form, LogState& log, MiseTable& mise,
                          std::u16string_view systemDrive, std::u16string_view gyoumuDrive,
                          int listNumber);

}  // namespace kv
