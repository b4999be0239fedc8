#pragma once
// The module-level values of the web catalogue lookups: the fetched record,
// the flags the fetched-record reset clears, and the working texts of the
// page parsers. One value lives as long as the program; main thread only.
#include <cstdint>
#include <string>

#include "formats/fetched_syosi.h"
#include "platform/services.h"

namespace kv {

struct LookupState {
  FetchedSyosi fetchedSyosi;

  // Cleared by the fetched-record reset; kept for the suite's record of the
  // last lookup.
  int noSyosiFlag = 0;
  int32_t listPrice = 0;

  // Working texts of the page parsers, overwritten on use and never reset:
  // the last page downloaded (as text and as its UTF-8 bytes), the working
  // copy of a bookseller or books-in-print page, the text a label-driven
  // parser searches, the result-list part of a search page and a
  // national-library detail page.
  std::u16string pageText;
  std::string pageUtf8;
  std::u16string shopPageText;
  std::u16string parseText;
  std::u16string ndlListText;
  std::u16string ndlDetailText;

  // 1 from the start of a lookup; the commit commands clear it.
  int lookupBusy = 0;
  // The end of the lookup under way: a fetch asked for after it is not made.
  bool deadlineSet = false;
  DateTime deadline;

  // The reference panel: the accession number shown in it, and the web
  // display level from before the panel was opened (-1: none kept), which
  // leaving the panel without taking the record puts back.
  int sansyouNumber = 0;
  int savedWebDisplayLevel = -1;
};

}  // namespace kv
