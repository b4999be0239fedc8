#pragma once
// The order acceptance file "\KURAVELDAT\Hat\hatdate.txt" on the data drive,
// shared with the order-book program: one line per accepted item, in code
// page 932,
//   order number,order date,acceptance date,2:受入済み,vendor,expense item,material type
// The order book knows no lock file, so each line is appended in place with
// one write; the other lines of the file are never read or rewritten.
#include <string>
#include <string_view>

#include "platform/files.h"

namespace kv {

inline constexpr std::u16string_view kHatUkeireFile = u"\\KURAVELDAT\\Hat\\hatdate.txt";

struct HatUkeireValues {
  std::u16string_view orderNumber;  // caption of Lhatnum
  std::u16string_view orderDate;    // caption of Lhatdate
  std::u16string_view ukeireDate;   // text of Eukey, as typed
  std::u16string_view mise;         // the shown texts of CBmise, CBhimoku, CBsiryou
  std::u16string_view himoku;
  std::u16string_view siryou;
};

std::u16string HatUkeireLine(const HatUkeireValues& values);

// Appends LINE and CR LF to the file PATH, creating it when missing. When the
// file does not end with a line break, CR LF is written first, so the line
// never joins the last line of another program. kOk only when the whole
// write succeeded.
FileStatus AppendLineInPlace(Files& files, std::u16string_view path, std::u16string_view line);

}  // namespace kv
