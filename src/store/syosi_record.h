#pragma once
// The bibliographic record builder: the base-record controls of the form
// become the tagged bibliographic record text (tagged_record_text.h) that
// the save stores, shown in the memo Mbsyosi.
#include <string>
#include <string_view>

#include "program/syosi_state.h"

namespace kv {

class TMainForm;
class MessageBoxes;
struct BunruiAnalyzer;
struct FetchedSyosi;
struct KobetuValues;

// Texts longer than this are reported as too large (the warning below).
inline constexpr size_t kSyosiOverflowUnits = 4000;
// The note memos are stored cut to these lengths.
inline constexpr size_t kTyuukiStoredUnits = 500;
inline constexpr size_t kNoteStoredUnits = 1000;

// Builds the record text from the form, field by field in the record's
// fixed tag order: every non-empty control's text is normalised, written
// back into the control (except the classification, stored analysed while
// the field keeps what was typed, and the four note memos, stored cut while
// the memos keep their whole text) and appended. Sets state.syosiRecordText,
// state.pubYear, state.jan, the fetched-record fields of the title,
// readings, series, authors, source title, subject, publisher, ISBN
// (without hyphens), classification (label form) and notes (as stored),
// and kobetu.bunruiNumber and kobetu.recordBunruiDigit from the
// classification; the Tag of Ebunrui takes the class digit. Values of an
// empty field are left as they were. Shows the text in Mbsyosi and
// its length in Lkihonsize (twice that in Lkihonsize2). A text of more than
// 4000 units is still built and shown, but shows the overflow message
// through MESSAGES, brings the notes page to the front and shows Loverflow,
// and sets state.recordOverflowFlag; otherwise the flag is 0.
// Callers: the save, the lookup display, the "再構成" button.
void BuildSyosiRecord(TMainForm& form, SyosiState& state, FetchedSyosi& fetched,
                      KobetuValues& kobetu, BunruiAnalyzer& analyzer, MessageBoxes& messages);

// Drops everything from the first "（BOOKデータベースより" (else
// "BOOKデータベースより") on, then likewise from "（年表あり" (else
// "年表あり"), then from "《注記" (else "注記"): the web catalogues' trailers
// that the stored notes leave out.
std::u16string TruncateAtNotePhrases(std::u16string text);

}  // namespace kv
