#pragma once
// Lines written back to a shared file: each text that a line of the file as
// read holds goes back with that line's bytes, so what this program did not
// change reaches the file exactly as another program wrote it.
#include <map>
#include <string>
#include <vector>

#include "platform/byte_lines.h"

namespace kv {

inline std::vector<ByteLine> KeepingBytes(const std::vector<ByteLine>& fileLines,
                                          const std::vector<std::u16string>& texts) {
  std::multimap<std::u16string, const std::string*> bytesOf;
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

}  // namespace kv
