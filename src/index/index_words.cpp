#include "index/index_words.h"

#include <string>
#include <utility>
#include <vector>

#include "form/main_form.h"
#include "formats/index_buckets.h"
#include "formats/index_keys.h"
#include "formats/index_segments.h"
#include "formats/operation_log.h"
#include "formats/word_dictionaries.h"
#include "platform/text.h"
#include "platform/worklist.h"
#include "program/busy_work.h"
#include "program/program.h"

namespace kv {
namespace {

// The one line of a delayed pass whose buckets could not all be written;
// docs/log_codes.md lists it.
constexpr std::u16string_view kTienSite = u"970";
constexpr std::u16string_view kTienEvent = u"963";
constexpr std::u16string_view kTienMessage = u"索引語遅延書き込み失敗";

// The keys of one pass, each written on its own: a bucket that fails is
// passed over and the pass goes on; the first failure is reported once.
class IndexPass {
 public:
  explicit IndexPass(Program& program) : program_(program) {}

  void Add(std::u16string_view accessionText, std::u16string_view key) {
    IndexWriteError error;
    const int result = AddIndexKey(program_.store, accessionText, key, &error);
    // A refused lock loses the key without a word.
    if (result == kIndexKeyWritten || result == kIndexLockRefused) return;
    if (failures_++ == 0) first_ = std::move(error);
  }

  int Failures() const { return failures_; }
  int FirstResult() const { return failures_ > 0 ? first_.result : kIndexKeyWritten; }

  void ReportOnce() {
    if (failures_ > 0) ShowIndexFileError(program_, first_.text);
  }

 private:
  Program& program_;
  int failures_ = 0;
  IndexWriteError first_;
};

// A key goes to a bucket only with three units or more, cut to 50.
void AddKeyToPass(IndexPass& pass, std::u16string_view accessionText, std::u16string_view key) {
  if (key.size() > 2) pass.Add(accessionText, CutUnits(key, kIndexKeyMaxUnits));
}

}  // namespace

int IndexWordPipeline(Program& program, int accession, std::u16string_view recordText) {
  TMainForm& form = program.form();
  ItemList& hitKeyItems = form.LBhitKey->Items();
  ItemList& hitKey2Items = form.LBhitKey2->Items();
  ItemList& kariItems = form.LBkari->Items();
  ItemList& kari2Items = form.LBkari2->Items();
  WorkList& hitKey = hitKeyItems.Raw();

  IndexKeyOutputs out;
  const std::u16string remainder = BuildIndexKeys(recordText, hitKey, program.bunrui, out);
  IndexState& state = program.index;
  state.indexBunruiText = std::move(out.indexBunruiText);
  if (out.indexBunruiLabelText) state.indexBunruiLabelText = std::move(*out.indexBunruiLabelText);
  FetchedSyosi& fetched = program.lookup.fetchedSyosi;
  fetched.bunrui = std::move(out.fetchedBunrui);
  if (out.fetchedTitle) fetched.title = std::move(*out.fetchedTitle);
  kariItems.Clear();
  hitKeyItems.Changed();
  // Nothing by rule and nothing left: no key is written or queued, and
  // LBindex keeps the words of the record before.
  if (remainder.empty()) return kIndexKeyWritten;

  AddCompoundWordKeys(remainder, state.compoundWords, hitKey);
  AddKanaWordKeys(remainder, state.kanaWords, hitKey);
  std::vector<std::u16string> lowered;
  lowered.reserve(static_cast<size_t>(hitKey.Count()));
  for (const std::u16string& key : hitKey.Items()) lowered.push_back(LowerSimple(key));
  hitKey.Assign(std::move(lowered));
  hitKeyItems.Changed();

  SegmentText segment = PrepareSegmentText(remainder);
  InsertClassBoundaries(segment);
  WorkList& hitKey2 = hitKey2Items.Raw();
  CollectSegmentWords(segment, hitKey2);
  FilterSegmentWords(hitKey2, kariItems.Raw());
  FinalizeIndexWords(hitKey2, kari2Items.Raw(), hitKey, state.deleteWords);
  hitKey2Items.Changed();
  kariItems.Changed();
  kari2Items.Changed();

  ItemList& indexItems = form.LBindex->Items();
  indexItems.Raw().Assign(hitKey2.Items());
  indexItems.Changed();

  if (program.tanmatu.tienIndexFlag == 1) {
    QueueTienIndexKeys(program, accession);
    return kIndexKeyWritten;
  }
  return WriteIndexKeys(program, accession);
}

int WriteIndexKeys(Program& program, int accession) {
  const std::u16string accessionText = IndexAccessionText(accession);
  IndexPass pass(program);
  for (const std::u16string& key : program.form().LBindex->Items().Items()) {
    if (!key.empty()) AddKeyToPass(pass, accessionText, key);
  }
  pass.ReportOnce();
  return pass.FirstResult();
}

void QueueTienIndexKeys(Program& program, int accession) {
  TMainForm& form = program.form();
  const std::u16string accessionText = IndexAccessionText(accession);
  ItemList& queue = form.LBtienIndex->Items();
  for (const std::u16string& key : form.LBindex->Items().Items()) {
    queue.Add(TienIndexQueueLine(accessionText, key));
  }
}

int WriteTienIndexKeys(Program& program) {
  Application& app = program.application();
  app.SetCursor(CursorShape::kHourglass);
  IndexPass pass(program);
  // A day's queue takes its time: the buckets are written off the window's
  // thread, from a copy of the queue, and the pass reports on it afterwards.
  const std::vector<std::u16string> queue = program.form().LBtienIndex->Items().Items();
  RunBusyWork(program, [&pass, &queue] {
    for (const std::u16string& line : queue) {
      if (line.empty()) continue;
      if (const auto entry = SplitTienIndexQueueLine(line)) {
        AddKeyToPass(pass, entry->accessionText, entry->key);
      }
    }
  });
  app.SetCursor(CursorShape::kNormal);
  pass.ReportOnce();
  if (pass.Failures() > 0) {
    program.log.logDetail = IntText(pass.Failures()) + u"/" + IntText(pass.FirstResult());
    const std::u16string detail = program.log.logDetail;
    WriteLogLine(program.services(), program.log, 6, kTienSite, kTienEvent, kTienMessage,
                 detail);
  }
  return pass.FirstResult();
}

void ShowIndexFileError(Program& program, std::u16string_view text) {
  if (program.store.fileError) {
    program.store.fileError(text);
  } else {
    program.services().messages->Show(MsgKind::kError, text);
  }
}

void CBtienindexClick(Program& program) {
  TMainForm& form = program.form();
  const bool checked = form.CBtienindex->Checked();
  form.SGtanmatu->SetCell(1, 12, checked ? u"1" : u"0");
  form.SGtanmatu->SetCell(0, 12, u"12");
  program.tanmatu.tienIndexFlag = checked ? 1 : 0;
  program.tanmatu.tanmatuSettingsModified = 1;
}

}  // namespace kv
