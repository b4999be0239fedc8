#pragma once
// The holdings fields: a coded value is chosen by typing its code and
// Enter (or by picking it from the list), the vendor brings its discount
// and rounding rules, the withdrawal box steps through normal, withdrawn
// and missing, the new-arrivals box sets the terminal's option for the
// next saves, "今日" dates the acceptance, the "設定" buttons edit a code
// list in the per-branch settings program and reload it, and the two
// buttons clear the holdings part or rebuild its record text.
//
// A typed code is the leading integer of the combo's text and names the
// item at that index (item 0 is the fixed first item, item n the n-th
// line of the list file).
#include <string_view>

namespace kv {

class ComboBox;
class Program;

// The results of the selectors (also kept in log.lastResult).
inline constexpr int kCodeSelected = 0;
inline constexpr int kCodeNone = 1;       // code 0: no item selected
inline constexpr int kCodeInvalid = -1;   // no item of that code; nothing changed

// The acceptance-kind rule, which the material types follow too: code 0
// selects no item (kCodeNone), a code below the item count selects its
// item (kCodeSelected), anything else is kCodeInvalid.
int SelectKindCode(ComboBox& combo);
int SelectSyubetuCode(Program& program);
int SelectHimokuCode(Program& program);
// Code 0 empties the text (kCodeSelected); else as the kinds.
int SelectBetuCode(Program& program);
// Code 0 clears the vendor: no item, the text emptied, the discount 0 and
// the prices recalculated; the rounding rules stay as they are. A vendor's
// code selects it and takes over its discount and rounding rules from the
// vendor list, then recalculates both prices. kCodeSelected either way.
int SelectMiseCode(Program& program);

// The withdrawal box's click: normal, withdrawn, missing, normal again.
void CBzyosekiClick(Program& program);

// Points the events of the holdings fields and their buttons at the
// handlers. PROGRAM must outlive the form's use of them.
void WireHoldingsFields(Program& program);

}  // namespace kv
