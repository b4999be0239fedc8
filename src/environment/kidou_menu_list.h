#pragma once
// The two small exchanges with the rest of the suite at start and end: this
// program's line in the terminal's running-programs list
// (formats/kidou_menu_list.h) and the update check against the suite's
// build list (formats/build_list.h).
#include <string_view>

#include "formats/store_context.h"

namespace kv {

// The start-up's offer when the build list names a newer build, the update
// command's question when it does not, and what both show before the menu
// updater takes over.
inline constexpr std::u16string_view kUpdateOfferMessage =
    u"このメニューは最新版ではありません。\nWebからダウンロードしますか?";
inline constexpr std::u16string_view kLatestVersionQuestion =
    u"このメニューは最新版です。Webからダウンロードしますか?";
inline constexpr std::u16string_view kUpdateCaption = u"更新の確認";
inline constexpr std::u16string_view kUpdateRunningMessage =
    u"実行中のメニューを更新する事はできません。\nこのメッセージボックスを閉じると、"
    u"実行中のメニューを終了し、メニュー更新プログラムが実行されます。";

// Results of UpdateKidouMenuList.
inline constexpr int kKidouMenuDone = 0;  // also when the list file could not be read or written
inline constexpr int kKidouMenuLockRefused = -999;  // the list was left unchanged

// UpdateKidouMenuList: in this terminal's list (CTX.terminalNumber) enters
// PROGRAM's line (MODE 1) or removes it (MODE 0), under the named lock
// "kidoumenu" from lock level 1. A list file that could not be read or
// written stays as it was; nobody is told. The lock is released on
// every path, also when the level asked for none (only this terminal's own
// or an empty lock file goes).
int UpdateKidouMenuList(StoreContext& ctx, int program, int mode);

// Results of CheckMenuUpdate, kept in newerBuildResult.
inline constexpr int kNewerBuildListed = 1;
inline constexpr int kNoNewerBuild = 0;
inline constexpr int kNoBuildList = -1;  // missing or unreadable

// CheckMenuUpdate: whether the build list on SYSTEM_DRIVE names a newer
// build of this program than its own. Nothing is fetched from the network.
int CheckMenuUpdate(Services& services, std::u16string_view systemDrive);

}  // namespace kv
