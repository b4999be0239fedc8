/*
 * Turns the lines of the web transfer settings into a WebShareSettings value and puts a changed
 * transfer mode back into them. The descrambling tables have to be parsed first, because
 * ParseWebShareSettings uses them for the password; with empty tables that text stays as it stands
 * in the file. The routines work on text and lines passed in, and reading or writing the files is
 * left to the caller.
 */
#include "formats/web_share_settings.h"

#include "platform/text.h"

namespace kv {
namespace {

// Looks for each unit again behind its own position; an empty text counts as distinct.
bool Distinct(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.find(s[i], i + 1) != std::u16string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::u16string WebShareSettingsPath(std::u16string_view gyoumuDrive) {
  return std::u16string(gyoumuDrive) + u"\\KURAVELGYO\\KVI\\web_kyouyuu_env.txt";
}

std::optional<DescrambleTables> ParseDescrambleTables(std::string_view bytes) {
  const std::vector<std::u16string> lines = SplitLines(FromUtf8(bytes));
  if (lines.size() != 3) return std::nullopt;
  DescrambleTables t{lines[0], lines[1], lines[2]};
  // The lengths keep DescrambleSetting's position arithmetic inside 0-9, a-z and A-Z.
  if (t.digits.size() != 10 || t.lower.size() != 26 || t.upper.size() != 26) return std::nullopt;
  for (const std::u16string* line : {&t.digits, &t.lower, &t.upper}) {
    // Lookup stops at the first match, so the second place of a repeated character could not be
    // reached. Repeats between two lines are not checked; the digit table is searched first.
    if (!Distinct(*line)) return std::nullopt;
    for (char16_t c : *line) {
      // A line end or a lone surrogate could never be matched as typed.
      if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFD) return std::nullopt;
    }
  }
  return t;
}

std::u16string DescrambleSetting(std::u16string_view text, int mode,
                                 const DescrambleTables& tables) {
  std::u16string out(text);
  if (mode != 0 || tables.Empty()) return out;
  // Each unit is replaced at most once, and its result is not looked up again. A unit at position
  // 3 of the lower-case table becomes "d".
  for (char16_t& c : out) {
    if (size_t k = tables.digits.find(c); k != std::u16string::npos) {
      c = static_cast<char16_t>(u'0' + k);
    } else if (k = tables.lower.find(c); k != std::u16string::npos) {
      c = static_cast<char16_t>(u'a' + k);
    } else if (k = tables.upper.find(c); k != std::u16string::npos) {
      c = static_cast<char16_t>(u'A' + k);
    }
  }
  return out;
}

std::u16string_view WebsyozouModeText(int mode) {
  switch (mode) {
    case 1: return u"リアルタイム転送";
    case 2: return u"自動転送";
    case 3: return u"手動転送";
    default: return u"転送中止";
  }
}

WebShareSettings ParseWebShareSettings(const std::vector<std::u16string>& lines,
                                       const DescrambleTables& tables) {
  WebShareSettings s;
  for (const std::u16string& line : lines) {
    const std::vector<std::u16string> f = SplitCommaText(line);
    // A line without a comma has no value and is passed over, so it does not undo an earlier line
    // of the same key.
    if (f.size() < 2) continue;
    const std::u16string& key = f[0];
    const std::u16string& v = f[1];
    if (key == u"1") {
      s.ftpModeFlag = v == u"1" ? 1 : 0;
    } else if (key == u"2") {
      s.driveLetter = v;
    } else if (key == u"3") {
      s.hasModeLine = true;
      s.websyozouMode = (v == u"1") ? 1 : (v == u"2") ? 2 : (v == u"3") ? 3 : 0;
    } else if (key == u"4") {
      s.hasLevelLine = true;
      s.webDisplayLevel = (v == u"10") ? 10 : (v == u"20") ? 20 : (v == u"30") ? 30 : 0;
    } else if (key == u"5") {
      if (f.size() < 3) continue;
      s.hasRegionLine = true;
      s.regionNumber = LeadingIntInRange(v, -9999, 99999, 0);
      // Adding 10000 and dropping the first digit pads with zeros: region 12 gives 10012 and then
      // "0012".
      s.webRegionCode = IntText(s.regionNumber + 10000).substr(1, 4);
      // Uses the number as written in the file, so its own leading zeros stay in the label.
      s.regionLabel = v + u":" + f[2];
    } else if (key == u"11") {
      s.ftpServer = v;
    } else if (key == u"12") {
      s.ftpUser = v;
    } else if (key == u"13") {
      s.ftpPassword = DescrambleSetting(v, 0, tables);
    } else if (key == u"14") {
      s.ftpFolderText = v;
    } else if (key == u"15") {
      // An empty value leaves the path of an earlier line in place, unlike the other text keys,
      // where a later empty value wins.
      if (!v.empty()) s.webBasePath = v;
    }
  }
  // Done after the loop, so the length test applies to the path that finally counts.
  if (s.webBasePath.size() < 5) s.webBasePath.clear();
  return s;
}

std::u16string WebModeStatusText(const WebShareSettings& s) {
  // Without a mode line the text ends after the last slash; with one, an unknown mode reads as
  // stopped.
  const std::u16string mode =
      s.hasModeLine ? std::u16string(WebsyozouModeText(s.websyozouMode)) : std::u16string();
  if (s.ftpModeFlag == 1) return u"FTPサーバー / URL＝ " + s.ftpServer + u" / " + mode;
  return u"共有サーバー / 転送ドライブ " + s.driveLetter + u": / " + mode;
}

void PutWebsyozouModeLine(std::vector<ByteLine>& lines, int mode) {
  const ByteLine line = MakeByteLine(u"3," + IntText(mode));
  // The reader takes the last mode line: a later one left as it was would
  // undo the mode saved in the first.
  bool found = false;
  for (ByteLine& l : lines) {
    const std::vector<std::u16string> f = SplitCommaText(l.text);
    // Compares the whole first field, so keys such as "13" are not touched.
    if (!f.empty() && f[0] == u"3") {
      l = line;
      found = true;
    }
  }
  if (!found) lines.push_back(line);
}

}  // namespace kv
