#pragma once
// Lines written back to a shared file: each text that a line of the file as
// read holds goes back with that line's bytes, so what this program did not
// change reaches the file exactly as another program wrote it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/byte_lines.h"

namespace kv {

inline std::vector<ByteLine> KeepingBytes(const std::vector<ByteLine>& fileLines,
                                          const std::vector<std::u16string>& texts) {
  std::unordered_multimap<std::u16string, const std::string*> bytesOf;
  bytesOf.reserve(fileLines.size());
  for (const ByteLine& l : fileLines) bytesOf.emplace(l.text, &l.bytes);
  std::vector<ByteLine> out;
  out.reserve(texts.size());
  for (const std::u16string& text : texts) {
    auto it = bytesOf.find(text);
    if (it == bytesOf.end()) {
      out.push_back(MakeByteLine(text));
    } else {
      out.push_back({text, *it->second});
      bytesOf.erase(it);
    }
  }
  return out;
}

// The same for TEXTS that differ from FILE_LINES in a few places only (the
// file as this program wrote it last, and its list since): one walk side by
// side, moving the kept lines out of FILE_LINES (which is used up), or
// KeepingBytes when the two drift apart.
inline std::vector<ByteLine> KeepingBytesInOrder(std::vector<ByteLine>&& fileLines,
                                                 const std::vector<std::u16string>& texts) {
  // A line is looked for among the next kLookAhead + 1 lines of the file.
  constexpr size_t kLookAhead = 8;
  // Equal texts, compared as bytes: this walk compares every line of a
  // queue of thousands on each write, and byte comparison is the cheapest.
  const auto same = [](const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
  };
  std::vector<size_t> from(texts.size(), SIZE_MAX);
  size_t j = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t end = std::min(fileLines.size(), j + kLookAhead + 1);
    size_t k = j;
    while (k < end && !same(fileLines[k].text, texts[i])) ++k;
    if (k < end) {
      from[i] = k;
      j = k + 1;
    } else if (texts[i].find(u'\uFFFD') != std::u16string::npos) {
      return KeepingBytes(fileLines, texts);
    }
  }
  std::vector<ByteLine> out;
  out.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    out.push_back(from[i] == SIZE_MAX ? MakeByteLine(texts[i]) : std::move(fileLines[from[i]]));
  }
  return out;
}

}  // namespace kv
