#pragma once
// Wires the search index and the full text into the program's step tables:
// the save's index-word pipeline and full-text lines, the start-up's
// full-text number and word dictionaries, the close's delayed index keys,
// and the click handler of CBtienindex.

namespace kv {

class Program;

void InstallIndexSteps(Program& program);

}  // namespace kv
