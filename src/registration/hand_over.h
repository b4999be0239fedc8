#pragma once
// What the program puts away before it hands over to another program of the
// suite without its close query (the menu launches, the order-receipt
// mode's return to the order book): the queued index keys are written, the
// pending web-holdings lines saved to the pending list and the per-record
// lock released. A record not saved is given up with the launch; nobody is
// asked.
namespace kv {

class Program;

// What the hand-over did that a failed launch has to undo.
struct HandOver {
  bool recordLockReleased = false;
};

// The per-record lock of the open number, when this terminal holds one
// (lock level 3 and up). True when it was held and has been released.
bool ReleaseHeldRecordLock(Program& program);

// The three steps, in order. With SAVE_PENDING false the caller puts the
// pending list away in its own way. The pending list is saved only when it
// was loaded at start-up (it then holds the unsent lines of earlier runs
// too), whatever the web-holdings mode is now.
HandOver HandOverBeforeLaunch(Program& program, bool savePending = true);

// This program's running-programs line, through the start-up's step: MODE 1
// enters it, 0 removes it. The result goes to lastResult.
void UpdateRunningProgramsLine(Program& program, int mode);

// The launch after a hand-over failed and the program keeps running with
// the record as it is: the per-record lock is taken again when the
// hand-over released it (with the wait, and the take-over question when
// another terminal holds it meanwhile), and the running-programs line is
// entered again.
void ResumeAfterFailedLaunch(Program& program, const HandOver& handOver);

}  // namespace kv
