/*
 * Hands the program's current state to the two record parsers, which fill the form.
 */
#include "store/record_memos.h"

#include "platform/settings.h"
#include "program/program.h"
#include "store/kobetu_parser.h"
#include "store/syosi_parser.h"

namespace kv {

void LoadSyosiMemoToForm(Program& program) {
  LoadSyosiRecordToForm(program.form(), program.syosi, program.lookup.fetchedSyosi,
                        program.services().settings->creatorPages);
}

void LoadKobetuMemoToForm(Program& program) {
  AppState& a = program.app;
  // webDisplayLevel and zyosekiMode must already be those of the open item when this runs.
  LoadKobetuRecordToForm(program.form(), program.storeState.kobetu, a.webDisplayLevel,
                         a.zyosekiMode, program.priceRates);
}

}  // namespace kv
