#pragma once
// Registration-status records: one 40-byte little-endian TourokuStatusRecord
// per accession number in the status block files
// dataDrive + "\KURAVELDAT\KZFLAG41\KZFLAGn" + block (1000 records, no
// header; block and index as for the slots). The suite's other programs read
// the coded holdings values in them.
//
// Form effects: ReadTourokuStatus gives in TourokuStatusEffects what the
// caller applies to the form for a number in use: `zyosekiMode`, the label
// `Lkaritouroku` (shown, with its hint) and `webDisplayLevel`. The writer
// takes the form values it stores in TourokuStatusFormValues. Nothing is
// shown by these routines.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/block_file.h"
#include "formats/store_context.h"

namespace kv {

// The byte of the status record that holds its TourokuStatusCode.
inline constexpr size_t kTourokuStatusCodeByte = 28;

struct StoreState;

// 0 free, 1 registered, 2 withdrawn, 3 missing; 4 (written by other programs
// of the suite) counts as free.
enum TourokuStatusCode : int {
  kStatusFree = 0,
  kStatusRegistered = 1,
  kStatusWithdrawn = 2,
  kStatusMissing = 3,
  kStatusOtherFree = 4,
};
inline bool IsFreeStatus(int code) { return code == kStatusFree || code == kStatusOtherFree; }

struct TourokuStatusRecord {
  static constexpr size_t kBytes = 40;
  int32_t accession = 0;         // 0
  int32_t ukeireDate = 0;        // 4: YYYYMMDD, 0 none
  int16_t bunruiNumber = 0;      // 8
  int16_t reserved10 = 0;        // 10: always 0 as this program writes it
  int16_t reserved12 = 0;        // 12: always 0 as this program writes it
  int16_t ukeireSchoolYear = 0;  // 14
  int16_t himokuCode = 0;        // 16
  int16_t syubetuCode = 0;       // 18
  int16_t miseCode = 0;          // 20
  int16_t kyoukaCode = 0;        // 22
  int16_t hukuGroupNumber = 0;   // 24
  uint8_t hukuCopyNumber = 0;    // 26
  uint8_t siryouCode = 0;        // 27
  uint8_t statusCode = 0;        // 28: TourokuStatusCode (kTourokuStatusCodeByte)
  uint8_t provisionalFlags = 0;  // 29: 100 no date + 10 no expense item + 1 no class
  uint8_t bunruiDigit = 10;      // 30: main class 0-9, 10 none
  uint8_t bunruiPrefixKind = 0;  // 31
  uint8_t sizeClass = 0;         // 32
  uint8_t webDisplayLevel = 0;   // 33: 0, 10, 20, 30
  uint8_t websyozouSent = 0;     // 34: 1 when the web-holdings line went out
  uint8_t byte35 = 0;            // 35: never written by this program, kept
  std::array<uint8_t, 4> tail{};  // 36-39

  std::string Encode() const;
  // REQUIRES: at least kBytes bytes.
  static TourokuStatusRecord Decode(std::string_view bytes);
};

std::u16string StatusBlockFilePath(std::u16string_view dataDrive, int block);
// "kzflag41" + block.
std::u16string StatusBlockLockName(int block);
// A new status block: 1000 blank records, each holding only its own number.
std::string BuildBlankStatusBlock(int block);

// The form effects of a status read of a number in use.
struct TourokuStatusEffects {
  std::optional<int> zyosekiMode;  // 1 withdrawn, 2 missing; unset: leave it
  bool showKaritouroku = false;    // show `Lkaritouroku` (false: leave it) ...
  std::u16string karitourokuHint;  // ... with this hint
  std::optional<int> webDisplayLevel;
};

// Results of ReadTourokuStatus, beside kRecordOpenFailed and kRecordShortRead
// of the block files.
inline constexpr int kTourokuInUse = 1;         // a status other than 0 and 4
inline constexpr int kTourokuFree = 0;          // also no status block file, or a number
                                                // outside 1 to 999,999
inline constexpr int kTourokuOtherNumber = -3;  // the record holds another number

// Reads the record of ACCESSION into state.tourokuStatusBuffer (zero when it
// cannot be read whole) and clears kariTourokuFlag; EFFECTS are filled for a
// number in use.
int ReadTourokuStatus(StoreContext& ctx, StoreState& state, int accession,
                      TourokuStatusEffects& effects);

// The first free number from START on (START included): DIRECTION 0 upwards,
// 1 downwards. A block without a status file is all free: it gives START in
// START's own block, its first number when reached upwards and its last when
// reached downwards. kFreeSearchUnreadable: a status block file cannot be
// read or holds fewer than 1000 records; kNoFreeNumber: none up to 999,999
// or down to 1 (also for a START outside 1 to 999,999).
inline constexpr int kFreeSearchUnreadable = -2;
inline constexpr int kNoFreeNumber = -4;
int FindFreeTourokuNumber(StoreContext& ctx, int start, int direction);

// The form values a save stores beside the holdings values.
struct TourokuStatusFormValues {
  int zyosekiTag = 0;          // Tag of `CBzyoseki`: 1 withdrawn, 2 missing
  std::u16string bunrui2Text;  // text of `Ebunrui2`
  std::u16string sizeText;     // text of `Esize`
  int webDisplayLevel = 0;     // `webDisplayLevel`
  int websyozouTag = 0;        // Tag of `Lwebsyozou`: 1 when the line went out
};

// Writes the status record of ACCESSION from state.kobetu and FORM, keeping
// byte 35 of the stored record; sets state.tourokuStatusCode and
// state.provisionalFlags. Takes "kzflag41" + block from lock level 3.
// The results of the block-file writers (kRecordWritten and the others).
int WriteTourokuStatus(StoreContext& ctx, StoreState& state, int accession,
                       const TourokuStatusFormValues& form);

// Marks ACCESSION's web-holdings line as sent: byte 33 = LEVEL, byte 34 = 1,
// the other 38 bytes as read, through state.tourokuStatusBuffer, in place
// with one positioned write, under "kzflag41" + block from lock level 3.
// kRecordWritten; kSentNothingToDo (no block file, or a number outside 1 to
// 999,999); kRecordShortRead; kBlockUpdateFailed (cannot be opened);
// kBlockLockRefused or kRecordNotWhole.
inline constexpr int kSentNothingToDo = 1;
int MarkTourokuStatusSent(StoreContext& ctx, StoreState& state, int accession, int level);

}  // namespace kv
