#pragma once
// The start-up's loaders of the three word dictionaries (word_dictionaries.h)
// into their list boxes and the index state. No message is shown. A missing
// dictionary leaves its step of every save without effect for the whole
// run.

namespace kv {

class Program;

// Results of each loader.
inline constexpr int kDictionaryLoaded = 0;    // the file gave at least one line
inline constexpr int kDictionaryMissing = -1;  // an empty file counts as missing

int LoadKanaWordDictionary(Program& program);      // kanamazirigo_zisyo.csv, LBchkana
int LoadCompoundWordDictionary(Program& program);  // hukugougo_zisyo.csv, LBchhukugougo
// delkotoba_zisyo.csv into LBdelkotoba; clears LBindex as well.
int LoadDeleteWordDictionary(Program& program);

}  // namespace kv
