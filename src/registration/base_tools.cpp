/*
 * Handles the clicks around the base-record fields. The authority handlers take an address or a
 * term from the fetched record, the lists or the subject field; addresses all pass through
 * OpenTenkyoPage, which checks them before the launcher gets them, while terms go to the lookup
 * step. The remaining handlers edit the note memos, reset the form or rebuild the record text.
 */
#include "registration/base_tools.h"

#include <string>
#include <vector>

#include "controls/controls.h"
#include "formats/entry_text.h"
#include "platform/text.h"
#include "platform/url.h"
#include "program/program.h"
#include "store/entry_form_reset.h"
#include "store/syosi_record.h"

namespace kv {
namespace {

// The step is tested at each call, so one installed after the wiring is used; until then the
// search does nothing.
void OpenAuthoritySearch(Program& p, std::u16string_view term) {
  if (p.lookupSteps.openAuthorityPage) p.lookupSteps.openAuthorityPage(p, term);
}

// The address at the chosen name's position in CBkenmeiU.
std::u16string AddressOfChosenName(const TMainForm& f) {
  // The two lists are matched by position only. With no name chosen, or with index 3 and just 3
  // addresses, the result is empty and OpenTenkyoPage shows its message.
  const int index = f.CBkenmeiN->ItemIndex();
  if (index < 0 || index >= f.CBkenmeiU->Items().Count()) return {};
  return f.CBkenmeiU->Items().Get(index);
}

}  // namespace

void OpenTenkyoPage(Program& program, std::u16string_view url) {
  if (url.empty() || !IsAbsoluteHttpUrl(ToUtf8(url))) {
    Info(program, kTenkyoPageUnavailableMessage);
    return;
  }
  program.services().launcher->OpenUrl(url);
}

void BtenkyoWriterClick(Program& program, int k) {
  // K counts from 1 and the array from 0, so author 4 reads element 3; any other K is ignored
  // without a message.
  if (k < 1 || k > 4) return;
  OpenTenkyoPage(program, program.lookup.fetchedSyosi.writerTenkyoUrl[k - 1]);
}

void BtenkyoKClick(Program& program) {
  TMainForm& f = program.form();
  const std::vector<std::u16string> terms = SubjectHeadingTerms(f.EkenmeiN->Text());
  // Assigned before the empty test, so a heading without terms also clears the terms of the
  // previous one.
  f.CBtenkyokenmei->Items().Assign(terms);
  if (terms.empty()) return;
  OpenAuthoritySearch(program, terms.front());
  f.CBtenkyokenmei->Show();
}

void WireBaseTools(Program& program) {
  TMainForm& f = program.form();
  Program* p = &program;
  f.Btenkyo_w1->OnClick = [p] { BtenkyoWriterClick(*p, 1); };
  f.Btenkyo_w2->OnClick = [p] { BtenkyoWriterClick(*p, 2); };
  f.Btenkyo_w3->OnClick = [p] { BtenkyoWriterClick(*p, 3); };
  f.Btenkyo_w4->OnClick = [p] { BtenkyoWriterClick(*p, 4); };
  f.Btenkyo_k->OnClick = [p] { BtenkyoKClick(*p); };
  // Searches the term showing at the time of the click, which is how the terms after the first are
  // reached.
  f.CBtenkyokenmei->OnClick = [p] { OpenAuthoritySearch(*p, p->form().CBtenkyokenmei->Text()); };
  f.CBkenmeiN->OnClick = [p] { OpenTenkyoPage(*p, AddressOfChosenName(p->form())); };
  f.CBkenmeiU->OnClick = [p] { OpenTenkyoPage(*p, p->form().CBkenmeiU->Text()); };

  const std::pair<Label*, Memo*> notes[] = {{f.LdelTyuuki, f.Mtyuuki},
                                            {f.LdelNaiyou, f.Mnaiyou},
                                            {f.LdelSyuuroku, f.Msyuuroku},
                                            {f.LdelMokuzi, f.Mmokuzi},
                                            {f.LdelSankou, f.Msankou}};
  const std::pair<Label*, Memo*> halves[] = {{f.LhalfTyuuki, f.Mtyuuki},
                                             {f.LhalfNaiyou, f.Mnaiyou},
                                             {f.LhalfSyuuroku, f.Msyuuroku},
                                             {f.LhalfMokuzi, f.Mmokuzi},
                                             {f.LhalfSankou, f.Msankou}};
  for (const auto& [label, memo] : notes) {
    // The handler outlives the local arrays, so it keeps a copy of the memo pointer, not a
    // reference into them.
    Memo* m = memo;
    label->OnClick = [m] { m->SetText(u""); };
  }
  for (const auto& [label, memo] : halves) {
    Memo* m = memo;
    // Works on the memo's current text, so a second click shortens what the first one left.
    label->OnClick = [m] { m->SetText(HalveText(m->Text())); };
  }

  f.Bkihonclear->OnClick = [p] {
    ResetEntryForm(*p, kResetSyosi);
    p->form().EbookN->SetFocus();
  };
  f.Bkihonset->OnClick = [p] {
    BuildSyosiRecord(p->form(), p->syosi, p->lookup.fetchedSyosi, p->storeState.kobetu,
                     p->bunrui, *p->services().messages);
    // Read after the build, so Mbsyosi shows the record just composed from the form.
    p->form().Mbsyosi->SetText(p->syosi.syosiRecordText);
  };
}

}  // namespace kv
