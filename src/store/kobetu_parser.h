#pragma once
// The holdings record parser: a stored holdings record text (shown in the
// memo Mlsyosi) fills the holdings fields of the form back. Also the three
// small readers the holdings builder derives its codes with.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class CheckBox;
class TMainForm;
struct KobetuValues;
struct PriceRates;

// Fills the holdings fields from the text of Mlsyosi. A text without "$v"
// shows "個別館データなし" in the second panel of SBhelp and the panel
// PnoKobetukan, and changes nothing else. Otherwise the status panel is
// emptied ("仮登録" when kobetu.kariTourokuFlag is 1), CBsyozou selects item
// WEB_DISPLAY_LEVEL / 10, the size labels show the text's length, and every
// field that another ",$" follows goes into its control; the field order
// does not matter and fields that are absent leave their controls alone. A
// text of 2048 units or more changes no field. The fields w and E set
// rates.discountRate and rates.taxRate (the rounding rules are not read);
// a field U sets ZYOSEKI_MODE. Finally CBzyoseki is put into the state of
// ZYOSEKI_MODE (which the status record has set before the call).
void LoadKobetuRecordToForm(TMainForm& form, const KobetuValues& kobetu, int webDisplayLevel,
                            int& zyosekiMode, PriceRates& rates);

// Puts the withdrawal box into the state of MODE without running its click
// handler: 1 withdrawn (checked, "除籍資料", Tag 1), 2 missing (checked,
// "不明資料", Tag 2); any other MODE becomes 0, the normal state (unchecked,
// "除籍資料", Tag 0).
void PutZyosekiState(CheckBox& box, int& mode);

// An acceptance date read from its text: YYYYMMDD and the school year
// (April to March) it falls in, 0 when the text gives none. Neither is
// range-checked: the builder does that before it stores them.
struct UkeireDateValue {
  int64_t date = 0;
  int64_t schoolYear = 0;
};

// "." and "/" act as commas. Two items Y, M give Y × 10000 + M × 100; three
// or more Y, M, D give Y × 10000 + M × 100 + D; the school year is Y, or
// Y − 1 before April. A text of one item is read as YYYYMMDD: its leading
// integer, with the school year of that date when it lies in 19500000 to
// 20500000, else school year 0.
UkeireDateValue ParseDateText(std::u16string_view text);

// A code 1 to 99 from a code-list item text ("3:寄贈"); 0 for an empty text
// and for any other value.
int ParseSmallCount(std::u16string_view text);

// The department or subject code of a CBkyouka text: 0 for "0a:", 1 for
// "0b:", the typed code plus one for a code 1 to 149 read from the text's
// second unit on, else the index minus one of the first item from index 2
// on of KYOUKA_ITEMS that contains the name (0 when none does).
int ParseKyoukaCode(std::u16string_view text, const std::vector<std::u16string>& kyoukaItems);

}  // namespace kv
