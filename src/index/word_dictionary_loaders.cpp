/*
 * Reads the three dictionaries at start-up through one shared routine, which fills a list box for
 * each and hands the same lines to the index state, the compound ones after splitting.
 */
#include "index/word_dictionary_loaders.h"

#include <string>
#include <vector>

#include "form/main_form.h"
#include "formats/word_dictionaries.h"
#include "platform/files.h"
#include "program/program.h"

namespace kv {
namespace {

// Clears LIST and fills it with the file's lines in file order.
int LoadDictionary(Program& program, std::u16string_view file, ListBox& list,
                   std::vector<std::u16string>& lines) {
  // Both targets are emptied before the read, so a missing or unreadable file leaves no words from
  // an earlier load.
  lines.clear();
  ItemList& items = list.Items();
  items.Clear();
  std::string bytes;
  const std::u16string path = program.drives.gyoumuDrive + std::u16string(file);
  Files& files = *program.services().files;
  if (files.Exists(path) && files.ReadWhole(path, bytes) == FileStatus::kOk) {
    lines = ParseDictionaryLines(bytes);
    items.Assign(lines);
  }
  return lines.empty() ? kDictionaryMissing : kDictionaryLoaded;
}

}  // namespace

int LoadKanaWordDictionary(Program& program) {
  return LoadDictionary(program, kKanaWordDictionaryFile, *program.form().LBchkana,
                        program.index.kanaWords);
}

int LoadCompoundWordDictionary(Program& program) {
  // The raw lines are needed only for the split; the result still counts them, so a file of
  // one-field lines gives kDictionaryLoaded with no entries.
  std::vector<std::u16string> lines;
  const int result =
      LoadDictionary(program, kCompoundWordDictionaryFile, *program.form().LBchhukugougo, lines);
  program.index.compoundWords = ParseCompoundWordLines(lines);
  return result;
}

int LoadDeleteWordDictionary(Program& program) {
  program.form().LBindex->Items().Clear();
  return LoadDictionary(program, kDeleteWordDictionaryFile, *program.form().LBdelkotoba,
                        program.index.deleteWords);
}

}  // namespace kv
