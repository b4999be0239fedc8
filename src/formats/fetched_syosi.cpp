/*
 * Works on the record in place through two independent passes. NormalizeFetchedSyosi takes the
 * fields it handles one by one: the width is normalised first, apart from bracket removal and the
 * price's separators, and then come the field's own separator or markup rules. DropDuplicateNotes
 * compares stripped copies of the three long notes by sampling and can only clear a note, never
 * rewrite it. Empty fields stay empty in both.
 */
#include "formats/fetched_syosi.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "formats/normalize_text.h"
#include "platform/text.h"

namespace kv {
namespace {

// Replaces the first occurrence of FROM, if any; true when there was one.
bool ReplaceFirst(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  const size_t at = text.find(from);
  if (at == std::u16string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

std::u16string DeleteUnits(std::u16string text, std::u16string_view units) {
  std::erase_if(text, [units](char16_t c) { return units.find(c) != std::u16string_view::npos; });
  return text;
}

struct SampleCount {
  int samples = 0;
  int hitsFirst = 0;
  int hitsSecond = 0;
};

// Five-unit samples of SOURCE, one every ten units across its middle two
// thirds, at most eleven, and how many of them FIRST and SECOND contain (an
// empty text contains none).
SampleCount SampleHits(std::u16string_view source, std::u16string_view first,
                       std::u16string_view second) {
  SampleCount count;
  const size_t length = source.size();
  // A 60-unit source is sampled at 10, 20, 30 and 40. The cap ends the walk early on long texts: a
  // 600-unit source is probed only from 100 to 200.
  const size_t start = length / 6;
  const size_t end = 5 * length / 6;
  for (size_t p = start; p < end && count.samples < 11; p += 10) {
    // Positions are 1-based; the first one may be 0 for a short text.
    const size_t from = (p < 1 ? 1 : p) - 1;
    const std::u16string_view sample = source.substr(from, 5);
    ++count.samples;
    if (!first.empty() && first.find(sample) != std::u16string_view::npos) ++count.hitsFirst;
    if (!second.empty() && second.find(sample) != std::u16string_view::npos) ++count.hitsSecond;
  }
  return count;
}

// The list price as a plain decimal integer; a leading mark such as "¥" is
// read as the digit 0.
std::u16string NormalizeTeika(std::u16string text) {
  text = NormalizeFieldWidth(NormalizeSeparators(kSeparatorsDelete, std::move(text)));
  int64_t value = LeadingInt(text);
  // The separator deletion may have emptied the text, so it is tested before its first unit is
  // overwritten. "¥1500" becomes "01500" and reads as 1500; a text without a number ends as "0".
  if (value == 0 && !text.empty()) {
    text[0] = u'0';
    value = LeadingInt(text);
  }
  return IntText(value);
}

}  // namespace

void DropDuplicateNotes(FetchedSyosi& fetched) {
  static constexpr std::u16string_view kMarks = u"　／、（）；()-－：";
  // Matching runs on copies without punctuation, since one differing bracket or dash would break a
  // five-unit match.
  const std::u16string d = DeleteUnits(fetched.naiyou, std::u16string(kMarks) + u"/");
  const std::u16string s = DeleteUnits(fetched.syuuroku, std::u16string(kMarks) + u"?");
  const std::u16string m = DeleteUnits(fetched.mokuzi, std::u16string(kMarks) + u" ");

  if (!d.empty()) {
    const SampleCount count = SampleHits(d, s, m);
    // Rounds down, so eleven samples need five hits. A single sample gives 0, which the next test
    // rejects: a stripped description under 16 units clears nothing.
    const int threshold = count.samples / 2;
    if (threshold >= 1) {
      if (count.hitsFirst >= threshold) fetched.syuuroku.clear();
      if (count.hitsSecond >= threshold) fetched.mokuzi.clear();
    }
  }
  // The copies decide, whatever the description's check emptied.
  if (!s.empty() && !m.empty()) {
    const SampleCount count = SampleHits(s, m, {});
    const int threshold = count.samples / 2;
    if (threshold >= 1 && count.hitsFirst >= threshold) fetched.mokuzi.clear();
  }
}

void NormalizeFetchedSyosi(FetchedSyosi& fetched) {
  auto width = [](std::u16string& field) {
    if (!field.empty()) field = NormalizeFieldWidth(std::move(field));
  };
  for (std::u16string* field : {&fetched.title, &fetched.subtitle, &fetched.titleYomi,
                                &fetched.subtitleYomi, &fetched.series, &fetched.seriesYomi}) {
    width(*field);
  }

  if (!fetched.pages.empty()) {
    fetched.pages = NormalizeFieldWidth(StripBrackets(std::move(fetched.pages)));
    // Pairs with a blank go first so that the blank leaves with its comma: "12, 300" becomes
    // "12+300", not "12+ 300".
    ReplaceFirst(fetched.pages, u"，　", u"+");
    ReplaceFirst(fetched.pages, u", ", u"+");
    ReplaceFirst(fetched.pages, u",", u"+");
    ReplaceFirst(fetched.pages, u"，", u"+");
  }

  if (!fetched.teika.empty()) fetched.teika = NormalizeTeika(std::move(fetched.teika));

  width(fetched.pubDate);

  if (!fetched.size.empty()) {
    fetched.size = NormalizeFieldWidth(std::move(fetched.size));
    ReplaceFirst(fetched.size, u"，", u"×");
    ReplaceFirst(fetched.size, u",", u"×");
  }

  auto author = [](std::u16string& field) {
    if (field.empty()) return;
    field = NormalizeFieldWidth(std::move(field));
    // Full-width letters do not count as Latin, so this verdict depends on the width step having
    // run.
    const bool latin = IsMostlyLatin(field);
    field = NormalizeAuthorSeparator(std::move(field), latin);
  };
  for (std::u16string& field : fetched.writer) author(field);
  for (std::u16string& field : fetched.writerYomi) author(field);

  for (std::u16string* field : {&fetched.kenmei, &fetched.kenmeiYomi}) {
    if (field->empty()) continue;
    *field = NormalizeFieldWidth(std::move(*field));
    if (field->size() < 2) field->clear();
  }

  // Measured before the markup is removed, so tags count towards the six units.
  if (fetched.naiyou.size() < 6) fetched.naiyou.clear();
  if (!fetched.naiyou.empty()) {
    fetched.naiyou = CleanHtmlText(NormalizeFieldWidth(std::move(fetched.naiyou)));
  }
}

std::u16string NormalizeAuthorSeparator(std::u16string name, bool latin) {
  if (name.empty()) return name;
  const std::u16string_view separator = latin ? u"，" : u"　";
  if (ReplaceFirst(name, u", ", separator)) return name;
  for (const std::u16string_view mark : {u"\u2016", u"／", u"/", u",", u" ", u";", u":"}) {
    if (ReplaceFirst(name, mark, separator)) return name;
  }
  return name;
}

bool IsMostlyLatin(std::u16string_view text) {
  if (text.empty()) return false;
  static constexpr std::u16string_view kLatin =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz;, :-";
  const auto others = std::count_if(text.begin(), text.end(), [](char16_t c) {
    return kLatin.find(c) == std::u16string_view::npos;
  });
  // A fixed count, not a share: a Latin name with up to three accented letters or full stops
  // passes, while "山田 太郎" has four other units and fails.
  return others < 4;
}

std::u16string StripBrackets(std::u16string text) {
  ReplaceFirst(text, u"[", u"");
  ReplaceFirst(text, u"]", u"");
  return text;
}

std::u16string CleanHtmlText(std::u16string text) {
  if (text.empty()) return text;
  text = ReplaceAllText(std::move(text), u" ", u"　");
  for (const std::u16string_view tag : {u"<br　/>", u"<b>", u"</b>", u"<p>"}) {
    text = ReplaceAllText(std::move(text), tag, u"");
  }
  return text;
}

}  // namespace kv
