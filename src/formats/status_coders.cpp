#include "formats/status_coders.h"

#include "platform/text.h"

namespace kv {

int BunruiPrefixKind(std::u16string_view text) {
  if (text.empty()) return 0;
  switch (text.front()) {
    case u'E': return 1;
    case u'K': return 2;
    case u'C': return 3;
    case u'P': return 4;
    default: return 0;
  }
}

int SizeClassOf(std::u16string_view text) {
  if (text.empty()) return 0;
  // An upper-case "X" is not a dimension mark here: "20X25" classes by 20.
  if (text.find_first_of(u"×x*") != std::u16string_view::npos) return 4;
  if (text.find(u"なし") != std::u16string_view::npos) return 5;
  const int64_t size = LeadingInt(text);
  if (size >= 26) return 3;
  if (size >= 18) return 0;
  if (size >= 16) return 2;
  if (size >= 14) return 1;
  return 5;
}

}  // namespace kv
