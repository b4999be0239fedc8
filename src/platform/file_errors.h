#pragma once
// The texts of the class library's file errors, as its exception display
// shows them when a file cannot be created or opened.
#include <string>
#include <string_view>

namespace kv {

inline std::u16string FileCreateErrorText(std::u16string_view path) {
  return u"ファイル \"" + std::u16string(path) + u"\" を作成できません。";
}

inline std::u16string FileOpenErrorText(std::u16string_view path) {
  return u"ファイル \"" + std::u16string(path) + u"\" を開けません。";
}

}  // namespace kv
