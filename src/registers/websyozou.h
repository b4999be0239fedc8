#pragma once
// The web-holdings transfer on the form: the transfer settings, the register
// step of the save, the merges into shared-drive and FTP buckets, the mode
// and its menu and button, the connection test, the pending list and its
// flush at close.
#include <string_view>

namespace kv {

class Program;

inline constexpr std::u16string_view kWebsyozouPendingPath = u"C:\\KV41TMP\\websyozoutmp.$$$";
inline constexpr std::u16string_view kFtpWorkFilePath = u"C:\\KV41TMP\\ftp_getkari.txt";

// ---- Transfer settings ----
// 0 read, -1 the file is missing (nothing set).
int LoadWebShareSettings(Program& program);
// Writes the mode as key 3: 0 written ("更新しました。"), -1 not
// ("更新できませんでした。").
int SaveWebsyozouMode(Program& program);

// ---- Lines and buckets ----
// 0 (the flag Lwebsyozou set after a real-time success, or no key at all),
// -3 a line is pending.
int RegisterWebsyozou(Program& program, int accession, int mode);
// 0 merged and written; -1 not (the bucket is left as it was).
int MergeWebsyozouFile(Program& program, std::u16string_view path, std::u16string_view line,
                       std::u16string_view matchKey);
// 0 merged and uploaded; -1 no FTP service; -2 no connection or login;
// -3 the bucket could not be downloaded or the work file prepared (nothing
// uploaded); -4 the upload failed.
int MergeWebsyozouFtp(Program& program, std::u16string_view path, std::u16string_view line,
                      std::u16string_view matchKey);

// ---- Modes, test, pending list ----
int ApplyWebsyozouMode(Program& program, int flag);
// 0 reached; -1 not, and the run goes on in the manual-batch mode.
int TestWebsyozouFtp(Program& program);
int FlushWebsyozouQueue(Program& program);
// Writes LBwebikkatu to the pending file when the list was loaded at
// start-up: 0 written or nothing to do, -1 not written (logged and shown).
int SaveWebsyozouPendingList(Program& program);

void N15Click(Program& program);
void N16Click(Program& program);
void N17Click(Program& program);
void N21Click(Program& program);
void N19Click(Program& program);
void BwebcloseClick(Program& program);
void BwebtourokuClick(Program& program);

void WireWebsyozouControls(Program& program);

}  // namespace kv
