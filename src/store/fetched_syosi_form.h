#pragma once
// The fetched record on the entry form: its reset, which also runs when an
// accession number is opened from the accession field and then clears the
// working values of the record being edited as well (the holdings values,
// the remark markers, the status codes), and its display in the base-record
// controls.
#include "formats/fetched_syosi.h"

namespace kv {

class TMainForm;
struct BunruiAnalyzer;
struct LookupState;
struct OpenRecord;
struct StoreState;
struct SyosiState;

// Everything that the opening of an accession number and every lookup start
// from. Hides Bndlsai and Lkaritouroku (and empties the label's hint);
// zeroes the holdings values (recordBunruiDigit to 10) and their key texts,
// the remark markers, recordOverflowFlag, pubYear, the status codes, the
// open record's existingRecordFlag, noSyosiFlag and listPrice; sets bunruiMainDigit to 10;
// empties every field of the fetched record but researchNote, and the
// creator ids of the stored authors (the builder's JAN stays); empties the
// items of CBkenmeiN, CBkenmeiY and CBkenmeiU, leaves them with no
// selection and empties the text of CBkenmeiN.
void ResetFetchedSyosi(TMainForm& form, OpenRecord& record, LookupState& lookup,
                       SyosiState& syosi, StoreState& store, BunruiAnalyzer& analyzer);

// Enables Btenkyo_w1-4 for the authors with an authority page, drops
// included works and contents that only repeat the description, and moves
// the author profile into syuuroku.
void ApplyFetchedSyosiExtras(TMainForm& form, FetchedSyosi& fetched);

// Builds sankou and writes every base-record control from its field, an
// empty field emptying its control. Setting Eisbn runs its change handler.
// Ljan is not touched.
void ShowFetchedSyosi(TMainForm& form, FetchedSyosi& fetched);

}  // namespace kv
