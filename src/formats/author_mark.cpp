/*
 * Cuts the mark from a single source: a non-empty reading without a "/" gives nothing, even when
 * the author name has one.
 */
#include "formats/author_mark.h"

#include "platform/text.h"

namespace kv {

std::optional<std::u16string> TosyoKigouFromAuthor(std::u16string_view authorReading,
                                                   std::u16string_view authorName) {
  const std::u16string_view source = authorReading.empty() ? authorName : authorReading;
  const size_t slash = source.find(u'/');
  if (slash == std::u16string_view::npos) return std::nullopt;
  return CutUnits(source.substr(slash + 1), 2);
}

}  // namespace kv
