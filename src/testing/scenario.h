#pragma once
// The scenario language of the end-to-end tests: one command a line, run
// against a HeadlessDriver. docs/scenarios.md describes every command.
//
// A file is first read whole and checked; a line that is no command stops
// the scenario before anything runs. Then the commands run in order. A
// failed action (the control cannot be reached, the program is not
// running) stops the scenario there; a failed expectation is reported and
// the scenario goes on. At the end, message boxes that came with no answer
// queued (unless the scenario says "allow unexpected boxes") and answers
// queued but never used fail it.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "testing/headless_driver.h"

namespace kv {

// A routine of the program that a scenario calls by name ("call NAME ARGS"),
// for the parts that no user action reaches yet. It runs as a user action
// does (an overlay launch inside it ends the run); RESULT is its result
// code, which "expect result" checks. A failed result (bad arguments) stops
// the scenario.
using ScenarioRoutine = std::function<ActionResult(
    Program& program, const std::vector<std::u16string>& args, int& result)>;

struct ScenarioOptions {
  // Where "fixture NAME" looks for its drive tree (NAME is relative to it).
  std::string fixturesRoot;
  // The options each run's driver starts from.
  DriverOptions driver;
  // The routines "call" may name.
  std::map<std::string, ScenarioRoutine> routines;
};

struct ScenarioFailure {
  std::string file;
  int line = 0;         // 1-based; 0: at the end of the scenario
  std::string message;  // what was expected and what was found
  std::string source;   // the scenario line, as written
};

struct ScenarioResult {
  std::vector<ScenarioFailure> failures;
  int commandsRun = 0;
  bool ok() const { return failures.empty(); }
  // One "file:line: message" paragraph per failure.
  std::string Report() const;
};

// Runs the scenario file at PATH (UTF-8).
ScenarioResult RunScenarioFile(const std::string& path, const ScenarioOptions& options);
// Runs scenario TEXT; FILE names it in the failures.
ScenarioResult RunScenarioText(std::string_view text, std::string_view file,
                               const ScenarioOptions& options);
// Only checks TEXT: the lines that are no command, or none.
std::vector<ScenarioFailure> CheckScenarioText(std::string_view text, std::string_view file);

}  // namespace kv
