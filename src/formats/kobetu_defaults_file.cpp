/*
 * Builds and parses the lines of the shared defaults file and merges new framed values into lines
 * already read, working on text in memory only.
 */
#include "formats/kobetu_defaults_file.h"

#include "platform/text.h"

namespace kv {

std::u16string KobetuDefaultsPath(std::u16string_view gyoumuDrive) {
  std::u16string path(gyoumuDrive);
  path += kKobetuDefaultsFile;
  return path;
}

std::u16string KobetuDefaultLine(char16_t tag, std::u16string_view value) {
  std::u16string line = u"$";
  line += tag;
  line += u',';
  line += value;
  return line;
}

std::optional<KobetuDefault> ParseKobetuDefaultLine(std::u16string_view line) {
  const std::vector<std::u16string> items = SplitCommaText(line);
  // The line "$u,5" splits into "$u" and "5" and gives tag u with value 5.
  if (items.size() != 2 || items[1].empty() || items[0].size() < 2) return std::nullopt;
  return KobetuDefault{items[0][1], items[1]};
}

std::vector<std::u16string> RewriteFramedDefaults(
    std::vector<std::u16string> lines, const std::array<std::u16string, 4>& framedValues) {
  std::array<bool, 4> found{};
  for (std::u16string& line : lines) {
    for (size_t k = 0; k < kFramedDefaultTags.size(); ++k) {
      // An empty value yields the bare prefix, such as "$u,".
      const std::u16string prefix = KobetuDefaultLine(kFramedDefaultTags[k], u"");
      if (line.starts_with(prefix)) {
        line = prefix + framedValues[k];
        // The outer loop goes on after a match, so repeated lines of one tag all get the new
        // value.
        found[k] = true;
        break;
      }
    }
  }
  for (size_t k = 0; k < kFramedDefaultTags.size(); ++k) {
    if (!found[k]) lines.push_back(KobetuDefaultLine(kFramedDefaultTags[k], framedValues[k]));
  }
  return lines;
}

}  // namespace kv
