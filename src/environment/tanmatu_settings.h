#pragma once
// This terminal's two settings files in the local folder "C:\KV41LENV".
//
// "ktanmatu.txt" is the suite's terminal file, written by other programs and
// only read here: lines "key,value"; key 1 gives the terminal number (the
// owner of every lock file, the suffix of the running-programs list), key 4
// = 1 shows the touch-gesture area.
//
// "ktanmatu_zousyo.txt" holds this program's twelve options, one line
// "row,value" per option (rows 1 to 12). In memory the hidden grid
// SGtanmatu is the image of the file (column 0 the row number, column 1 the
// value, rows 0 to 49); the options themselves live in the controls of the
// options panel Ptanmatu and in the flags below, and the rest of the program
// reads those, never the grid.
//
// The loader sets check boxes from code, which runs their click handlers:
// CBautokobetuload and CBsintyakuN (holdings page), CBtienindex (delayed
// index queue), CBbunAL and CBchuwagaki (options panel). The handlers must
// be assigned before LoadZousyoTanmatuSettings runs (WireTanmatuPanel for
// this panel's own). Combo items set from code run nothing.
#include <string_view>

#include "program/environment_state.h"

namespace kv {

class TMainForm;
struct StoreContext;

inline constexpr std::u16string_view kTanmatuFile = u"C:\\KV41LENV\\ktanmatu.txt";
inline constexpr std::u16string_view kZousyoTanmatuFile = u"C:\\KV41LENV\\ktanmatu_zousyo.txt";
// The named lock of the option file; the name is shared by all terminals.
inline constexpr std::u16string_view kZousyoTanmatuLockName = u"kztanmatu";

// Results.
inline constexpr int kTanmatuOk = 0;
inline constexpr int kTanmatuMissing = -1;          // file missing (or unreadable)
inline constexpr int kTanmatuWriteFailed = -1;      // the option file was not written whole
inline constexpr int kTanmatuLockRefused = -999;    // "kztanmatu" refused; nothing written

// Rows of the grid SGtanmatu; rows 1 to 19 are written back.
inline constexpr int kTanmatuGridRows = 50;
inline constexpr int kTanmatuLastSavedRow = 19;

// Shown when the option file was missing and has been created with the
// defaults, and when a save fails.
inline constexpr std::u16string_view kTanmatuCreatedMessage =
    u"書誌登録の端末設定ファイルが見つかりませんでしたので、初期設定でファイルを作成しました。";
inline constexpr std::u16string_view kTanmatuSaveFailedMessage = u"設定の更新ができませんでした！";
inline constexpr std::u16string_view kTanmatuSavedMessage = u"設定を更新しました。";

// Reads the terminal file: terminalNumber (into STATE and CTX), then shows
// Pgesture2 and Image2 when the last key-4 line has the value 1. 0 read,
// kTanmatuMissing when the file is missing or cannot be read (the number
// stays as it was, 0 at start).
int LoadTanmatuSettings(StoreContext& ctx, TMainForm& form, TanmatuState& state);

// Reads the option file into SGtanmatu and the option controls. A missing
// file is first written with the defaults; only when that write succeeded
// is the "created" message shown, otherwise the save-failure message, and
// the result is kTanmatuMissing with the controls as the form has them. 0
// when the file was read. Lines whose row lies outside 0 to 49 are ignored,
// and so are fields beyond the grid's columns.
int LoadZousyoTanmatuSettings(StoreContext& ctx, TMainForm& form, TanmatuState& state);

// Writes rows 1 to 19 of SGtanmatu (those with a row number in column 0) as
// "row,value" lines, replacing the option file, under the named lock
// "kztanmatu" when lockLevel is 1 or more. 0 written; kTanmatuLockRefused
// with nothing written; kTanmatuWriteFailed when the file was not written
// whole. A lock taken is released on every path.
int SaveZousyoTanmatuSettings(StoreContext& ctx, TMainForm& form);

}  // namespace kv
