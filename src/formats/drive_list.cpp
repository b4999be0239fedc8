// The drive list (DriveList.txt) and the working folders of the terminal.
#include "formats/drive_list.h"

#include "platform/files.h"
#include "platform/services.h"
#include "platform/worklist.h"

namespace kv {
namespace {

constexpr int kDriveListMinLines = 6;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The line names a drive only when it is exactly one letter; anything else
// ("DD", "D:", " D", an empty line) names no drive, so its top folder is
// missing whatever the drive map holds.
bool TopFolderPresent(Files& files, std::u16string_view line, std::u16string_view prefix,
                      std::u16string_view folder) {
  if (line.size() != 1 || !IsAsciiLetter(line[0])) return false;
  std::u16string path(prefix);
  path += folder;
  return files.FolderExists(path);
}

}  // namespace

int ReadDriveList(Files& files, DriveState& drives, std::u16string& notice) {
  drives.systemDrive.clear();
  drives.dataDrive.clear();
  drives.gyoumuDrive.clear();
  drives.lines.clear();
  notice.clear();

  // The list is loaded whole, as into the scratch list box; an unreadable
  // file reads as no lines and so counts as too short.
  WorkList kari;
  bool netEnv = false;
  if (files.Exists(kNetEnvDriveListPath)) {
    LoadWorkList(files, kNetEnvDriveListPath, kari);
    drives.driveError = 1;
    netEnv = true;
  } else if (files.Exists(kRootDriveListPath)) {
    LoadWorkList(files, kRootDriveListPath, kari);
  } else {
    return kDriveListMissing;
  }
  drives.lines = kari.Items();

  if (kari.Count() < kDriveListMinLines) {
    if (netEnv) return kDriveListNetEnvShort;
    notice = u"運用ドライブ設定データが不正です！";
    return kDriveListRootShort;
  }

  drives.systemDrive = kari.Get(0) + u":";
  drives.dataDrive = kari.Get(1) + u":";
  drives.gyoumuDrive = kari.Get(2) + u":";

  const struct {
    const std::u16string& line;
    const std::u16string& prefix;
    std::u16string_view folder;
    int code;
  } tops[] = {
      {kari.Get(0), drives.systemDrive, u"\\KV41", kDriveListNoSystemTop},
      {kari.Get(1), drives.dataDrive, u"\\KURAVELDAT", kDriveListNoDataTop},
      {kari.Get(2), drives.gyoumuDrive, u"\\KURAVELGYO", kDriveListNoGyoumuTop},
  };
  std::u16string badDrives;
  int result = kDriveListOk;
  for (const auto& top : tops) {
    if (TopFolderPresent(files, top.line, top.prefix, top.folder)) continue;
    badDrives += top.prefix;
    badDrives += u"/";
    result = top.code;
  }
  if (result == kDriveListOk) return kDriveListOk;

  notice = u"運用ドライブの設定が不正です！" + badDrives;
  return netEnv ? kDriveListNetEnvBadTop : result;
}

void EnsureDataFolders(Services& s, const DriveState& drives) {
  Files& files = *s.files;
  const std::u16string& d = drives.dataDrive;
  // Parents come before their children, so making one level at a time is
  // enough; a folder whose parent could not be made is left alone.
  const std::u16string folders[] = {
      u"C:\\KV41LENV",
      u"C:\\KV41LENV\\KVZ",
      u"C:\\KV41TMP",
      d + u"\\KURAVELDAT",
      d + u"\\KURAVELDAT\\ZENBUNsyosi",
      d + u"\\KURAVELDAT\\KZFLAG41",
      d + u"\\KURAVELDAT\\ZBDATA41",
      d + u"\\KURAVELDAT\\ZLDATA41",
      d + u"\\KURAVELDAT\\Hat",
      d + u"\\KURAVELDAT\\複本41",
  };
  for (const auto& folder : folders) {
    if (files.FolderExists(folder)) continue;
    size_t cut = folder.rfind(u'\\');
    std::u16string parent = folder.substr(0, cut);
    // A parent that is a drive ("C:", "E:") or the current drive's root ("")
    // is the drive folder itself, which the drive map already requires.
    bool parentIsRoot = parent.empty() || (parent.size() == 2 && parent[1] == u':');
    if (!parentIsRoot && !files.FolderExists(parent)) continue;
    files.MakeFolders(folder);
  }
}

std::u16string DlistCaption(char16_t workingDrive, const DriveState& drives) {
  char16_t letter = workingDrive;
  if (letter >= u'a' && letter <= u'z') letter = char16_t(letter - u'a' + u'A');
  std::u16string caption(1, letter);
  caption += u"://";
  caption += drives.systemDrive;
  caption += u"/";
  caption += drives.dataDrive;
  caption += u"/";
  caption += drives.gyoumuDrive;
  return caption;
}

}  // namespace kv
