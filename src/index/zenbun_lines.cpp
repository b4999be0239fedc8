/*
 * Carries the full-text file routines from the program state to the file layer.
 * FindLastZenbunBaseFile must run first, because AppendZenbunLines builds its three paths from the
 * zenbunFileNumber it stores.
 */
#include "index/zenbun_lines.h"

#include <string>

#include "formats/zenbun_files.h"
#include "index/index_words.h"
#include "program/program.h"
#include "program/save_steps.h"

namespace kv {

int FindLastZenbunBaseFile(Program& program) {
  // The call with two arguments is the overload on the file service and drive, not a recursion.
  program.index.zenbunFileNumber =
      FindLastZenbunBaseFile(*program.services().files, program.store.dataDrive);
  return 0;
}

int AppendZenbunLines(Program& program, const ZenbunLines& lines) {
  const std::u16string& drive = program.store.dataDrive;
  const int number = program.index.zenbunFileNumber;
  const std::u16string base = ZenbunFilePath(drive, kZenbunBaseStem, number);
  const std::u16string kobetu = ZenbunFilePath(drive, kZenbunKobetuStem, number);
  const std::u16string toukei = ZenbunFilePath(drive, kZenbunToukeiStem, number);
  const ZenbunFileLine files[] = {
      {base, lines.zenbunBaseLine},
      {kobetu, lines.zenbunKobetuLine},
      {toukei, lines.zenbunToukeiLine},
  };
  std::u16string errorText;
  const int result =
      AppendZenbunLines(*program.services().files, files, std::size(files), &errorText);
  // Any result but kZenbunAppended shows the text filled in by the append, and the caller still
  // gets the code.
  if (result != kZenbunAppended) ShowIndexFileError(program, errorText);
  return result;
}

}  // namespace kv
