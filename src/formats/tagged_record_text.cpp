/*
 * Builds and reads the framed text of a record. A builder calls StartTaggedRecord, appends fields
 * to the same string and passes it to FinishTaggedRecord last. FindTaggedValue gets its answer
 * through ScanTaggedFields, so both follow the same rule for where a field ends.
 */
#include "formats/tagged_record_text.h"

#include "formats/normalize_text.h"

namespace kv {

std::u16string StartTaggedRecord(std::u16string_view accession) {
  std::u16string text(u",$v");
  text.append(accession);
  return text;
}

void AppendTaggedField(std::u16string& text, std::u16string_view tag,
                       std::u16string_view value) {
  text.append(kTaggedFieldMark);
  text.append(tag);
  text.append(value);
}

int AppendZyosekiField(std::u16string& text, int zyosekiTag) {
  if (zyosekiTag == 1) {
    AppendTaggedField(text, u"U1", u"");
    return 1;
  }
  if (zyosekiTag == 2) {
    AppendTaggedField(text, u"U2", u"");
    return 2;
  }
  return 0;
}

// The end mark goes on before the replacements, so they run over the complete text. Appending a
// field after this call would put it behind the end mark.
std::u16string FinishTaggedRecord(std::u16string text) {
  text.append(kTaggedRecordEnd);
  text = ReplaceAllText(std::move(text), u" ", u"\u3000");
  return ReplaceAllText(std::move(text), kReplaceLineBreaks, u"/");
}

void ScanTaggedFields(std::u16string_view text,
                      const std::function<void(char16_t tag, std::u16string_view value)>& visit) {
  size_t at = text.find(kTaggedFieldMark);
  while (at != std::u16string_view::npos) {
    const size_t tagAt = at + kTaggedFieldMark.size();
    if (tagAt >= text.size()) break;
    // The search starts at the tag itself: a tag unit "," can open the next
    // mark, and that field then has no value.
    const size_t next = text.find(kTaggedFieldMark, tagAt);
    if (next == std::u16string_view::npos) break;
    // Without this test a mark starting at the tag itself would make the length next - tagAt - 1
    // wrap around.
    if (next > tagAt + 1) visit(text[tagAt], text.substr(tagAt + 1, next - tagAt - 1));
    at = next;
  }
}

std::optional<std::u16string_view> FindTaggedValue(std::u16string_view text,
                                                   std::u16string_view tag) {
  std::optional<std::u16string_view> found;
  if (tag.empty()) return found;
  // For tag "T1" the field ",$T1abc" is visited as T with value "1abc" and gives "abc". A field
  // ",$U1" asked for as "U1" gives an empty view, not nullopt.
  ScanTaggedFields(text, [&](char16_t t, std::u16string_view value) {
    if (found || t != tag[0]) return;
    const std::u16string_view rest = tag.substr(1);
    if (value.substr(0, rest.size()) == rest) found = value.substr(rest.size());
  });
  return found;
}

}  // namespace kv
