#pragma once
// What the record store needs from the running program: the platform
// services, the drive prefixes, the lock settings and this terminal's number,
// and the form's waiting sign. One value lives as long as the program; the
// start-up fills it from the drive list, the system settings and the
// terminal settings.
#include <functional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace kv {

struct StoreContext {
  // files and clock (the one-second lock waits); messages for the take-over
  // question the opening of a number asks (store/record_lock.h).
  Services& services;

  // Drive prefixes "X:" of the drive list, or empty for the current drive.
  std::u16string dataDrive;    // \KURAVELDAT: block files, status, counters
  std::u16string gyoumuDrive;  // \KURAVELGYO: the lock folder HAITA41

  int lockLevel = 0;       // exclusive-use level of the system settings
  int lockRetryCount = 5;  // named-lock retries; the lock routines cap it at 30
  int terminalNumber = 0;  // the owner value of every lock file this terminal writes

  // The waiting sign `Lhaitawait`: shown while a lock held elsewhere is
  // waited for, hidden when the wait ends. The window is not serviced during
  // the waits, so a form wrapper repaints the label at once. May be empty.
  std::function<void(bool shown)> haitaWait;

  // How a lock file that cannot be read or written is reported, once per
  // lock request, as the class library's file error would be. Empty: not
  // reported (the request is refused all the same); a program reports
  // them through its message boxes from the start.
  std::function<void(std::u16string_view text)> fileError;

  // A named lock refused because another terminal still held it after the
  // last look, where nothing else tells the librarian: the lock file
  // (Windows form) and the holder's terminal number as the file's first
  // line gives it (empty when the file had gone by then). The writer goes
  // on as its own rules say. May be empty.
  std::function<void(std::u16string_view lockFile, std::u16string_view holder)> lockRefused;
  // Above 0 while a caller that shows its own box for a failed write is
  // writing (LockRefusalToldByCaller): its refusals skip lockRefused.
  int refusalToldByCaller = 0;
};

}  // namespace kv
