/*
 * Composes a shelf mark by cutting the start of two readings to the lengths a rule table gives,
 * and putting dots in place of a missing author part.
 */
#include "formats/tosyo_kigou.h"

#include "platform/text.h"

namespace kv {
namespace {

struct TosyoRule {
  size_t authorUnits;
  size_t titleUnits;
};

// Indexed by the rule number, so the order must match the kTosyoAuto constants; the range check in
// BuildTosyoKigou has to come before the lookup.
constexpr TosyoRule kTosyoRules[] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 2}};

}  // namespace

bool TosyoKigouRuleComposes(int tosyoAutoRule) {
  return tosyoAutoRule >= kTosyoAutoAuthor1 && tosyoAutoRule <= kTosyoAutoAuthor2Title2;
}

std::u16string BuildTosyoKigou(int tosyoAutoRule, std::u16string_view authorReading,
                               std::u16string_view titleReading) {
  if (!TosyoKigouRuleComposes(tosyoAutoRule)) return {};
  const TosyoRule& rule = kTosyoRules[tosyoAutoRule];
  std::u16string author = CutUnits(authorReading, rule.authorUnits);
  std::u16string title = CutUnits(titleReading, rule.titleUnits);
  // Under rule 4 an empty author reading and a title part "カキ" give "・・カキ".
  if (author.empty() && !title.empty()) author = rule.authorUnits == 2 ? u"・・" : u"・";
  return author + title;
}

}  // namespace kv
