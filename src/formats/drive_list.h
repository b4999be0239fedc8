#pragma once
// The drive list and the working folders. Each terminal names the suite's
// three drives in "DriveList.txt": the network-environment list
// "C:\kv41netEnv\DriveList.txt" first, else "\DriveList.txt" in the root of
// the current drive. Lines 1 to 3 are the letters of the system drive
// ("\KV41"), the bibliographic-data drive ("\KURAVELDAT") and the
// business-data drive ("\KURAVELGYO"); every shared path is one of these
// prefixes + a backslash path. Letters resolve through the DriveMap of the
// Files service, so a line that is not exactly one letter names no drive.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Files;
struct Services;

struct DriveState {
  // "X:" (the line's text and a colon), or empty: every shared path then
  // resolves on the current drive.
  std::u16string systemDrive;
  std::u16string dataDrive;
  std::u16string gyoumuDrive;
  // 1 when the network-environment list was read; start-up sets 9 when the
  // list turns out unusable (the program then ends at activation).
  int driveError = 0;
  // The lines of the drive list read last (empty when none was found).
  std::vector<std::u16string> lines;
};

inline constexpr std::u16string_view kNetEnvDriveListPath = u"C:\\kv41netEnv\\DriveList.txt";
inline constexpr std::u16string_view kRootDriveListPath = u"\\DriveList.txt";

// Results of ReadDriveList.
inline constexpr int kDriveListOk = 0;
inline constexpr int kDriveListMissing = -1;        // neither list exists
inline constexpr int kDriveListRootShort = -2;      // root list under six lines (message)
inline constexpr int kDriveListNoSystemTop = -3;    // root list; the last missing
inline constexpr int kDriveListNoDataTop = -4;      //   top folder gives the code
inline constexpr int kDriveListNoGyoumuTop = -5;    //   (message names every bad drive)
inline constexpr int kDriveListNetEnvBadTop = -88;  // network list, a top folder missing (message)
inline constexpr int kDriveListNetEnvShort = -99;   // network list under six lines, no message

// Reads the drive list into DRIVES (prefixes, driveError, lines) and checks
// the three top folders. NOTICE gets the message the librarian is to see
// (-2, -3 to -5 naming every bad drive, -88), empty for the other results.
// The prefixes are set for 0, -3, -4, -5 and -88 and left empty otherwise;
// on -3 to -5 the caller empties them before going on.
int ReadDriveList(Files& files, DriveState& drives, std::u16string& notice);

// Creates, in order and one level each, the local working folders and the
// data folders under DRIVES.dataDrive that are missing. Failures are not
// reported: the first routine that writes into such a folder meets them.
void EnsureDataFolders(Services& s, const DriveState& drives);

// The caption of the help-menu item Dlist: the drive letter of the working
// folder (as the drive map gives it), ":", "//", then the three prefixes
// separated by "/", e.g. "D://C:/D:/E:".
std::u16string DlistCaption(char16_t workingDrive, const DriveState& drives);

}  // namespace kv
