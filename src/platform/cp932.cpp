#include "platform/cp932.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kv {

namespace {

constexpr char16_t kNoChar = 0xFFFF;     // U+FFFF is no character of the code page
constexpr uint16_t kNoCode = 0xFFFF;     // nor is 0xFFFF a code of it
constexpr char16_t kReplacement = 0xFFFD;

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// The whole code page as two tables, read once from glibc's converter: the
// conversions are then plain look-ups, safe from any thread, and the few
// places where our rules differ from glibc's stand in one spot.
struct Cp932Tables {
  bool loaded = false;
  std::array<char16_t, 256> single{};
  // Index (lead - 0x80) * 256 + trail.
  std::array<char16_t, 128 * 256> pair{};
  // The code of each BMP character: a single byte as 0x00bb, a pair as
  // 0xLLTT (a lead byte is never 0).
  std::array<uint16_t, 65536> code{};

  char16_t Pair(uint8_t lead, uint8_t trail) const {
    return pair[static_cast<size_t>(lead - 0x80) * 256 + trail];
  }
};

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts IN whole; the output bytes, or nothing when any of it failed.
  bool Convert(const char* in, size_t inSize, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inSize;
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      return false;
    }
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      return false;
    }
    out.assign(buffer, outPtr);
    return inLeft == 0;
  }

 private:
  iconv_t cd_;
};

// One character decoded by glibc, or kNoChar.
char16_t DecodeOne(Iconv& decoder, const uint8_t* bytes, size_t size) {
  std::string out;
  if (!decoder.Convert(reinterpret_cast<const char*>(bytes), size, out)) return kNoChar;
  if (out.size() != 4) return kNoChar;
  uint32_t c;
  std::memcpy(&c, out.data(), 4);
  // Code page 932 holds only BMP characters; the noncharacters never occur.
  if (c > 0xFFFD || (c >= 0xD800 && c <= 0xDFFF)) return kNoChar;
  return static_cast<char16_t>(c);
}

void LoadTables(Cp932Tables& t) {
  t.single.fill(kNoChar);
  t.pair.fill(kNoChar);
  t.code.fill(kNoCode);
  for (uint16_t b = 0; b < 0x80; ++b) {
    t.single[b] = static_cast<char16_t>(b);
    t.code[b] = b;
  }
  // Not "SHIFT_JIS": only glibc's CP932 has the NEC and IBM rows and maps
  // 0x815F, 0x8160, 0x8161 and 0x817C to the full-width forms Windows uses.
  Iconv decoder("UTF-32LE", "CP932");
  Iconv encoder("CP932", "UTF-32LE");
  if (!decoder.Ok() || !encoder.Ok()) return;

  for (uint16_t b = 0x80; b <= 0xFF; ++b) {
    if (IsLeadByte(static_cast<uint8_t>(b))) continue;
    const uint8_t byte = static_cast<uint8_t>(b);
    t.single[b] = DecodeOne(decoder, &byte, 1);
  }
  // Windows also reads these five single bytes, which glibc refuses, and
  // writes the characters back to them; keep them so a file's bytes survive
  // a read and rewrite.
  const std::pair<uint8_t, char16_t> windowsSingles[] = {
      {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
  for (const auto& [byte, c] : windowsSingles) {
    if (t.single[byte] == kNoChar) t.single[byte] = c;
  }
  for (uint16_t lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<uint8_t>(lead))) continue;
    for (uint16_t trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(static_cast<uint8_t>(trail))) continue;
      const uint8_t bytes[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      t.pair[static_cast<size_t>(lead - 0x80) * 256 + trail] = DecodeOne(decoder, bytes, 2);
    }
  }

  // Encoding: only the characters that some code reads as are written, so
  // glibc's one-way look-alikes (U+00A5 to 0x5C, U+301C to 0x8160, U+2212 to
  // 0x817C, …) are never taken and those characters become "?", as Windows
  // writes its default character for them. For a character held twice glibc
  // chooses the code Windows writes (the NEC row 13 code before the IBM one,
  // the IBM row before the NEC-selected copy at 0xED40-0xEEFC); a code is
  // kept only when it reads back as the same character.
  for (uint16_t b = 0x80; b <= 0xFF; ++b) {
    const char16_t c = t.single[b];
    if (c != kNoChar && t.code[c] == kNoCode) t.code[c] = b;
  }
  for (size_t index = 0; index < t.pair.size(); ++index) {
    const char16_t c = t.pair[index];
    if (c == kNoChar || t.code[c] != kNoCode) continue;
    const uint32_t c32 = c;
    char in[4];
    std::memcpy(in, &c32, 4);
    std::string out;
    if (!encoder.Convert(in, 4, out)) continue;
    uint16_t code = kNoCode;
    char16_t back = kNoChar;
    if (out.size() == 1) {
      code = static_cast<uint8_t>(out[0]);
      back = t.single[code];
    } else if (out.size() == 2) {
      const auto lead = static_cast<uint8_t>(out[0]);
      const auto trail = static_cast<uint8_t>(out[1]);
      if (IsLeadByte(lead) && IsTrailByte(trail)) {
        code = static_cast<uint16_t>(lead << 8 | trail);
        back = t.Pair(lead, trail);
      }
    }
    if (back == c) t.code[c] = code;
  }
  t.loaded = true;
}

const Cp932Tables& Tables() {
  static const std::unique_ptr<Cp932Tables> tables = [] {
    auto t = std::make_unique<Cp932Tables>();
    LoadTables(*t);
    return t;
  }();
  return *tables;
}

}  // namespace

std::string EncodeCp932(std::u16string_view text) {
  const Cp932Tables& t = Tables();
  std::string bytes;
  bytes.reserve(text.size() * 2);
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate pair is one character beyond the code page: one "?".
      if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      bytes.push_back('?');
      continue;
    }
    const uint16_t code = t.code[c];
    if (code == kNoCode) {
      bytes.push_back('?');
    } else if (code <= 0xFF) {
      bytes.push_back(static_cast<char>(code));
    } else {
      bytes.push_back(static_cast<char>(code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return bytes;
}

std::u16string DecodeCp932(std::string_view bytes) {
  const Cp932Tables& t = Tables();
  std::u16string text;
  text.reserve(bytes.size());
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      text.push_back(b);
      ++i;
    } else if (IsLeadByte(b)) {
      const char16_t c = i + 1 < n ? t.Pair(b, s[i + 1]) : kNoChar;
      if (c != kNoChar) {
        text.push_back(c);
        i += 2;
      } else {
        text.push_back(kReplacement);
        ++i;
      }
    } else {
      const char16_t c = t.single[b];
      text.push_back(c != kNoChar ? c : kReplacement);
      ++i;
    }
  }
  return text;
}

bool Cp932Available() { return Tables().loaded; }

}  // namespace kv
