#pragma once
// The book mark (Etosyo) taken from an author reading that carries it
// after a "/", for a registered record whose mark is empty. This is not
// the shelf-mark composer of the terminal option CBtosyoauto (that one is
// BuildTosyoKigou in store/tosyo_kigou.h): no rule index is read here.
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The text to put into Etosyo, or nothing when Etosyo stays as it is.
// The source is the author reading EwriterY, or the author name EwriterN
// when the reading is empty; when it holds a "/", the mark is the (at most
// two) units after the first "/" (empty when the "/" ends the text). A cut
// that would split a surrogate pair keeps one unit less.
// The form handler (SetTosyoKigouFromAuthor) reads the two fields and, for
// a value, sets the text of Etosyo; it is called when an opened record has
// an empty Etosyo.
std::optional<std::u16string> TosyoKigouFromAuthor(std::u16string_view authorReading,
                                                   std::u16string_view authorName);

}  // namespace kv
