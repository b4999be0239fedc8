/*
 * Builds the path and entry line of a terminal's running-programs list and rewrites the list's
 * bytes in memory, without touching the disk.
 */
#include "formats/kidou_menu_list.h"

#include <vector>

#include "platform/byte_lines.h"
#include "platform/text.h"

namespace kv {

std::u16string KidouMenuListPath(std::u16string_view gyoumuDrive, int terminal) {
  return std::u16string(gyoumuDrive) + u"\\KURAVELGYO\\KIDOU41\\kidoumenu" + IntText(terminal) +
         u".txt";
}

std::u16string KidouMenuLine(int program, std::u16string_view title) {
  return IntText(program) + u"," + std::u16string(title);
}

std::string RewriteKidouMenuList(std::string_view file, int program, std::u16string_view title,
                                 int mode) {
  std::vector<ByteLine> lines = SplitByteLines(file);
  // Removing comes before adding, so entering twice still leaves one line, and an old line goes
  // whatever its title.
  std::erase_if(lines, [program](const ByteLine& line) { return LeadingInt(line.text) == program; });
  if (mode == kKidouMenuEnter) lines.push_back(MakeByteLine(KidouMenuLine(program, title)));
  return JoinByteLines(lines);
}

}  // namespace kv
