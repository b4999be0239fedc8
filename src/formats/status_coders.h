#pragma once
// The two small coders of bytes 31 and 32 of the status record.
#include <string_view>

namespace kv {

// The classification prefix kind of the individual-library classification
// text: first character "E" 1, "K" 2, "C" 3, "P" 4 (upper case only); else 0.
int BunruiPrefixKind(std::u16string_view text);

// The size class of the size text: empty 0; holding "×", "x" or "*" 4;
// holding "なし" 5; otherwise by its leading integer: 26 or more 3,
// 18 to 25 0, 16 or 17 2, 14 or 15 1, below 14 5.
int SizeClassOf(std::u16string_view text);

}  // namespace kv
