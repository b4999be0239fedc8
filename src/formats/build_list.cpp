/*
 * Scans the build list for a newer build of one program; once a line has set the result, no later
 * line resets it, so the order of duplicate lines does not matter.
 */
#include "formats/build_list.h"

#include <vector>

#include "platform/cp932.h"
#include "platform/text.h"

namespace kv {

std::u16string BuildListPath(std::u16string_view systemDrive) {
  return std::u16string(systemDrive) + u"\\KV41\\Menu\\kv41bldlist.txt";
}

int NewerBuildListed(std::string_view file, int program, int build) {
  int result = 0;
  for (const std::u16string& line : SplitLines(DecodeCp932(file))) {
    const std::vector<std::u16string> fields = SplitCommaText(line);
    if (fields.size() < 2) continue;
    if (LeadingInt(fields[0]) == program && LeadingInt(fields[1]) > build) result = 1;
  }
  return result;
}

}  // namespace kv
