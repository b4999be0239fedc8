/*
 * Starts other programs in place of this one and, when none of them starts, logs each failed
 * target and shows one error box naming them all with their folders. OverlayLaunchOrReport passes
 * its targets one by one through OverlayLaunch, which notes on the Program that it has ended once
 * a launch answers kOverlayEndsNow; callers must then return at once. Only after the last failure
 * does ReportLaunchFailure run, with its text from LaunchFailedMessage.
 */
#include "program/overlay_launch.h"

#include <filesystem>
#include <system_error>

#include "formats/operation_log.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/program.h"

namespace kv {
namespace {

// The working folder as the librarian knows it: its drive letter and the
// folders below the drive's root ("D:\KV41\Bin"), or the host path when it
// lies on no drive of the map.
std::u16string WorkingFolderText(Program& program) {
  const Services& s = program.services();
  const std::string folder = s.system->WorkingFolder();
  if (s.settings->dosdevices.empty()) return FromUtf8(folder);
  const DriveMap map(s.settings->dosdevices, s.settings->defaultDrive);
  const char16_t letter = map.DriveOf(folder);
  std::optional<std::string> root = map.DriveFolder(letter);
  if (!root) return FromUtf8(folder);
  std::error_code ec;
  // Both paths are resolved first, so that a symbolic link or ".." in either one does not make the
  // folder look as if it lay outside the drive's root.
  const std::filesystem::path realRoot = std::filesystem::weakly_canonical(*root, ec);
  const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return FromUtf8(folder);
  const std::filesystem::path rest = realFolder.lexically_relative(realRoot);
  if (rest.empty() || *rest.begin() == "..") return FromUtf8(folder);
  // With root /srv/d for drive d and folder /srv/d/KV41/Bin, the rest is "KV41/Bin" and the text
  // "D:\KV41\Bin"; the root itself gives "." and stays "D:\".
  std::u16string text{static_cast<char16_t>(letter - u'a' + u'A'), u':', u'\\'};
  if (rest != ".") {
    for (char16_t c : FromUtf8(rest.generic_string())) text += c == u'/' ? u'\\' : c;
  }
  return text;
}

// The file name and the folder of a launch target.
void SplitTarget(Program& p, std::u16string_view program, std::u16string& file,
                 std::u16string& folder) {
  // "D:\KV41\Bin\a.exe" splits into "a.exe" and "D:\KV41\Bin"; "\a.exe" leaves an empty folder,
  // which becomes "\".
  const size_t slash = program.rfind(u'\\');
  if (slash == std::u16string_view::npos) {
    file = std::u16string(program);
    folder = WorkingFolderText(p);
    return;
  }
  file = std::u16string(program.substr(slash + 1));
  folder = std::u16string(program.substr(0, slash));
  // A program folder on the current drive ("\KV41\Bin", no drive list).
  if (folder.empty()) folder = u"\\";
}

}  // namespace

std::u16string SuiteBinPath(std::u16string_view systemDrive, std::u16string_view file) {
  return std::u16string(systemDrive) + u"\\KV41\\Bin\\" + std::u16string(file);
}

std::u16string SuiteProgramPath(const Program& program, std::u16string_view file) {
  return SuiteBinPath(program.drives.systemDrive, file);
}

int OverlayLaunch(Program& program, std::u16string_view path, std::u16string_view argText) {
  const int result = program.services().launcher->Overlay(path, SplitLaunchArgs(argText));
  // Any other result leaves the program running, so the caller may try its next target.
  if (result == kOverlayEndsNow) program.NoteEndedByOverlay();
  return result;
}

std::u16string LaunchFailedMessage(Program& program,
                                   std::initializer_list<OverlayTarget> targets, bool ending) {
  std::u16string text = u"次のプログラムを起動できませんでした！\n";
  for (const OverlayTarget& t : targets) {
    std::u16string file, folder;
    SplitTarget(program, t.program, file, folder);
    text += u"\n" + file + u"（フォルダ：" + folder + u"）";
  }
  text += u"\n\nプログラムが所定のフォルダにあるかを確認して下さい。";
  if (ending) text += u"このメニューを終了します。";
  return text;
}

bool OverlayLaunchOrReport(Program& program, std::initializer_list<OverlayTarget> targets) {
  for (const OverlayTarget& t : targets) {
    if (OverlayLaunch(program, t.program, t.argText) == kOverlayEndsNow) return true;
  }
  ReportLaunchFailure(program, targets, true);
  return false;
}

void ReportLaunchFailure(Program& program, std::initializer_list<OverlayTarget> targets,
                         bool ending) {
  for (const OverlayTarget& t : targets) {
    // Each target overwrites logDetail, so the last one's text remains there afterwards. The log
    // lines are written before the box waits for an answer.
    program.log.logDetail = t.program + u" " + std::u16string(t.argText);
    WriteLogLine(program.services(), program.log, 9, u"970", u"964", u"プログラム起動失敗",
                 program.log.logDetail);
  }
  program.services().messages->Show(MsgKind::kError,
                                     LaunchFailedMessage(program, targets, ending),
                                     kLaunchFailedCaption);
}

}  // namespace kv
