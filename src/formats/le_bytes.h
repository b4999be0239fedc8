/*
 * Writes and reads integers at byte offsets, low byte first, by shifting unsigned values. The
 * buffer must already reach past the field, since indexing never enlarges it.
 */
#pragma once
// Little-endian fields of the store's binary records, whatever the host's
// byte order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::le {

inline void PutU8(std::string& b, size_t at, uint8_t v) { b[at] = static_cast<char>(v); }

inline void PutI16(std::string& b, size_t at, int16_t v) {
  // Unsigned, so a negative value shifts as plain bits: -2 is 0xFFFE, stored FE FF.
  auto u = static_cast<uint16_t>(v);
  b[at] = static_cast<char>(u & 0xFF);
  b[at + 1] = static_cast<char>(u >> 8);
}

inline void PutI32(std::string& b, size_t at, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Without this cast a byte above 7F could sign-extend and spoil the OR below.
inline uint8_t GetU8(std::string_view b, size_t at) { return static_cast<uint8_t>(b[at]); }

inline int16_t GetI16(std::string_view b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(GetU8(b, at) | (GetU8(b, at + 1) << 8)));
}

inline int32_t GetI32(std::string_view b, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(GetU8(b, at + i)) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace kv::le
