#pragma once
// Reads a golden text of tests/fixtures: UTF-8, one record a file, the
// final line end (if any) not part of the text.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace kvtest {

inline std::u16string GoldenText(const std::string& relativePath) {
  std::ifstream in(std::string(KV_TEST_FIXTURES) + "/" + relativePath, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
  EXPECT_FALSE(bytes.empty()) << relativePath;
  return kv::FromUtf8(bytes);
}

}  // namespace kvtest
