#pragma once
// The system ANSI code page of the suite's files: code page 932 as Windows
// maps it (NEC and IBM extension rows, 0x815F/0x8160/0x8161/0x817C and the
// wave dash as Windows maps them), through glibc's iconv "CP932".
#include <string>
#include <string_view>

namespace kv {

// A character that code page 932 cannot hold becomes "?", one per code point
// (a surrogate pair or a lone surrogate is one), so a write never fails on
// it. Only exact mappings are used, never a look-alike: U+00A5 and U+301C,
// for example, become "?".
std::string EncodeCp932(std::u16string_view text);

// Bytes that do not decode read as U+FFFD, one per bad byte: a lead byte
// whose pair does not decode is replaced alone and the byte after it is read
// again, so a bad byte never swallows the comma or line end after it. Never
// throws.
std::u16string DecodeCp932(std::string_view bytes);

// False when glibc's CP932 converter could not be loaded (its gconv module
// is missing): every non-ASCII character then encodes as "?" and decodes as
// U+FFFD, so a caller must not rewrite a file.
bool Cp932Available();

}  // namespace kv
