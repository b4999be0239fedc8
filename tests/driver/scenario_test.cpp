// The scenario language: every tests/scenarios/*.scn runs as its own test
// case (the folder is listed when the test program starts, so a new
// scenario needs no compiling), and failures are reported with the file,
// the line and what was found.
#include "testing/scenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "environment/drive_list_loader.h"
#include "formats/haita_lock.h"
#include "platform/text.h"
#include "store/record_lock.h"

namespace kv {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Accepts an argument only if writing the number back gives the same text, so "12x" and "007" are
// refused although they begin with digits. The -1 fallback cannot pass for a real value, as its
// text matches only "-1". On a missing or empty argument out is untouched; on other refusals it
// may have been overwritten.
bool ReadInt(const std::vector<std::u16string>& args, size_t i, int& out) {
  if (i >= args.size() || args[i].empty()) return false;
  out = LeadingIntInRange(args[i], -999999999, 999999999, -1);
  return IntText(out) == args[i];
}

// The program's routines that scenarios may call while no user action
// reaches them yet.
std::map<std::string, ScenarioRoutine> Routines() {
  // The key is the word a scenario writes after "call". A routine reports in two ways: the
  // ActionResult says whether the call could be made, and result carries the routine's own value
  // for "expect result".
  std::map<std::string, ScenarioRoutine> r;
  // call LoadDriveList
  r["LoadDriveList"] = [](Program& p, const std::vector<std::u16string>&, int& result) {
    result = LoadDriveList(p.services(), p.drives);
    return ActionResult::Ok();
  };
  // call TakeTourokuNumberLock ACCESSION LOCK_LEVEL TERMINAL
  r["TakeTourokuNumberLock"] = [](Program& p, const std::vector<std::u16string>& args,
                                  int& result) {
    int accession = 0, level = 0, terminal = 0;
    // All arguments are read before the store is touched, so a badly written call changes nothing
    // and fails with the usage text.
    if (args.size() != 3 || !ReadInt(args, 0, accession) || !ReadInt(args, 1, level) ||
        !ReadInt(args, 2, terminal)) {
      return ActionResult::Fail("TakeTourokuNumberLock ACCESSION LOCK_LEVEL TERMINAL");
    }
    // The lock routine receives only the store and the accession number, so level and terminal
    // must be set first. "call TakeTourokuNumberLock 5 3 12" means accession 5, level 3, terminal
    // 12. Both settings stay in the store after the call.
    p.store.lockLevel = level;
    p.store.terminalNumber = terminal;
    result = TakeTourokuNumberLock(p.store, accession);
    return ActionResult::Ok();
  };
  return r;
}

ScenarioOptions Options() {
  ScenarioOptions o;
  o.fixturesRoot = KV_TEST_FIXTURES;
  o.routines = Routines();
  return o;
}

// The same without the program's start-up, for the language's own tests.
ScenarioOptions BareOptions() {
  ScenarioOptions o = Options();
  o.driver.hooks = {};
  return o;
}

std::vector<std::string> ScenarioFiles() {
  std::vector<std::string> files;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception while the test program is still setting up its cases.
  std::error_code ec;
  for (const auto& e :
       std::filesystem::directory_iterator(KV_SOURCE_DIR "/tests/scenarios", ec)) {
    if (e.path().extension() == ".scn") files.push_back(e.path().string());
  }
  // Directory order is unspecified; sorting keeps the order of the test cases the same from run to
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

// GoogleTest limits the characters in a case name, so "a-b.scn" becomes "a_b". Names must also be
// unique: adding "a_b.scn" beside it would give the same name twice, which GoogleTest rejects at
// start-up.
std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name) {
    // The cast matters for non-ASCII file names, because std::isalnum is undefined for negative
    // char values.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class ScenarioFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioFile, Passes) {
  ScenarioResult result = RunScenarioFile(GetParam(), Options());
  EXPECT_TRUE(result.ok()) << result.Report();
  // A file of nothing but comments has no failures either, so at least one command must have run.
  EXPECT_GT(result.commandsRun, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioFile, ::testing::ValuesIn(ScenarioFiles()), CaseName);
// GoogleTest would otherwise report an empty parameter list as a failure of its own. The plain
// test below covers that case and also catches a wrong folder.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScenarioFile);

TEST(ScenarioFiles, TheFolderHoldsScenarios) { EXPECT_GE(ScenarioFiles().size(), 3u); }

// A scenario with deliberate faults: each is reported with its line.
TEST(ScenarioFailures, AreReportedWithFileLineAndWhatWasFound) {
  const char* text =
      "# deliberate failures\n"
      "start 19\n"
      "type Eznum \"12\"\n"
      "expect text Eznum \"13\"\n"                // 4: wrong text, the run goes on
      "expect enabled Psyosi yes\n"               // 5
      "expect refused type Eznum \"3\"\n"         // 6: it is not refused
      "expect box info \"nothing\"\n"             // 7: no box came
      "type EbookN \"x\"\n"                       // 8: refused action: stops here
      "expect text Eznum \"never checked\"\n";
  ScenarioResult r = RunScenarioText(text, "faults.scn", BareOptions());
  ASSERT_EQ(r.failures.size(), 5u) << r.Report();
  EXPECT_EQ(r.commandsRun, 7);
  const std::string report = r.Report();
  EXPECT_THAT(report, HasSubstr("faults.scn:4: text of Eznum: expected \"13\", found \"12\""));
  EXPECT_THAT(report, HasSubstr("    | expect text Eznum \"13\""));
  EXPECT_THAT(report, HasSubstr("faults.scn:5: enabled of Psyosi: expected yes, found no"));
  EXPECT_THAT(report, HasSubstr("faults.scn:6: the action was done, not refused"));
  EXPECT_THAT(report, HasSubstr("faults.scn:7: no further message box was shown (0 in all)"));
  EXPECT_THAT(report, HasSubstr("faults.scn:8: EbookN cannot take the focus: it lies in "
                                "Psyosi, which is disabled"));
  EXPECT_THAT(report, Not(HasSubstr("never checked")));
}

TEST(ScenarioFailures, BadLinesStopTheScenarioBeforeItRuns) {
  // The whole text is checked before anything runs, so all five bad lines are reported at once and
  // even the valid "start 19" is not carried out.
  const char* text =
      "start 19\n"
      "tpye Eznum \"1\"\n"
      "expect visible Psyosi maybe\n"
      "type Eznum \"open\n"
      "put file \"a.txt\"\"b\"\n"
      "\xFF\n";
  ScenarioResult r = RunScenarioText(text, "bad.scn", BareOptions());
  EXPECT_EQ(r.commandsRun, 0);
  ASSERT_EQ(r.failures.size(), 5u) << r.Report();
  EXPECT_EQ(r.failures[0].line, 2);
  EXPECT_EQ(r.failures[0].message, "unknown command tpye");
  EXPECT_EQ(r.failures[1].line, 3);
  EXPECT_THAT(r.failures[1].message, HasSubstr("expect visible NAME yes|no"));
  EXPECT_EQ(r.failures[2].message, "a quoted string is not closed");
  EXPECT_EQ(r.failures[3].message, "a quoted string must be followed by a blank");
  EXPECT_EQ(r.failures[4].message, "the line is not valid UTF-8");
  // Checking alone returns the list of faults without running anything. CR LF line ends, blank
  // lines and a comment after a command are all accepted.
  EXPECT_TRUE(CheckScenarioText("start 19 # a comment\r\n\n  # only a comment\n", "x").empty());
}

TEST(ScenarioFailures, UnexpectedBoxesAndUnusedAnswersFailAtTheEnd) {
  const char* prelude =
      "put file \"C:\\KURAVELGYO\\HAITA41\\ZN5_H.txt\" \"7\"\n"
      "start 19\n";
  // The question comes with no answer queued: answered no, and reported.
  ScenarioResult r = RunScenarioText(std::string(prelude) + "call TakeTourokuNumberLock 5 3 12\n"
                                                            "expect result 0\n",
                                     "unanswered.scn", BareOptions());
  ASSERT_EQ(r.failures.size(), 1u) << r.Report();
  EXPECT_EQ(r.failures[0].line, 0);
  EXPECT_THAT(r.Report(), HasSubstr("unanswered.scn: at the end: a message box came with "
                                    "no fitting answer queued: confirm \"作業を継続しますか?\""));

  // The same question comes again, but now the scenario has said that unanswered boxes are
  // acceptable.
  r = RunScenarioText(std::string(prelude) + "allow unexpected boxes\n"
                                             "call TakeTourokuNumberLock 5 3 12\n",
                      "allowed.scn", BareOptions());
  EXPECT_TRUE(r.ok()) << r.Report();

  r = RunScenarioText("answer yes\nanswer no\nstart 19\n", "unused.scn", BareOptions());
  // Leftover answers make one failure together, with their number in the message.
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].message, "2 queued answers were never used");
}

TEST(ScenarioLanguage, StringsFilesAndTheEndOfTheRun) {
  const char* text =
      "put file \"C:\\KV41TMP\\a.txt\" \"say \\\"hi\\\"\\nback\\\\slash\"\n"
      "expect file bytes C:\\KV41TMP\\a.txt \"73 61 79 20 22 68 69 22 0D 0A"
      " 62 61 63 6B 5C 73 6C 61 73 68 0D 0A\"\n"
      "expect file text \"C:\\KV41TMP\\a.txt\" \"say \\\"hi\\\"\\nback\\\\slash\\n\"\n"
      "expect file line \"C:\\KV41TMP\\a.txt\" 2 \"back\\\\slash\"\n"
      "expect file contains \"C:\\KV41TMP\\a.txt\" \"hi\"\n"
      "expect file missing \"C:\\KV41TMP\\b.txt\"\n"
      "start 19\n"
      "clock 2026-05-01 08:30:00\n"
      "advance 1500\n"
      "expect clock 2026-05-01 08:30:01.500\n"
      "type Eznum 42\n"
      "expect text Eznum 42\n"
      "expect focus Eznum\n"
      "close\n"
      "expect ended closed\n"
      "expect refused click Bznumenter\n";
  ScenarioResult r = RunScenarioText(text, "language.scn", BareOptions());
  // The last line fails: nothing can be refused once the run has ended.
  ASSERT_EQ(r.failures.size(), 1u) << r.Report();
  // "expect refused" is met only by a refusal from a running program. After "close", the click
  // fails as an ordinary action would.
  EXPECT_EQ(r.failures[0].line, 16);
  EXPECT_THAT(r.failures[0].message, HasSubstr("not running"));
}

TEST(ScenarioLanguage, AnOverlayLaunchEndsTheRunAndLaterActionsFail) {
  ScenarioOptions o = BareOptions();
  // The routine is added to this test's copy of the options only. The first word after the name is
  // the program and the others are its arguments; at(0) throws if there is none.
  o.routines["Launch"] = [](Program& p, const std::vector<std::u16string>& args, int& result) {
    result = p.services().launcher->Overlay(args.at(0), {args.begin() + 1, args.end()});
    return ActionResult::Ok();
  };
  const char* text =
      "start 19\n"
      "call Launch kv41order.exe 37 zt\n"
      "expect ended overlay\n"
      "expect launch overlay kv41order.exe 37 zt\n"
      "expect no-more-launches\n"
      "click Bznumenter\n"
      "expect running\n";
  ScenarioResult r = RunScenarioText(text, "overlay.scn", o);
  ASSERT_EQ(r.failures.size(), 1u) << r.Report();
  EXPECT_EQ(r.failures[0].line, 6);
  EXPECT_THAT(r.failures[0].message, HasSubstr("overlay launch of \"kv41order.exe\""));
  EXPECT_EQ(r.commandsRun, 6);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The verbs of launches that fail, folders, registered records and a second
// instance report what they found when an expectation does not hold.
TEST(ScenarioLanguage, NewVerbsReportWhatTheyFound) {
  const char* text =
      "put record D: 3 \",$v000003,$T1夏の庭,$$\" \",$v000003,$G原簿7,$$\"\n"
      "expect folder exists \"D:\\KURAVELDAT\\ZBDATA41\"\n"
      "expect folder missing \"D:\\KURAVELDAT\\ZBDATA41\"\n"   // 3
      "expect folder exists \"D:\\elsewhere\"\n"                  // 4
      "expect exit code 0\n"                                    // 5: not started
      "second instance\n"
      "start 19\n"
      "expect ended second-instance\n"
      "expect exit code -1\n"
      "expect ended closed\n"                                   // 10
      "expect exit code 0\n"                                    // 11
      "expect box error \"既に起動しています！\\nタスクバーを確認して下さい。\" \"確認\"\n";
  ScenarioResult r = RunScenarioText(text, "verbs.scn", Options());
  ASSERT_EQ(r.failures.size(), 5u) << r.Report();
  const std::string report = r.Report();
  EXPECT_THAT(report, HasSubstr("verbs.scn:3: the folder D:\\KURAVELDAT\\ZBDATA41 exists"));
  EXPECT_THAT(report, HasSubstr("verbs.scn:4: no folder D:\\elsewhere"));
  EXPECT_THAT(report, HasSubstr("verbs.scn:5: the exit code: expected 0, found none (not started)"));
  EXPECT_THAT(report, HasSubstr("verbs.scn:10: the run: expected ended: the window closed, "
                                "found ended: a second instance"));
  EXPECT_THAT(report, HasSubstr("verbs.scn:11: the exit code: expected 0, found -1"));
}

// A failing launch is recorded and returns; the run goes on.
TEST(ScenarioLanguage, AFailingLaunchDoesNotEndTheRun) {
  // The failure is arranged before "start" because the launch happens during start-up.
  // "KV41SCHOOL.EXE" matches the launched path whatever its folder and letter case. The attempt is
  // still recorded, and the run ends as closed, not as an overlay. Unexpected boxes are judged at
  // the end, so allowing them on the last line is early enough.
  const char* text =
      "fixture trees/missing_school\n"
      "working-folder D:\\\n"
      "launch fails KV41SCHOOL.EXE\n"
      "start 19\n"
      "expect ended closed\n"
      "expect launch overlay \"D:\\KV41\\Bin\\kv41school.exe\" 14 4\n"
      "expect no-more-launches\n"
      "allow unexpected boxes\n";
  ScenarioResult r = RunScenarioText(text, "launch.scn", Options());
  EXPECT_TRUE(r.ok()) << r.Report();
}

}  // namespace
}  // namespace kv
