#include "store/save_transaction.h"

#include <exception>
#include <initializer_list>
#include <optional>
#include <vector>

#include "formats/block_file.h"
#include "formats/haita_lock.h"
#include "formats/record_slot.h"
#include "platform/text.h"
#include "program/program.h"
#include "store/entry_form_reset.h"
#include "store/kobetu_record.h"
#include "store/store_form.h"
#include "store/syosi_parser.h"
#include "store/syosi_record.h"

namespace kv {
namespace {

// The log lines of the save's own failures; docs/log_codes.md lists them.
// Event codes: a slot text stored cut, the holdings slot not written, a later
// step of the save that failed. One site per place.
constexpr std::u16string_view kEventCut = u"961";
constexpr std::u16string_view kEventKobetuNotWritten = u"962";
constexpr std::u16string_view kEventStepFailed = u"963";

struct StepSite {
  std::u16string_view site;
  std::u16string_view message;
};
constexpr StepSite kSyosiCutSite{u"961", u"書誌データ切り詰め"};
constexpr StepSite kKobetuCutSite{u"962", u"個別館データ切り詰め"};
constexpr StepSite kKobetuNotWrittenSite{u"963", u"個別館データ記録失敗"};
constexpr StepSite kHukuSite{u"964", u"複本データ記録失敗"};
constexpr StepSite kEbaseSite{u"965", u"登録数更新失敗"};
constexpr StepSite kIndexSite{u"966", u"索引語登録失敗"};
constexpr StepSite kZenbunSite{u"967", u"全文データ追加失敗"};
constexpr StepSite kSintyakuSite{u"968", u"新着登録失敗"};
constexpr StepSite kSaitourokuSite{u"969", u"再登録データ記録失敗"};

// What a step that raised counts as.
constexpr int kStepRaised = -1;

MessageBoxes& Boxes(Program& program) { return *program.services().messages; }

void LogStepFailure(Program& program, const StepSite& where, int accession, int result) {
  LogDetail(program, 6, where.site, kEventStepFailed, where.message,
            IntText(accession) + u"/" + IntText(result));
}

void LogCut(Program& program, const StepSite& where, int accession, const SlotCutInfo& cut) {
  LogDetail(program, 6, where.site, kEventCut, where.message,
            IntText(accession) + u"/" + IntText(static_cast<int64_t>(cut.givenUnits)) + u"/" +
            IntText(static_cast<int64_t>(cut.storedUnits)));
}

// A raised error of a contained step, shown once as the class library's
// error display would show it.
void ShowRaisedError(Program& program, std::u16string_view text) {
  if (program.store.fileError) {
    program.store.fileError(text);
  } else {
    Boxes(program).Show(MsgKind::kError, text);
  }
}

// Runs one step after the bibliographic slot: nothing it raises may end the
// save half-way (hourglass on, commands disabled, the caller never releasing
// the lock). Its result, or kStepRaised, goes to lastResult.
template <class Step>
int Contained(Program& program, Step&& step) {
  int result;
  try {
    result = step();
  } catch (const std::exception& e) {
    ShowRaisedError(program, FromUtf8(e.what()));
    result = kStepRaised;
  }
  program.log.lastResult = result;
  return result;
}

bool Empty(const Control* control) { return control == nullptr || control->Text().empty(); }

// The controls the save disables or hides before it writes, as they were:
// a save stopped by the bibliographic slot puts them back.
class SavedControlStates {
 public:
  void Remember(std::initializer_list<Control*> controls) {
    for (Control* control : controls) {
      states_.push_back({control, control->Enabled(), control->Visible()});
    }
  }
  void Restore() const {
    for (const State& s : states_) {
      s.control->SetEnabled(s.enabled);
      s.control->SetVisible(s.visible);
    }
  }

 private:
  struct State {
    Control* control;
    bool enabled;
    bool visible;
  };
  std::vector<State> states_;
};

// Before the records are built, the completion option fills each empty
// code combo with its first code (item 1, after "0:未設定"); selecting from
// code runs no handler.
void CompleteEmptyCodeCombos(TMainForm& form) {
  for (ComboBox* combo : {form.CBsiryou, form.CBhimoku, form.CBsyubetu}) {
    if (combo != nullptr && combo->Text().empty()) combo->SetItemIndex(1);
  }
}

bool HoldingsInputMissing(const TMainForm& form) {
  return Empty(form.CBhimoku) || Empty(form.CBsiryou) || Empty(form.CBsyubetu) ||
         Empty(form.Eszei) || Empty(form.Eukey);
}

// The holdings keys for the index words, in this order.
void CollectHoldingsKeys(TMainForm& form, const KobetuValues& k) {
  ItemList& hitKey = form.LBhitKey->Items();
  hitKey.Clear();
  form.LBhitKey2->Items().Clear();
  if (!k.kobetuBunruiText.empty()) hitKey.Add(k.kobetuBunruiText);
  if (!k.miseNameText.empty()) hitKey.Add(k.miseNameText);
  if (k.ukeireDate > 0) hitKey.Add(IntText(k.ukeireDate));
  if (!k.genboKeyText.empty()) hitKey.Add(k.genboKeyText);
  if (!k.tuikaKeyText.empty()) hitKey.Add(k.tuikaKeyText);
}

// The duplicate-copy files: the group files prepared for the item.
void SaveHukuFiles(Program& program, int accession, const SaveSteps& steps) {
  if (!steps.saveHukuFile) return;
  TMainForm& form = program.form();
  const bool baseReady = form.LBhukubase->Items().Count() > 0 &&
                         !form.Lhukubasefnm->Caption().empty();
  const bool copyReady = form.LBhukuhon->Items().Count() > 0 &&
                         !form.Lhukuhonfnm->Caption().empty() &&
                         !form.Lhukuhondata->Caption().empty();
  struct File {
    bool ready;
    ListBox* list;
    Label* path;
  };
  for (const File& file : {File{baseReady, form.LBhukubase, form.Lhukubasefnm},
                           File{copyReady, form.LBhukuhon, form.Lhukuhonfnm}}) {
    if (!file.ready) continue;
    const std::u16string path = file.path->Caption();
    const int result = Contained(program, [&] {
      return steps.saveHukuFile(program, file.list->Items().List(), path);
    });
    if (result < 0) LogStepFailure(program, kHukuSite, accession, result);
  }
}

// The holdings slot. One not written is reported: the status record will
// say "registered", and the acceptance data would be lost unnoticed.
SlotCutInfo WriteKobetuSlot(Program& program, int accession) {
  SlotCutInfo cut;
  const int result = Contained(program, [&] {
    const LockRefusalToldByCaller told(program.store);
    return WriteLsyosiRecord(program.store, accession,
                             program.storeState.kobetu.kobetuRecordText, &cut);
  });
  if (result != kRecordWritten) {
    Boxes(program).Info(kKobetuNotWrittenMessage);
    LogDetail(program, 9, kKobetuNotWrittenSite.site, kEventKobetuNotWritten,
              kKobetuNotWrittenSite.message, IntText(accession) + u"/" + IntText(result));
    return {};
  }
  if (cut.cut) LogCut(program, kKobetuCutSite, accession, cut);
  return cut;
}

// The web-holdings line; only the real-time mode logs a failure.
void RegisterWebsyozouLine(Program& program, int accession, const SaveSteps& steps) {
  const int websyozouMode = program.websyozou.websyozouMode;
  if (websyozouMode <= 0 || !steps.registerWebsyozou) return;
  const int r = Contained(
      program, [&] { return steps.registerWebsyozou(program, accession, websyozouMode); });
  if (websyozouMode == 1 && r < 0) {
    LogDetail(program, 9, u"157", u"805", u"Web所蔵登録失敗", IntText(accession) + u"/-1");
  }
}

// Steps 17 to 19: the index words, the full-text lines (ZENBUN, only when the
// status record was written) and the new-arrivals record.
void RunIndexAndRegisters(Program& program, int accession, const SaveSteps& steps,
                          std::u16string_view indexSourceText, const ZenbunLines* zenbun) {
  if (steps.indexWordPipeline) {
    const int r = Contained(
        program, [&] { return steps.indexWordPipeline(program, accession, indexSourceText); });
    if (r < 0) LogStepFailure(program, kIndexSite, accession, r);
  }
  if (zenbun != nullptr && steps.appendZenbunLines) {
    const int r = Contained(program, [&] { return steps.appendZenbunLines(program, *zenbun); });
    if (r < 0) LogStepFailure(program, kZenbunSite, accession, r);
  }
  if (program.tanmatu.sintyakuFlag == 1 && steps.appendSintyakuRecord) {
    const KobetuValues& k = program.storeState.kobetu;
    const SintyakuValues values{accession,  k.recordBunruiDigit,    k.betuCode,
                                k.siryouCode, program.syosi.pubYear, k.ukeireSchoolYear};
    const int r =
        Contained(program, [&] { return steps.appendSintyakuRecord(program, values); });
    if (r < 0) LogStepFailure(program, kSintyakuSite, accession, r);
  }
}

// The re-registration queue: an ordinary save queues the item when there is
// a reason to look at it again; a save of the item taken from the queue
// marks its line.
void UpdateSaitourokuQueue(Program& program, int accession, int code1, int missingFlag,
                           const SaveSteps& steps) {
  const SyosiState& syosi = program.syosi;
  const bool reason = code1 > 0 || syosi.kinkanMarkPos > 0 || syosi.syosiNasiMarkPos > 0 ||
                      syosi.ndlResearchMarkPos > 0 || syosi.opacResearchMarkPos > 0 ||
                      missingFlag != 0;
  const int saitourokuMode = steps.saitourokuMode ? steps.saitourokuMode(program) : 0;
  const bool taken = saitourokuMode >= 1 && program.form().BsaiOK->Tag() >= 0;
  if (taken) {
    if (!steps.markSaitourokuDone) return;
    const int marked =
        Contained(program, [&] { return steps.markSaitourokuDone(program, accession); });
    if (marked < 0) LogStepFailure(program, kSaitourokuSite, accession, marked);
    // The Tag named no line of this item, so this is an ordinary save.
    if (marked != kSaitourokuNotTaken) return;
  }
  if (!reason || !steps.appendSaitourokuLine) return;
  const int appended = Contained(program, [&] {
    return steps.appendSaitourokuLine(program, accession, code1, missingFlag);
  });
  if (appended < 0) LogStepFailure(program, kSaitourokuSite, accession, appended);
}

}  // namespace

ZenbunLines BuildZenbunLines(int accession, std::u16string_view syosiRecordText,
                             std::u16string_view kobetuRecordText) {
  const std::u16string a = AccessionText(accession);
  const std::u16string syosi(syosiRecordText);
  const std::u16string kobetu(kobetuRecordText);
  ZenbunLines lines;
  lines.zenbunBaseLine = a + u"///" + syosi + u",$$" + a;
  lines.zenbunKobetuLine = a + u"///" + syosi + u"///" + kobetu + u",$$" + a;
  lines.zenbunToukeiLine = a + u"///" + kobetu + u",$$" + a;
  return lines;
}

int SaveTourokuRecord(Program& program, int accession, int mode) {
  return SaveTourokuRecord(program, accession, mode, program.saveSteps);
}

int SaveTourokuRecord(Program& program, int accession, int mode, const SaveSteps& steps) {
  // A number outside the store's range would address a slot before block 0.
  if (!IsStoreAccession(accession)) return kSaveNothing;

  TMainForm& form = program.form();
  MessageBoxes& boxes = Boxes(program);
  KobetuValues& kobetu = program.storeState.kobetu;
  const EntryFormFlags resetFlags{program.record.recordModified, program.app.zyosekiMode};

  LogDetail(program, 0, u"001", u"063", u"書誌登録", IntText(accession) + u"/" + IntText(mode));

  if (form.CBkobetukanhokan->ItemIndex() == 1) CompleteEmptyCodeCombos(form);

  int missingFlag = 0;
  if (form.CBkobetuminyuu->ItemIndex() == 1 && HoldingsInputMissing(form)) {
    if (boxes.Show(MsgKind::kConfirm, kMissingKobetuQuestion, kMissingKobetuCaption) !=
        MsgAnswer::kYes) {
      return kSaveDeclined;
    }
    missingFlag = 1;
  }

  // Only a save that goes on touches a control: a declined one leaves the
  // re-search and real-time register buttons as they were.
  SavedControlStates saved;
  saved.Remember({form.Bndlsai, form.Bwebtouroku, form.N3, form.N4, form.N10, form.N30,
                  form.N5, form.Bjanenter, form.Bopaccan, form.Ejan});
  form.Bndlsai->Hide();
  form.Bwebtouroku->SetEnabled(false);

  SetRemarkMarkPositions(program.syosi, form.Etokki->Text());

  for (Control* control : std::initializer_list<Control*>{
           form.N3, form.N4, form.N10, form.N30, form.N5, form.Bjanenter, form.Bopaccan,
           form.Ejan}) {
    control->SetEnabled(false);
  }
  const CursorShape cursorBefore = program.application().Cursor();
  program.application().SetCursor(CursorShape::kHourglass);

  program.record.recordModified = 0;
  kobetu.himokuCode = 0;
  kobetu.ukeireDate = 0;
  kobetu.recordBunruiDigit = 10;
  kobetu.bunruiNumber = 0;
  std::optional<ZenbunLines> zenbun;  // none until the status record is written

  // The builder shows the text in Mbsyosi and its length in Lkihonsize.
  BuildSyosiRecord(form, program.syosi, program.lookup.fetchedSyosi, kobetu, program.bunrui,
                   boxes);
  // The index words take the text as built, also when its slot gets a cut copy.
  const std::u16string indexSourceText = program.syosi.syosiRecordText;

  // Fewer than 10 characters: not even an accession number (",$v,$$").
  if (form.Mbsyosi->Text().size() < 10) return kSaveNothing;

  BuildKobetuRecord(form, kobetu, program.bunrui);
  CollectHoldingsKeys(form, kobetu);

  // A save stopped before its first write keeps the typed record for
  // another try.
  auto keepTypedRecord = [&] {
    form.Lwebsyozou->SetTag(0);
    program.record.recordModified = 1;
    saved.Restore();
    program.application().SetCursor(cursorBefore);
  };

  // Until its base file exists a founded group's number is anyone's; the
  // item is stored under it only once this terminal holds it.
  if (steps.claimHukuGroup &&
      Contained(program, [&] { return steps.claimHukuGroup(program); }) == kHukuGroupTaken) {
    keepTypedRecord();
    return kSaveGroupTaken;
  }

  // Each slot and the status record have a box of their own for a failed
  // write, a refused lock among the causes; the lock warning is for the
  // steps that tell nothing.
  SlotCutInfo syosiCut;
  int syosiWritten;
  {
    const LockRefusalToldByCaller told(program.store);
    syosiWritten = WriteBsyosiRecord(program.store, program.storeState, accession,
                                     program.syosi.syosiRecordText, &syosiCut);
  }
  if (syosiWritten != kRecordWritten) {
    boxes.Info(kSyosiNotWrittenMessage);
    // The usual causes (a lock held a little too long, a network hiccup)
    // pass.
    keepTypedRecord();
    return kSaveSlotFailed;
  }
  if (syosiCut.cut) LogCut(program, kSyosiCutSite, accession, syosiCut);

  const SlotCutInfo kobetuCut = WriteKobetuSlot(program, accession);
  SaveHukuFiles(program, accession, steps);

  RegisterWebsyozouLine(program, accession, steps);

  const int statusResult = Contained(program, [&] {
    const LockRefusalToldByCaller told(program.store);
    return WriteTourokuStatusFromForm(program.store, program.storeState, form, accession,
                                      program.app.webDisplayLevel);
  });
  if (statusResult != kRecordWritten) {
    boxes.Info(kStatusNotWrittenMessage);
  } else {
    zenbun = BuildZenbunLines(accession, program.syosi.syosiRecordText,
                              kobetu.kobetuRecordText);
  }

  const int ebaseResult = Contained(program, [&] {
    return UpdateEbaseCountersOnForm(program.store, program.storeState, form, accession,
                                     program.record.existingRecordFlag != 0);
  });
  if (ebaseResult != kEbaseDone) LogStepFailure(program, kEbaseSite, accession, ebaseResult);

  RunIndexAndRegisters(program, accession, steps, indexSourceText,
                       zenbun ? &*zenbun : nullptr);

  const int code1 = (kobetu.recordBunruiDigit == 10 ? 1 : 0) +
                    (kobetu.himokuCode == 0 ? 10 : 0) + (kobetu.ukeireDate == 0 ? 100 : 0);
  UpdateSaitourokuQueue(program, accession, code1, missingFlag, steps);

  form.Lwebsyozou->SetTag(0);
  if (mode == kSaveResetForm) ResetEntryForm(form, kobetu, resetFlags, kResetAll);

  // Told once the save is over: the record is stored, only its tail is lost.
  if (syosiCut.cut) boxes.Info(kSyosiCutMessage);
  if (kobetuCut.cut) boxes.Info(kKobetuCutMessage);
  return kSaveDone;
}

}  // namespace kv
