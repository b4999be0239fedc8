#pragma once
// The menu commands that hand over to a sibling program of the suite (index
// rebuild, web-holdings correction, duplicate copies, the two check
// programs, the menu updater), the documents of the help menu and the
// version message.
//
// A hand-over launch offers no save: the program first puts away what its
// close would (registration/hand_over.h), removes its running-programs line,
// logs and starts the sibling in overlay mode, which ends this program.
// When the sibling cannot be started the program keeps running as it was:
// the lock and the running-programs line are taken again. The menu updater
// is the exception: after its failed launch the window closes.
#include <string_view>

namespace kv {

class Program;

inline constexpr std::u16string_view kNoPendingLinesMessage =
    u"この端末に未転送データはありません。";

// "*インデックス再構築": "kv41mkindex.exe" "28 14".
void N22Click(Program& program);
// "・所蔵登録修正": the web-holdings program "kv41webhold.exe" "55", which
// takes over the pending list file.
void WEB2Click(Program& program);
// "*複本管理": "kv41copies.exe" "21".
void N9Click(Program& program);
// "*分類記号：検査修正" and "*書誌：全般的な検査修正": "kv41chclass.exe" "67",
// "kv41chbib.exe" "68".
void N26Click(Program& program);
void N27Click(Program& program);
// "*このメニューの最新版をダウンロード": the menu updater "kv41autoupdate.exe"
// "6 1/19/0/0/0". When the start-up's check found no newer build, the user
// is asked first; a No changes nothing (the lock and the queues stay).
void N29Click(Program& program);

// "・このメニューのマニュアルを参照": the local manual on the system drive
// when the system settings say so, otherwise the maker's web manual page
// (its host is a setting; none set, nothing is opened).
void Web1Click(Program& program);
// "・Kuravelの分類記号について": the classification guide on the system drive.
void N13Click(Program& program);
// "バージョン情報".
void N7Click(Program& program);

// The version message's three lines.
std::u16string VersionMessage();

// Points the menu items above at their handlers. PROGRAM must outlive the
// form's use of them.
void WireMenuLaunches(Program& program);

}  // namespace kv
