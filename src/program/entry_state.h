#pragma once
// The entry fields' own values: whether the reading hook of a name field is
// installed. The subject button and the term list reach the lookup's
// authority search through program.lookupSteps.
namespace kv {

struct EntryState {
  // True from the Enter of a name field (with automatic readings on) until
  // its Exit: the input method's finished conversions are collected then.
  bool readingHookInstalled = false;
};

}  // namespace kv
