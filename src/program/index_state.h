#pragma once
// The module state of the search index and full text.
#include <string>
#include <vector>

#include "formats/word_dictionaries.h"

namespace kv {

struct IndexState {
  // The classification of the last record indexed: the raw value, and its
  // label form (kept from an earlier record when the last one had none).
  std::u16string indexBunruiText;
  std::u16string indexBunruiLabelText;

  // The number of the current set of full-text files, found once at
  // start-up; 0 to 999.
  int zenbunFileNumber = 0;

  // The word dictionaries as loaded at start-up, in file order. Their list
  // boxes (LBchkana, LBchhukugougo, LBdelkotoba) hold the same lines; the
  // compound lines are kept split here, so a save does not split them again.
  std::vector<std::u16string> kanaWords;
  std::vector<CompoundWordEntry> compoundWords;
  std::vector<std::u16string> deleteWords;
};

}  // namespace kv
