#pragma once
// The entry-form reset. The form carries the open record, so clearing the
// record means clearing controls: the holdings part, the bibliographic part,
// both, or both while the accession and lookup fields stay. Every command
// that ends or replaces a record calls it.
#include <functional>

namespace kv {

class Program;
class TMainForm;
struct KobetuValues;

// The modes of ResetEntryForm.
inline constexpr int kResetHoldings = 0;         // holdings part, Eznum and Ejan
inline constexpr int kResetSyosi = 1;            // bibliographic part (and Ebunrui2)
inline constexpr int kResetAll = 2;              // both parts, Eznum and Ejan
inline constexpr int kResetAllKeepNumber = 3;    // both parts; Eznum and Ejan stay

// The editing values of the open record that the reset clears besides the
// form. Their owners (the commands and the holdings fields) keep them; the
// reset only reaches them through here. Both must stay live for the call.
struct EntryFormFlags {
  int& recordModified;  // 1 when the open record has changes not saved
  int& zyosekiMode;     // withdrawal state: 0 normal, 1 withdrawn, 2 missing
};

// Clears the form by MODE (kReset...). Every mode, first: recordModified 0;
// PnoKobetukan hidden; the first pages TSbasekihon and TSkobetukihon active;
// Lkaritouroku, Lbun1Keikoku, Pbun2Keikoku and Loverflow hidden; the Tags of
// Ebunrui and Ebunrui2 10 (no class digit); the lookup marks Lndl_OK,
// Lbooks_OK and Lother_OK "--"; BndlWeb, Btenkyo_w1 to 4 and Btenkyo_k
// disabled.
// The holdings part (modes 0, 2, 3): zyosekiMode and kobetuZyosekiMark 0,
// CBzyoseki unchecked ("除籍資料", Tag 0; a checked box is unchecked through
// its OnClick with its Tag at 2 first, so that the click rule ends in the
// normal state), the holdings edits emptied, and the code combos emptied
// with no item selected and their items kept.
// The bibliographic part (modes 1, 2, 3): every base-record field, the notes
// memos, Ljan and also Ebunrui2 emptied.
// Eznum and Ejan are emptied in modes 0 and 2.
// Every mode, last: Mbsyosi and Mlsyosi emptied, the four size labels "0",
// CBtenkyokenmei hidden. The duplicate-copy group that the item carries
// (LBhukubase, LBhukuhon, Lhukubasefnm, Lhukuhonfnm, Lhukuhondata) is
// dropped in the modes that clear the holdings part; mode 1 keeps it, since
// Ehukuref and Ehukuhon keep its numbers and the save writes it with them.
// Text changes fire their controls' OnChange (Eisbn's shows or hides
// Bndlagain). Nothing else is touched: the accession number and its lock,
// the fetched record and its markers, existingRecordFlag, the enabled state
// of commands and panels (the callers set it), the holdings defaults. Any
// other MODE changes nothing.
void ResetEntryForm(TMainForm& form, KobetuValues& kobetu, const EntryFormFlags& flags,
                    int mode);
// The same on the program's form, with its holdings values and the open
// record's flags: what every command that ends or replaces a record calls.
void ResetEntryForm(Program& program, int mode);

// The first pages of both page controls, TSbasekihon and TSkobetukihon,
// as every reset and every new record shows them.
void ShowFirstPages(TMainForm& form);

// The reset when the web-search hand-over mode starts: ResetEntryForm in mode
// 2, then APPLY_HANDOVER (the hand-over of the web-search program, which
// fills the bibliographic fields: 0 done, -1 nothing filled). Its result goes
// to LAST_RESULT and is returned; an empty APPLY_HANDOVER gives -1.
int ResetFormAndApplyHandover(TMainForm& form, KobetuValues& kobetu,
                              const EntryFormFlags& flags,
                              const std::function<int()>& applyHandover, int& lastResult);

}  // namespace kv
