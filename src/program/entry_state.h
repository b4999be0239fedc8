#pragma once
// The entry fields' own values: whether the reading hook of a name field is
// installed, and the lookup's authority search, which the subject button
// and the term list open.
#include <functional>
#include <string_view>

namespace kv {

class Program;

struct EntryState {
  // True from the Enter of a name field (with automatic readings on) until
  // its Exit: the input method's finished conversions are collected then.
  bool readingHookInstalled = false;
  // OpenAuthorityPage(term) of the lookups: the national library's
  // authority search for TERM in the browser. Empty: nothing is opened.
  std::function<void(Program& program, std::u16string_view term)> openAuthorityPage;
};

}  // namespace kv
