#include "index/index_steps.h"

#include "form/main_form.h"
#include "index/index_words.h"
#include "index/word_dictionary_loaders.h"
#include "index/zenbun_lines.h"
#include "program/program.h"

namespace kv {

void InstallIndexSteps(Program& program) {
  SaveSteps& save = program.saveSteps;
  save.indexWordPipeline = [](Program& p, int accession, std::u16string_view text) {
    return IndexWordPipeline(p, accession, text);
  };
  save.appendZenbunLines = [](Program& p, const ZenbunLines& lines) {
    return AppendZenbunLines(p, lines);
  };

  StartupSteps& steps = program.steps;
  steps.findLastZenbunBaseFile = [](Program& p) { return FindLastZenbunBaseFile(p); };
  steps.loadKanaWordDictionary = [](Program& p) { return LoadKanaWordDictionary(p); };
  steps.loadCompoundWordDictionary = [](Program& p) { return LoadCompoundWordDictionary(p); };
  steps.loadDeleteWordDictionary = [](Program& p) { return LoadDeleteWordDictionary(p); };
  steps.writeTienIndexKeys = [](Program& p) { return WriteTienIndexKeys(p); };

  // Wired before the terminal's options are loaded, so that the loader's
  // check of the box runs it as a user's click would.
  Program* p = &program;
  program.form().CBtienindex->OnClick = [p] { CBtienindexClick(*p); };
}

}  // namespace kv
