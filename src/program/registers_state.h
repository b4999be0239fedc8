#pragma once
// The side registers' module state: the re-registration queue's mode and
// the changes this terminal made to its list, the duplicate-copy group
// being founded, and the web-holdings transfer settings. Zero or empty when
// the program starts.
#include <string>
#include <vector>

#include "formats/saitouroku_queue.h"
#include "formats/web_share_settings.h"
#include "platform/byte_lines.h"

namespace kv {

struct RegistersState {
  // ---- Re-registration queue ----
  // 0 off; 1 an item taken from the queue is being re-registered; 2 the
  // same, and its line is removed when it is done.
  int saitourokuMode = 0;
  // 1: the panel comes back after each save for the next item.
  int saitourokuRenzoku = 0;
  // The two check boxes as they were before the first item was taken.
  bool autoKobetuWasChecked = false;
  bool sintyakuWasChecked = false;
  bool checkBoxesRemembered = false;
  // What this terminal did to LBsai since the queue file was last written;
  // each write applies it to the file as it is then.
  std::vector<SaitourokuOp> saitourokuOps;
  // The queue file as this terminal last wrote it: while the file still
  // holds exactly that, the list is the file and needs no merge.
  bool saitourokuWritten = false;
  std::string saitourokuWrittenBytes;
  std::vector<ByteLine> saitourokuWrittenLines;

  // ---- Duplicate copies ----
  // The base file of a group founded for the open item: the save claims it
  // (creates it) before its first write, only if no other terminal has
  // meanwhile.
  std::u16string newHukuGroupBasePath;
  // The copy file of a founded group whose number another terminal took
  // first, found only by the save's write of the base file (after a claim
  // that met a file error): this save must not write it.
  std::u16string refusedHukuCopyPath;

  // ---- Web holdings ----
  WebShareSettings web;
  // The FTP control port; the region's servers listen on 21.
  int ftpPort = 21;
  // The activation's connection test ran.
  int ftpTested = 0;
  // The pending file as the start-up read it: its entries go back with
  // their own bytes (the suite's web-holdings program reads the file too).
  std::vector<ByteLine> pendingFileLines;
};

}  // namespace kv
