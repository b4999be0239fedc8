#pragma once
// The tagged record text shared by the bibliographic and the holdings
// records: fields ",$" + tag + value, closed by ",$$". The record slots store
// it, the parsers fill the form from it, and the suite's other programs read
// it by the same rules, so the frame is byte for byte fixed:
//
//   ",$v" + accession text, then the record's fields in its table order,
//   then ",$$"; after the end mark every ASCII space of the whole text is
//   U+3000 and every CR and every LF is "/".
//
// A tag is one letter (case matters), for some tags followed by one digit,
// which the readers take as the first unit of the value. Values hold no
// ",$": the builders normalise them first. Positions count UTF-16 units.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::u16string_view kTaggedFieldMark = u",$";
inline constexpr std::u16string_view kTaggedRecordEnd = u",$$";

// ",$v" + ACCESSION as it stands (it may be empty).
std::u16string StartTaggedRecord(std::u16string_view accession);

// Appends ",$" + TAG + VALUE.
void AppendTaggedField(std::u16string& text, std::u16string_view tag,
                       std::u16string_view value);

// The withdrawal field of both records: the withdrawal box's Tag 1 appends
// ",$U1", Tag 2 ",$U2", any other Tag nothing. Returns the mark written
// (1, 2, or 0 for none).
int AppendZyosekiField(std::u16string& text, int zyosekiTag);

// Appends ",$$", then turns every ASCII space into U+3000 and every CR and
// every LF into "/", over the whole text (the accession value included).
std::u16string FinishTaggedRecord(std::u16string text);

// The readers' scan. From the first ",$": the tag is the unit after ",$";
// the value runs from the unit after the tag up to the next ",$". A field is
// used only when another ",$" follows it, so the end mark closes the last
// field and ends the scan, and a text cut short loses its last field. Empty
// values are skipped. Anything before the first ",$" (a slot's "00," and
// number) is ignored. VISIT gets the tag unit and the value, digit included.
void ScanTaggedFields(std::u16string_view text,
                      const std::function<void(char16_t tag, std::u16string_view value)>& visit);

// The value of the first field whose tag and start of value are TAG ("T1",
// "b", "a3"), without those units; nullopt when no field has it. The
// returned view points into TEXT.
std::optional<std::u16string_view> FindTaggedValue(std::u16string_view text,
                                                   std::u16string_view tag);

}  // namespace kv
