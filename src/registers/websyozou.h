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

// Results of the routines below: 0 done, a negative value for what failed.
inline constexpr int kWebsyozouDone = 0;
inline constexpr int kWebShareMissing = -1;      // the settings file; nothing set
inline constexpr int kWebsyozouNotWritten = -1;  // a file (the bucket, the mode, the list)
inline constexpr int kWebsyozouPending = -3;     // the register step queued a line
inline constexpr int kFtpNoService = -1;
inline constexpr int kFtpNoConnection = -2;  // no connection or login
inline constexpr int kFtpBucketUnread = -3;  // not downloaded, or the work file not
                                             // prepared; nothing uploaded
inline constexpr int kFtpUploadFailed = -4;
inline constexpr int kFtpUnreachable = -1;  // the connection test

// ---- Transfer settings ----
int LoadWebShareSettings(Program& program);
// Writes the mode as key 3: kWebsyozouDone ("更新しました。") or
// kWebsyozouNotWritten ("更新できませんでした。").
int SaveWebsyozouMode(Program& program);

// ---- Lines and buckets ----
// kWebsyozouDone (the flag Lwebsyozou set after a real-time success, or no
// key at all), kWebsyozouPending.
int RegisterWebsyozou(Program& program, int accession, int mode);
// kWebsyozouDone merged and written; kWebsyozouNotWritten (the bucket is
// left as it was).
int MergeWebsyozouFile(Program& program, std::u16string_view path, std::u16string_view line,
                       std::u16string_view matchKey);
// kWebsyozouDone merged and uploaded (renamed over the bucket, or stored in
// place and logged where the server refuses renames), or kFtpNoService,
// kFtpNoConnection, kFtpBucketUnread, kFtpUploadFailed (the bucket left as
// it was, unless stored in place).
int MergeWebsyozouFtp(Program& program, std::u16string_view path, std::u16string_view line,
                      std::u16string_view matchKey);

// ---- Modes, test, pending list ----
int ApplyWebsyozouMode(Program& program, int flag);
// kWebsyozouDone reached; kFtpUnreachable, and the run goes on in the
// manual-batch mode.
int TestWebsyozouFtp(Program& program);
// Sends LBwebikkatu's entries first to last, each merge, status mark and
// pause through the busy waiter; the pending file is written before the
// first one goes, so a process ended during the flush keeps every entry.
// kWebsyozouDone, or kFtpNoConnection before anything was sent.
int FlushWebsyozouQueue(Program& program);
// Writes LBwebikkatu to the pending file when the list was loaded at
// start-up: kWebsyozouDone written or nothing to do, kWebsyozouNotWritten
// (logged and shown).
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
