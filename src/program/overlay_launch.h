#pragma once
// The overlay launches that end this program: the return to the program
// that started it, the settings program that mends a failed start-up, the
// menu updater. A launch that succeeds ends the program: the process's
// launcher ends the process at once, another answers kOverlayEndsNow, and
// then every caller returns without doing more (Program::EndedByOverlay).
// One that fails returns, and its fallback (when it has one) is tried. When
// nothing could be started the librarian is told, once, which program could
// not be started and where it was looked for, and the failure is logged,
// before the program ends as it would have anyway.
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

class Program;

// One program to start: a bare file name (looked for in the working folder
// only) or a Windows-form path, with its argument text ("37 zt").
struct OverlayTarget {
  std::u16string program;
  std::u16string_view argText;
};

inline constexpr std::u16string_view kLaunchFailedCaption = u"プログラムの起動";

// SYSTEM_DRIVE + "\KV41\Bin\" + FILE: a program of the suite's program
// folder.
std::u16string SuiteBinPath(std::u16string_view systemDrive, std::u16string_view file);
std::u16string SuiteProgramPath(const Program& program, std::u16string_view file);

// One overlay launch: kOverlayEndsNow when it started the program (the
// program has ended, and the caller returns at once), else a negative code.
int OverlayLaunch(Program& program, std::u16string_view path, std::u16string_view argText);

// Starts TARGETS in order, each only when every one before it failed. True
// when one started (the program has ended, and the caller returns at
// once); false when none could be started: then the failure is reported as
// below, and the caller ends the program.
bool OverlayLaunchOrReport(Program& program, std::initializer_list<OverlayTarget> targets);

// TARGETS could not be started: each is logged (level 9, site "970", event
// "964", "プログラム起動失敗", the program and its arguments) and one error
// box names every program with its folder; ENDING adds that this program
// ends now (a menu launch that fails leaves it running).
void ReportLaunchFailure(Program& program, std::initializer_list<OverlayTarget> targets,
                         bool ending);

// The error box's text for TARGETS (their folders as the launcher would
// look in them).
std::u16string LaunchFailedMessage(Program& program,
                                   std::initializer_list<OverlayTarget> targets,
                                   bool ending = true);

}  // namespace kv
