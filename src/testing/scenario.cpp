/*
 * Reads a line-based test script, turns it into steps and runs them against a headless program
 * driver, collecting failures. Parse checks a line as UTF-8, splits it into tokens and matches
 * them against the table in Commands, which gives a Step with a command pointer and typed
 * arguments. A single parse error keeps the whole script from running. RunScenarioText then hands
 * the steps in order to their handlers together with one Runner, which carries the driver and the
 * positions reached in the boxes and launches. A failed expectation lets the run go on, another
 * failed command ends it, and leftover boxes and answers are checked last.
 */
#include "testing/scenario.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/cp932.h"
#include "platform/date_time.h"
#include "platform/text.h"

namespace kv {

namespace {

// ---- Lines and tokens ----

struct Token {
  std::string text;  // unescaped, UTF-8
  // Kept because a quoted token is never taken for a command word, number, yes/no, key or other
  // fixed word: "3" in quotes is text, while a bare 3 can be a number.
  bool quoted = false;
};

// Decodes each sequence instead of only looking at the lead bytes, because overlong forms,
// surrogates and values above 0x10FFFF can have well-formed bytes. The empty string is valid.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    uint32_t cp = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so the range begins at 0xC2. That is
    // why the value test further down has no case for n == 1.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // i + n is the index of the last continuation byte, so it has to be below the size. With three
    // bytes in the string and i == 0, n == 2 passes and n == 3 fails.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 AF decodes to 0x2F, which is below 0x800, and is refused as overlong. A lead byte of
    // F4 can reach 0x13FFFF, so the upper limit needs a test of its own.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

// Splits LINE into tokens; false with WHY on an unterminated string.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& why) {
  // A # starts a comment only where a token could begin, so a#b stays one token. In the same way a
  // quotation mark inside a bare token is an ordinary character. A line of blanks or a comment
  // returns true with no tokens. On failure the tokens before the bad one are already in the list.
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d == '\\' && i + 1 < line.size()) {
          char e = line[i + 1];
          // Each known escape uses continue to go on with the loop over the quoted string, past
          // the append below. The default case leaves just the switch, so the backslash itself is
          // appended and the next character is read on its own. In "C:\data" the \d stays two
          // characters, while a path such as C:\new must be written with a doubled backslash.
          switch (e) {
            case 'n': t.text += '\n'; i += 2; continue;
            case 'r': t.text += '\r'; i += 2; continue;
            case 't': t.text += '\t'; i += 2; continue;
            case '"': t.text += '"'; i += 2; continue;
            case '\\': t.text += '\\'; i += 2; continue;
            default: break;  // a lone backslash stands for itself
          }
        }
        t.text += d;
        ++i;
      }
      if (!closed) {
        why = "a quoted string is not closed";
        return false;
      }
      // This also refuses a # or a second string that touches the closing quote, so "a""b" is an
      // error and not two tokens.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        why = "a quoted string must be followed by a blank";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
    }
    // Reached for "" as well, which gives an empty quoted token. That is how a script passes an
    // empty text.
    tokens.push_back(std::move(t));
  }
  return true;
}

// ---- Commands ----

enum class Kind { kSetup, kAnyTime, kAction, kExpect };

// One argument as read from the line. For an element that takes a single token, MatchCommand fills
// text and quoted, and of the typed fields only those the element asks for, so a handler must read
// the field that fits its form. The others keep their defaults. For @rest only rest is filled.
struct Arg {
  std::string text;
  bool quoted = false;
  int64_t number = 0;
  bool flag = false;
  // Set only for @item, when the token was a bare number; number then holds the value.
  bool isIndex = false;
  DriverKey key = DriverKey::kEnter;
  ShiftState shift = kNoShift;
  MsgKind box = MsgKind::kInfo;
  MsgAnswer answer = MsgAnswer::kOk;
  RecordingLauncher::Kind launch = RecordingLauncher::Kind::kOverlay;
  std::vector<std::string> rest;
};

// Declared ahead because Handler names both types before either is complete.
class Runner;
struct Step;
using Handler = ActionResult (*)(Runner&, const Step&);

// One row of the command table. Handlers read arguments by position, so form and run must be
// changed together. Literal words and @action add no Arg: in "expect file line @text @int @text"
// args[0] is the path, args[1] the number and args[2] the wanted text.
struct Command {
  std::string_view form;
  // Decides when the command may run and what its failure does. kSetup is refused once the driver
  // has left kNotStarted, kAction is the one kind allowed after "expect refused", and a kExpect
  // failure does not end the run.
  Kind kind;
  // A plain function pointer, so the lambdas in the table cannot capture anything. State that must
  // outlast a step belongs in Runner.
  Handler run;
};

// One script line, matched and ready to run. The source and the arguments are copies, so a Step
// does not need the scenario text to stay alive; command points into the static table.
struct Step {
  int line = 0;
  std::string source;
  const Command* command = nullptr;
  std::vector<Arg> args;
  // Held by pointer because a Step cannot contain itself by value. Null unless the form has an
  // @action element.
  std::shared_ptr<Step> inner;  // the action of "expect refused"
};

// The state that handlers share during one run of one scenario. Handlers are free functions, so
// what one step leaves for a later one passes through here or through the program under the
// driver.
class Runner {
 public:
  Runner(const ScenarioOptions& options, std::string file)
      : options(options), driver(options.driver), file_(std::move(file)) {}

  // A reference, so the caller's options must outlive the Runner.
  const ScenarioOptions& options;
  HeadlessDriver driver;
  std::string file_;
  // Index of the first box that no expectation has used up yet. It only moves forward, so a script
  // has to name boxes in the order they were shown. nextLaunch does the same for launches.
  size_t nextBox = 0;
  size_t nextLaunch = 0;
  // Read once, after the last step, so the command that sets it also covers boxes shown before it.
  bool allowUnexpected = false;
  // Empty until a called routine has succeeded; a call that fails leaves the earlier value in
  // place.
  std::optional<int> lastResult;
};

std::u16string U16(const std::string& s) { return FromUtf8(s); }

// Quotes text for messages, using the escapes that Tokenize reads. Other control characters come
// out as \x01 and the like, which are for the reader only: Tokenize has no such escape.
std::string Show(std::u16string_view text) {
  std::string utf8 = ToUtf8(text);
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (c == '\\') {
      // Doubled only where a single one would read as an escape, so that
      // paths read as they are written.
      char next = i + 1 < utf8.size() ? utf8[i + 1] : '"';
      // At the end of the text, next stands for the closing quote, so a last backslash is doubled
      // too. C:\data is printed as it is, C:\new as C:\\new.
      bool escape = next == 'n' || next == 'r' || next == 't' || next == '"' || next == '\\';
      out += escape ? "\\\\" : "\\";
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      default:
        // char may be signed. Without the cast, the bytes of multi-byte UTF-8 sequences could be
        // negative and be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string YesNo(bool b) { return b ? "yes" : "no"; }

// Builds the common mismatch message from texts already formatted for display. Note the order:
// found is passed before expected, although the message prints expected first.
ActionResult Found(const std::string& what, const std::string& found, const std::string& expected) {
  return ActionResult::Fail(what + ": expected " + expected + ", found " + found);
}

// Looks up the control an argument names. The program is tested before Find, so a script that
// lacks a start is told so instead of being told that the control does not exist. On failure c is
// null.
ActionResult Need(Runner& r, const Arg& a, Control*& c) {
  c = nullptr;
  if (r.driver.program() == nullptr) return ActionResult::Fail("the program is not started");
  c = r.driver.Find(a.text);
  if (c == nullptr) return ActionResult::Fail("no control named " + a.text);
  return ActionResult::Ok();
}

// Need followed by a cast to the wanted class; T must have a static kKind, which names that class
// in the message. When Need itself fails, out is left as the caller set it, so callers have to
// return at once on failure.
template <class T>
ActionResult NeedKind(Runner& r, const Arg& a, T*& out) {
  Control* c = nullptr;
  if (ActionResult res = Need(r, a, c); !res) return res;
  out = dynamic_cast<T*>(c);
  if (out == nullptr) {
    return ActionResult::Fail(a.text + " is a " + KindName(c->Kind()) + ", not a " +
                              KindName(T::kKind));
  }
  return ActionResult::Ok();
}

// The static casts rely on Kind() having just told the class. Other kinds give null, which callers
// must test before use.
const ItemList* ItemsOf(const Control* c) {
  if (c->Kind() == ControlKind::kComboBox) return &static_cast<const ComboBox*>(c)->Items();
  if (c->Kind() == ControlKind::kListBox) return &static_cast<const ListBox*>(c)->Items();
  return nullptr;
}

std::string ShowList(const std::vector<std::u16string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Show(items[i]);
  return out + "]";
}

std::vector<std::u16string> U16List(const std::vector<std::string>& list) {
  std::vector<std::u16string> out;
  for (const std::string& s : list) out.push_back(U16(s));
  return out;
}

// Text of a "put file" or "expect file text": lines split at \n; a final
// \n adds no empty line.
std::vector<std::u16string> TextLines(const std::string& text) {
  // Empty text means no lines at all, while a lone \n means one empty line. Empty lines in the
  // middle are kept: a\n\nb gives a, an empty line and b.
  std::vector<std::u16string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  // After a final \n, start equals the size; find then returns npos and the loop ends without
  // adding a line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      if (start < text.size()) lines.push_back(U16(text.substr(start)));
      break;
    }
    lines.push_back(U16(text.substr(start, nl - start)));
    start = nl + 1;
  }
  return lines;
}

// Blanks are dropped before the digits are paired, so they may fall anywhere: "41 42", "4142" and
// "4 14 2" all give the bytes 0x41 0x42. An odd number of digits is refused. bytes is untouched on
// failure, and empty text succeeds with no bytes.
bool ParseHex(const std::string& text, std::string& bytes) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  if (digits.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    // Both characters were checked as hex digits above, so stoi cannot throw and its result is at
    // most 255.
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return true;
}

std::string Hex(std::string_view bytes, size_t limit = 64) {
  std::string out;
  // Just enough for a blank, two digits and the terminating zero.
  char buf[4];
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", static_cast<unsigned char>(bytes[i]));
    out += buf;
  }
  // Gives the full size so that a cut dump is not read as the whole: 100 bytes print as 64 pairs
  // followed by "... (100 bytes)".
  if (bytes.size() > limit) out += " ... (" + std::to_string(bytes.size()) + " bytes)";
  return out.empty() ? "(no bytes)" : out;
}

std::string ShowBox(const ScriptedMessageBoxes::Shown& box) {
  std::string out = std::string(MsgKindName(box.kind)) + " " + Show(box.text);
  if (!box.caption.empty()) out += " (caption " + Show(box.caption) + ")";
  return out;
}

std::string ShowLaunch(const RecordingLauncher::Launch& l) {
  std::string out = std::string(LaunchKindName(l.kind)) + " " + Show(l.program);
  for (const std::u16string& a : l.args) out += " " + Show(a);
  return out;
}

// Accepts an optional sign followed by decimal digits. The limit of 18 characters keeps v below
// 10^18, which fits in int64_t, so the sum cannot overflow. A sign alone is refused, and out is
// written only on success.
bool ParseInt(const std::string& s, int64_t& out) {
  if (s.empty() || s.size() > 18) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = s[0] == '-' ? -v : v;
  return true;
}

// Strips modifier prefixes in any order, then looks up the rest by its exact lower-case name:
// shift+ctrl+tab sets both bits and leaves tab. s is taken by value because it is cut down here.
// On failure key is unchanged, but shift may already hold bits.
bool ParseKey(std::string s, DriverKey& key, ShiftState& shift) {
  shift = kNoShift;
  for (;;) {
    if (s.rfind("shift+", 0) == 0) { shift |= kShiftDown; s.erase(0, 6); continue; }
    if (s.rfind("ctrl+", 0) == 0) { shift |= kCtrlDown; s.erase(0, 5); continue; }
    if (s.rfind("alt+", 0) == 0) { shift |= kAltDown; s.erase(0, 4); continue; }
    break;
  }
  static const std::pair<const char*, DriverKey> kKeys[] = {
      {"enter", DriverKey::kEnter},      {"return", DriverKey::kEnter},
      {"backspace", DriverKey::kBackspace}, {"tab", DriverKey::kTab},
      {"escape", DriverKey::kEscape},    {"esc", DriverKey::kEscape},
      {"space", DriverKey::kSpace},      {"delete", DriverKey::kDelete},
      {"del", DriverKey::kDelete},       {"insert", DriverKey::kInsert},
      {"up", DriverKey::kUp},            {"down", DriverKey::kDown},
      {"left", DriverKey::kLeft},        {"right", DriverKey::kRight},
      {"home", DriverKey::kHome},        {"end", DriverKey::kEnd},
      {"pageup", DriverKey::kPageUp},    {"pagedown", DriverKey::kPageDown},
      {"f1", DriverKey::kF1},
  };
  for (const auto& [name, k] : kKeys) {
    if (s == name) {
      key = k;
      return true;
    }
  }
  return false;
}

// Usage spells out these names for @box, and likewise those of ParseAnswer and ParseLaunchKind, so
// a name added to one of these functions has to be added there too.
bool ParseBoxKind(const std::string& s, MsgKind& kind) {
  static const std::pair<const char*, MsgKind> kKinds[] = {
      {"info", MsgKind::kInfo},       {"warning", MsgKind::kWarning},
      {"error", MsgKind::kError},     {"confirm", MsgKind::kConfirm},
      {"confirm-cancel", MsgKind::kConfirmCancel},
  };
  for (const auto& [name, k] : kKinds) {
    if (s == name) {
      kind = k;
      return true;
    }
  }
  return false;
}

bool ParseAnswer(const std::string& s, MsgAnswer& answer) {
  if (s == "yes") answer = MsgAnswer::kYes;
  else if (s == "no") answer = MsgAnswer::kNo;
  else if (s == "ok") answer = MsgAnswer::kOk;
  else if (s == "cancel") answer = MsgAnswer::kCancel;
  else return false;
  return true;
}

bool ParseLaunchKind(const std::string& s, RecordingLauncher::Kind& kind) {
  if (s == "overlay") kind = RecordingLauncher::Kind::kOverlay;
  else if (s == "wait") kind = RecordingLauncher::Kind::kWait;
  else if (s == "document") kind = RecordingLauncher::Kind::kDocument;
  else if (s == "url") kind = RecordingLauncher::Kind::kUrl;
  else return false;
  return true;
}

bool ParseDateTime(const std::string& date, const std::string& time, DateTime& t) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  char tail = 0;
  // The extra %c catches anything after the day: 2026-04-01 converts three fields, 2026-04-01x
  // converts four and is refused.
  if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) != 3) return false;
  int n = std::sscanf(time.c_str(), "%2d:%2d:%2d.%3d%c", &h, &mi, &s, &ms, &tail);
  if (n != 3 && n != 4) return false;
  // The month is tested before the day, so DaysInMonth is called only with a month from 1 to 12.
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) {
    return false;
  }
  // ms is still 0 when the time had no fraction, so 09:00:00 means 09:00:00.000.
  t = DateTime{y, mo, d, h, mi, s, ms};
  return true;
}

// Prints down to the millisecond, which lets "expect clock" compare two times by their text.
std::string ShowTime(const DateTime& t) {
  char buf[96];  // room for any int in every field
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return buf;
}

// ---- The handlers ----

ActionResult Started(Runner& r) {
  if (r.driver.program() == nullptr) return ActionResult::Fail("the program is not started");
  return ActionResult::Ok();
}

const std::vector<Command>& Commands();

ActionResult DoFixture(Runner& r, const Step& s) {
  const std::string& name = s.args[0].text;
  // Two dots are refused anywhere in the name, so old..new is turned down as well. The test comes
  // before the name is joined to fixturesRoot.
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) {
    return ActionResult::Fail("a fixture is named by a path inside the fixtures folder: " + name);
  }
  if (r.options.fixturesRoot.empty()) return ActionResult::Fail("no fixtures folder is set");
  return r.driver.CopyIntoDrives(r.options.fixturesRoot + "/" + name);
}

ActionResult DoExpectRefused(Runner& r, const Step& s) {
  // A program that is not running fails the step here. Without this test, an action that failed
  // merely for lack of a running program would pass as refused.
  if (!r.driver.Running()) {
    return ActionResult::Fail("the program is not running, so nothing can be refused");
  }
  // The action is really carried out, so if it succeeds its effects stay although this step fails.
  // Any failure counts as a refusal; its message is not compared.
  ActionResult inner = s.inner->command->run(r, *s.inner);
  if (inner) return ActionResult::Fail("the action was done, not refused");
  return ActionResult::Ok();
}

ActionResult CheckBool(const std::string& what, bool found, bool expected) {
  if (found == expected) return ActionResult::Ok();
  return Found(what, YesNo(found), YesNo(expected));
}

// Shared by expectations whose form is a control name followed by @bool: args[0] must be the
// control and args[1] the flag. get reads the property from the control that was found, so a new
// yes/no property needs just a table row with a small lambda.
template <class F>
ActionResult ControlBool(Runner& r, const Step& s, const char* what, F get) {
  Control* c = nullptr;
  if (ActionResult res = Need(r, s.args[0], c); !res) return res;
  return CheckBool(std::string(what) + " of " + c->Name(), get(*c), s.args[1].flag);
}

// True for a text control that is not read-only and accepts user input. A combo box must also not
// be a pure drop-down list, as its text can then only be picked and not typed.
bool Editable(const Control& c) {
  auto* t = dynamic_cast<const TextControl*>(&c);
  if (t == nullptr || t->ReadOnly() || !t->AcceptsUserInput()) return false;
  if (c.Kind() == ControlKind::kComboBox && static_cast<const ComboBox&>(c).DropDownList()) {
    return false;
  }
  return true;
}

ActionResult DoExpectEditable(Runner& r, const Step& s) {
  Control* c = nullptr;
  if (ActionResult res = Need(r, s.args[0], c); !res) return res;
  bool want = s.args[1].flag;
  if (dynamic_cast<TextControl*>(c) != nullptr) {
    return CheckBool("editable " + c->Name(), Editable(*c), want);
  }
  // A container: every text control inside it.
  std::vector<std::string> wrong;
  // Counts the text controls looked at, so that a container with none fails below instead of
  // passing with nothing checked.
  int fields = 0;
  for (Control* inside : r.driver.Form().Controls()) {
    if (inside == c || !inside->IsInside(*c) || dynamic_cast<TextControl*>(inside) == nullptr) {
      continue;
    }
    ++fields;
    if (Editable(*inside) != want) wrong.push_back(inside->Name());
  }
  if (fields == 0) return ActionResult::Fail(c->Name() + " is no text control and holds none");
  if (wrong.empty()) return ActionResult::Ok();
  std::string list;
  // Names at most 12 controls, but the message still gives the full count.
  for (size_t i = 0; i < wrong.size() && i < 12; ++i) list += (i ? ", " : "") + wrong[i];
  if (wrong.size() > 12) list += ", ...";
  return ActionResult::Fail(std::to_string(wrong.size()) + " of the " + std::to_string(fields) +
                            " text controls in " + c->Name() + " are " +
                            (want ? "not editable: " : "editable: ") + list);
}

// Looks at Visible(), the same property that "expect visible" checks. No visible control at all
// passes too, while an unknown name fails the step even if the others would be fine.
ActionResult DoExpectAtMostOneVisible(Runner& r, const Step& s) {
  if (ActionResult res = Started(r); !res) return res;
  std::vector<std::string> shown;
  for (const std::string& name : s.args[0].rest) {
    Control* c = r.driver.Find(name);
    if (c == nullptr) return ActionResult::Fail("no control named " + name);
    if (c->Visible()) shown.push_back(name);
  }
  if (shown.size() <= 1) return ActionResult::Ok();
  std::string list;
  for (size_t i = 0; i < shown.size(); ++i) list += (i ? ", " : "") + shown[i];
  return ActionResult::Fail(std::to_string(shown.size()) + " are visible: " + list);
}

ActionResult DoExpectBox(Runner& r, const Step& s) {
  const auto& shown = r.driver.BoxesShown();
  if (r.nextBox >= shown.size()) {
    return ActionResult::Fail("no further message box was shown (" + std::to_string(shown.size()) +
                              " in all)");
  }
  // The position moves on before the comparison, so a box that does not match is still used up and
  // the next expectation looks at the one after it. It also makes nextBox the number of this box
  // counted from 1, as the message needs it.
  const ScriptedMessageBoxes::Shown& box = shown[r.nextBox++];
  std::u16string text = U16(s.args[1].text);
  // The form without a caption accepts any caption. ShowBox still prints the one that was found if
  // the kind or text differs.
  bool captionOk = s.args.size() < 3 || box.caption == U16(s.args[2].text);
  if (box.kind == s.args[0].box && box.text == text && captionOk) return ActionResult::Ok();
  std::string expected = std::string(MsgKindName(s.args[0].box)) + " " + Show(text);
  if (s.args.size() >= 3) expected += " (caption " + Show(U16(s.args[2].text)) + ")";
  return Found("message box " + std::to_string(r.nextBox), ShowBox(box), expected);
}

ActionResult DoExpectNoMoreBoxes(Runner& r, const Step&) {
  const auto& shown = r.driver.BoxesShown();
  if (r.nextBox >= shown.size()) return ActionResult::Ok();
  std::string list;
  for (size_t i = r.nextBox; i < shown.size(); ++i) list += "\n  " + ShowBox(shown[i]);
  // Marks the listed boxes as used, so a second "expect no-more-boxes" reports only boxes shown
  // after this point.
  r.nextBox = shown.size();
  return ActionResult::Fail("more message boxes were shown:" + list);
}

ActionResult DoExpectLaunch(Runner& r, const Step& s) {
  const auto& launches = r.driver.Launches();
  if (r.nextLaunch >= launches.size()) {
    return ActionResult::Fail("no further launch was made (" + std::to_string(launches.size()) +
                              " in all)");
  }
  const RecordingLauncher::Launch& l = launches[r.nextLaunch++];
  // The wanted launch is built as a whole so that ShowLaunch can print both sides alike. Arguments
  // are compared as lists, so their number and order count.
  RecordingLauncher::Launch want{s.args[0].launch, U16(s.args[1].text), U16List(s.args[2].rest)};
  if (l.kind == want.kind && l.program == want.program && l.args == want.args) {
    return ActionResult::Ok();
  }
  return Found("launch " + std::to_string(r.nextLaunch), ShowLaunch(l), ShowLaunch(want));
}

ActionResult DoExpectNoMoreLaunches(Runner& r, const Step&) {
  const auto& launches = r.driver.Launches();
  if (r.nextLaunch >= launches.size()) return ActionResult::Ok();
  std::string list;
  for (size_t i = r.nextLaunch; i < launches.size(); ++i) list += "\n  " + ShowLaunch(launches[i]);
  r.nextLaunch = launches.size();
  return ActionResult::Fail("more launches were made:" + list);
}

// Gets the bytes of a file for the file expectations and sets bytes only on success. A path that
// leads to no place on the drives gets its own message, apart from a file that is simply not
// there.
ActionResult NeedFile(Runner& r, const std::string& path, std::string& bytes) {
  std::u16string p = U16(path);
  if (!r.driver.Files().HostPath(p)) {
    return ActionResult::Fail(Show(p) + " names no file on the drives");
  }
  std::optional<std::string> got = r.driver.FileBytes(p);
  if (!got) return ActionResult::Fail("no file " + Show(p));
  bytes = std::move(*got);
  return ActionResult::Ok();
}

ActionResult DoExpectFileText(Runner& r, const Step& s) {
  std::string bytes;
  if (ActionResult res = NeedFile(r, s.args[0].text, bytes); !res) return res;
  // Both sides become lists of UTF-16 lines before they are compared: the file's bytes are decoded
  // as CP932, the script's text as UTF-8.
  std::vector<std::u16string> found = SplitLines(DecodeCp932(bytes));
  std::vector<std::u16string> want = TextLines(s.args[1].text);
  if (found == want) return ActionResult::Ok();
  size_t i = 0;
  while (i < found.size() && i < want.size() && found[i] == want[i]) ++i;
  std::string at = "line " + std::to_string(i + 1) + " of " + s.args[0].text;
  return Found(at, i < found.size() ? Show(found[i]) : "the end of the file (" +
                   std::to_string(found.size()) + " lines)",
               i < want.size() ? Show(want[i]) : "the end of the file (" +
                   std::to_string(want.size()) + " lines)");
}

ActionResult DoExpectFileLine(Runner& r, const Step& s) {
  std::string bytes;
  if (ActionResult res = NeedFile(r, s.args[0].text, bytes); !res) return res;
  std::vector<std::u16string> lines = SplitLines(DecodeCp932(bytes));
  int64_t n = s.args[1].number;
  std::u16string want = U16(s.args[2].text);
  std::string what = "line " + std::to_string(n) + " of " + s.args[0].text;
  // Lines count from 1, so lines[n - 1] exists only for 1 to the number of lines. The range is
  // tested on the 64-bit value before it serves as an index.
  if (n < 1 || n > static_cast<int64_t>(lines.size())) {
    return Found(what, "no such line (" + std::to_string(lines.size()) + " lines)", Show(want));
  }
  if (lines[n - 1] == want) return ActionResult::Ok();
  return Found(what, Show(lines[n - 1]), Show(want));
}

ActionResult DoExpectFileContains(Runner& r, const Step& s) {
  std::string bytes;
  if (ActionResult res = NeedFile(r, s.args[0].text, bytes); !res) return res;
  std::u16string want = U16(s.args[1].text);
  std::vector<std::u16string> lines = SplitLines(DecodeCp932(bytes));
  for (const std::u16string& line : lines) {
    // Lines are searched one at a time, so a text that contains a line break is not found across
    // two of them. An empty text matches the first line and fails only for a file with no lines.
    if (line.find(want) != std::u16string::npos) return ActionResult::Ok();
  }
  return ActionResult::Fail("no line of " + s.args[0].text + " holds " + Show(want) + " (" +
                            std::to_string(lines.size()) + " lines)");
}

ActionResult DoExpectFileBytes(Runner& r, const Step& s) {
  std::string bytes;
  if (ActionResult res = NeedFile(r, s.args[0].text, bytes); !res) return res;
  std::string want;
  if (!ParseHex(s.args[1].text, want)) return ActionResult::Fail("bad hex bytes " + s.args[1].text);
  if (bytes == want) return ActionResult::Ok();
  // The offset counts from 0. Hex prints just the first 64 bytes of each side, so for a difference
  // further on the two dumps can look alike and the offset tells where to look. If one side is the
  // beginning of the other, the offset is the shorter size.
  size_t i = 0;
  while (i < bytes.size() && i < want.size() && bytes[i] == want[i]) ++i;
  return Found(s.args[0].text + " (first difference at byte " + std::to_string(i) + ")",
               Hex(bytes), Hex(want));
}

// Used for messages only. ExpectState compares the enum values, so the wording here can change
// without changing the outcome of a step.
std::string ShowState(const HeadlessDriver& d) {
  switch (d.State()) {
    case RunState::kNotStarted: return "not started";
    case RunState::kRunning: return "running";
    case RunState::kClosed: return "ended: the window closed";
    case RunState::kOverlay:
      return "ended: overlay launch of " +
             Show(d.EndingOverlay() ? d.EndingOverlay()->program : u"");
    case RunState::kSecondInstance: return "ended: a second instance";
  }
  return "?";
}

ActionResult ExpectState(Runner& r, RunState want, const char* name) {
  if (r.driver.State() == want) return ActionResult::Ok();
  return Found("the run", ShowState(r.driver), name);
}

// Table order matters: the first form that matches a line wins.
const std::vector<Command>& Commands() {
  // Built on the first call and never changed, so the Command pointers kept in steps stay valid.
  // An example of why order counts: "expect page Pages 2" fits the @int row first and is taken as
  // an index, while a quoted "2" fails @int and falls through to the @name row. For the same
  // reason "expect focus none" must stand before "expect focus @name".
  static const std::vector<Command> commands = {
      // ---- Before the start ----
      {"fixture @text", Kind::kSetup, DoFixture},
      {"computer @text", Kind::kSetup,
       [](Runner& r, const Step& s) { return r.driver.SetComputerName(U16(s.args[0].text)); }},
      {"user @text", Kind::kSetup,
       [](Runner& r, const Step& s) { return r.driver.SetUserName(U16(s.args[0].text)); }},
      {"working-folder @text", Kind::kSetup,
       [](Runner& r, const Step& s) { return r.driver.SetWorkingFolder(U16(s.args[0].text)); }},
      {"no start-up", Kind::kSetup,
       [](Runner& r, const Step&) { return r.driver.SetHooks({}); }},
      {"second instance", Kind::kSetup,
       [](Runner& r, const Step&) {
         r.driver.Instance().SetResult(InstanceGuard::Result::kAlreadyRunning);
         return ActionResult::Ok();
       }},
      {"start @rest", Kind::kSetup,
       [](Runner& r, const Step& s) { return r.driver.Start(U16List(s.args[0].rest)); }},

      // ---- At any time ----
      {"allow unexpected boxes", Kind::kAnyTime,
       [](Runner& r, const Step&) {
         r.allowUnexpected = true;
         return ActionResult::Ok();
       }},
      {"answer @answer", Kind::kAnyTime,
       [](Runner& r, const Step& s) {
         // Queued for a later box. An answer still in the queue when the run ends is reported as a
         // failure.
         r.driver.Boxes().Answer(s.args[0].answer);
         return ActionResult::Ok();
       }},
      {"clock @text @text", Kind::kAnyTime,
       [](Runner& r, const Step& s) {
         DateTime t;
         if (!ParseDateTime(s.args[0].text, s.args[1].text, t)) {
           return ActionResult::Fail("a time is written 2026-04-01 09:00:00");
         }
         r.driver.Clock().Set(t);
         return ActionResult::Ok();
       }},
      {"advance @int", Kind::kAnyTime,
       [](Runner& r, const Step& s) {
         // Only this command refuses to go back; "clock" sets whatever valid time it is given.
         if (s.args[0].number < 0) return ActionResult::Fail("the clock only goes forward");
         r.driver.Clock().Set(AddMilliseconds(r.driver.Clock().Now(), s.args[0].number));
         return ActionResult::Ok();
       }},
      {"put file @text @text", Kind::kAnyTime,
       [](Runner& r, const Step& s) {
         // The whole file is one argument: Tokenize turns the \n in "a\nb" into a line break, and
         // TextLines splits the text there into two lines.
         return r.driver.WriteFileLines(U16(s.args[0].text), TextLines(s.args[1].text));
       }},
      {"put bytes @text @text", Kind::kAnyTime,
       [](Runner& r, const Step& s) {
         std::string bytes;
         if (!ParseHex(s.args[1].text, bytes)) {
           return ActionResult::Fail("bad hex bytes " + s.args[1].text);
         }
         return r.driver.WriteFileBytes(U16(s.args[0].text), bytes);
       }},
      {"launch fails @text", Kind::kAnyTime,
       [](Runner& r, const Step& s) {
         r.driver.Launcher().FailLaunchesOf(U16(s.args[0].text));
         return ActionResult::Ok();
       }},
      {"launches fail", Kind::kAnyTime,
       [](Runner& r, const Step&) {
         r.driver.Launcher().FailAllLaunches();
         return ActionResult::Ok();
       }},
      {"put record @text @int @text @text", Kind::kAnyTime,
       [](Runner& r, const Step& s) {
         return r.driver.WriteRegisteredRecord(U16(s.args[0].text),
                                               static_cast<int>(s.args[1].number),
                                               U16(s.args[2].text), U16(s.args[3].text));
       }},
      {"delete file @text", Kind::kAnyTime,
       [](Runner& r, const Step& s) {
         FileStatus st = r.driver.Files().Delete(U16(s.args[0].text));
         if (st != FileStatus::kOk) return ActionResult::Fail("cannot delete " + s.args[0].text);
         return ActionResult::Ok();
       }},

      // ---- User actions ----
      {"type @name @text", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.Type(s.args[0].text, U16(s.args[1].text)); }},
      {"keys @text", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.TypeHere(U16(s.args[0].text)); }},
      {"press @key", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.Press(s.args[0].key, s.args[0].shift); }},
      {"focus @name", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.Focus(s.args[0].text); }},
      {"click @name", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.Click(s.args[0].text); }},
      {"double-click @name", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.DoubleClick(s.args[0].text); }},
      {"pick @name @item", Kind::kAction,
       [](Runner& r, const Step& s) {
         const Arg& item = s.args[1];
         // "pick List 3" picks by index and "pick List "3"" by text. A bare word that is not a
         // number is a text too.
         return item.isIndex ? r.driver.Pick(s.args[0].text, static_cast<int>(item.number))
                             : r.driver.Pick(s.args[0].text, U16(item.text));
       }},
      {"drop-down @name", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.DropDown(s.args[0].text); }},
      {"close-up @name", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.CloseUp(s.args[0].text); }},
      {"page @name @int", Kind::kAction,
       [](Runner& r, const Step& s) {
         return r.driver.ChoosePage(s.args[0].text, static_cast<int>(s.args[1].number));
       }},
      {"page @name", Kind::kAction,
       [](Runner& r, const Step& s) { return r.driver.ChoosePage(s.args[0].text); }},
      {"updown @name up", Kind::kAction,
       [](Runner& r, const Step& s) {
         return r.driver.ClickUpDown(s.args[0].text, UpDownButton::kUp);
       }},
      {"updown @name down", Kind::kAction,
       [](Runner& r, const Step& s) {
         return r.driver.ClickUpDown(s.args[0].text, UpDownButton::kDown);
       }},
      {"paste @name @text", Kind::kAction,
       [](Runner& r, const Step& s) {
         return r.driver.Paste(s.args[0].text, U16(s.args[1].text));
       }},
      {"caret @name @int @int", Kind::kAction,
       [](Runner& r, const Step& s) {
         return r.driver.Select(s.args[0].text, static_cast<int>(s.args[1].number),
                                static_cast<int>(s.args[2].number));
       }},
      {"caret @name @int", Kind::kAction,
       [](Runner& r, const Step& s) {
         return r.driver.Select(s.args[0].text, static_cast<int>(s.args[1].number));
       }},
      {"call @name @rest", Kind::kAction,
       [](Runner& r, const Step& s) {
         auto it = r.options.routines.find(s.args[0].text);
         if (it == r.options.routines.end()) {
           std::string known;
           for (const auto& [name, fn] : r.options.routines) known += " " + name;
           return ActionResult::Fail("no routine named " + s.args[0].text + " (known:" +
                                     (known.empty() ? " none" : known) + ")");
         }
         std::vector<std::u16string> args = U16List(s.args[1].rest);
         ActionResult routine;
         int code = 0;
         // Two results come back: done says whether the driver ran the lambda, routine is what the
         // routine itself returned. routine is filled in only when the lambda runs, so done has to
         // be tested first.
         ActionResult done = r.driver.Do([&](Program& p) { routine = it->second(p, args, code); });
         if (!done) return done;
         if (!routine) return routine;
         // Stored only after both tests, so after "expect refused call ..." the result of the last
         // successful call is still there for "expect result".
         r.lastResult = code;
         return ActionResult::Ok();
       }},
      {"activate", Kind::kAction, [](Runner& r, const Step&) { return r.driver.ActivateWindow(); }},
      {"deactivate", Kind::kAction,
       [](Runner& r, const Step&) { return r.driver.DeactivateWindow(); }},
      {"close", Kind::kAction, [](Runner& r, const Step&) { return r.driver.Close(); }},

      // ---- Expectations ----
      {"expect refused @action", Kind::kExpect, DoExpectRefused},
      {"expect text @name @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         std::u16string want = U16(s.args[1].text);
         if (c->Text() == want) return ActionResult::Ok();
         return Found("text of " + c->Name(), Show(c->Text()), Show(want));
       }},
      {"expect caption @name @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         std::u16string want = U16(s.args[1].text);
         if (c->Caption() == want) return ActionResult::Ok();
         return Found("caption of " + c->Name(), Show(c->Caption()), Show(want));
       }},
      {"expect lines @name @rest", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Memo* m = nullptr;
         if (ActionResult res = NeedKind(r, s.args[0], m); !res) return res;
         std::vector<std::u16string> want = U16List(s.args[1].rest);
         if (m->Lines() == want) return ActionResult::Ok();
         return Found("lines of " + m->Name(), ShowList(m->Lines()), ShowList(want));
       }},
      {"expect visible @name @bool", Kind::kExpect,
       [](Runner& r, const Step& s) {
         return ControlBool(r, s, "visible", [](Control& c) { return c.Visible(); });
       }},
      {"expect enabled @name @bool", Kind::kExpect,
       [](Runner& r, const Step& s) {
         return ControlBool(r, s, "enabled", [](Control& c) { return c.Enabled(); });
       }},
      {"expect effective visible @name @bool", Kind::kExpect,
       [](Runner& r, const Step& s) {
         return ControlBool(r, s, "effective visible",
                            [](Control& c) { return c.EffectiveVisible(); });
       }},
      {"expect effective enabled @name @bool", Kind::kExpect,
       [](Runner& r, const Step& s) {
         return ControlBool(r, s, "effective enabled",
                            [](Control& c) { return c.EffectiveEnabled(); });
       }},
      {"expect showing @name @bool", Kind::kExpect,
       [](Runner& r, const Step& s) {
         return ControlBool(r, s, "showing", [](Control& c) { return c.Showing(); });
       }},
      {"expect focusable @name @bool", Kind::kExpect,
       [](Runner& r, const Step& s) {
         return ControlBool(r, s, "focusable", [](Control& c) { return c.CanFocus(); });
       }},
      {"expect editable @name @bool", Kind::kExpect, DoExpectEditable},
      {"expect at-most-one-visible @rest", Kind::kExpect, DoExpectAtMostOneVisible},
      {"expect tag @name @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         if (c->Tag() == s.args[1].number) return ActionResult::Ok();
         return Found("Tag of " + c->Name(), std::to_string(c->Tag()),
                      std::to_string(s.args[1].number));
       }},
      {"expect checked @name @bool", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         bool checked = false;
         // Controls of other classes fail the step even when "no" is expected; they are not
         // treated as unchecked.
         if (auto* b = dynamic_cast<CheckBox*>(c)) checked = b->Checked();
         else if (auto* rb = dynamic_cast<RadioButton*>(c)) checked = rb->Checked();
         else if (auto* m = dynamic_cast<MenuItem*>(c)) checked = m->Checked();
         else return ActionResult::Fail(c->Name() + " is a " + KindName(c->Kind()) +
                                        ", which has no check");
         return CheckBool("checked of " + c->Name(), checked, s.args[1].flag);
       }},
      {"expect index @name @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         int index = 0;
         if (auto* cb = dynamic_cast<ComboBox*>(c)) index = cb->ItemIndex();
         else if (auto* lb = dynamic_cast<ListBox*>(c)) index = lb->ItemIndex();
         else return ActionResult::Fail(c->Name() + " is no combo or list box");
         // The int index is widened for this comparison, so a number in the script that does not
         // fit an int cannot wrap round and match.
         if (index == s.args[1].number) return ActionResult::Ok();
         return Found("ItemIndex of " + c->Name(), std::to_string(index),
                      std::to_string(s.args[1].number));
       }},
      {"expect items @name @rest", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         const ItemList* items = ItemsOf(c);
         if (items == nullptr) return ActionResult::Fail(c->Name() + " is no combo or list box");
         std::vector<std::u16string> want = U16List(s.args[1].rest);
         if (items->Items() == want) return ActionResult::Ok();
         return Found("items of " + c->Name(), ShowList(items->Items()), ShowList(want));
       }},
      {"expect item-count @name @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         const ItemList* items = ItemsOf(c);
         if (items == nullptr) return ActionResult::Fail(c->Name() + " is no combo or list box");
         if (items->Count() == s.args[1].number) return ActionResult::Ok();
         return Found("item count of " + c->Name(), std::to_string(items->Count()),
                      std::to_string(s.args[1].number));
       }},
      {"expect page @name @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         PageControl* pc = nullptr;
         if (ActionResult res = NeedKind(r, s.args[0], pc); !res) return res;
         if (pc->ActivePageIndex() == s.args[1].number) return ActionResult::Ok();
         return Found("active page of " + pc->Name(), std::to_string(pc->ActivePageIndex()),
                      std::to_string(s.args[1].number));
       }},
      {"expect page @name @name", Kind::kExpect,
       [](Runner& r, const Step& s) {
         PageControl* pc = nullptr;
         if (ActionResult res = NeedKind(r, s.args[0], pc); !res) return res;
         std::string found = pc->ActivePage() != nullptr ? pc->ActivePage()->Name() : "none";
         if (found == s.args[1].text) return ActionResult::Ok();
         return Found("active page of " + pc->Name(), found, s.args[1].text);
       }},
      {"expect focus none", Kind::kExpect,
       [](Runner& r, const Step&) {
         Control* f = r.driver.Focused();
         if (f == nullptr) return ActionResult::Ok();
         return Found("the focus", f->Name(), "none");
       }},
      {"expect focus @name", Kind::kExpect,
       [](Runner& r, const Step& s) {
         if (ActionResult res = Started(r); !res) return res;
         Control* f = r.driver.Focused();
         // No focus is shown as the word none and compared like a name. A bare none is taken by
         // the row above, so it arrives here only when quoted.
         std::string found = f != nullptr ? f->Name() : "none";
         if (found == s.args[0].text) return ActionResult::Ok();
         return Found("the focus", found, s.args[0].text);
       }},
      {"expect cursor normal", Kind::kExpect,
       [](Runner& r, const Step&) {
         if (r.driver.Cursor() == CursorShape::kNormal) return ActionResult::Ok();
         // The found text is fixed because the cursor is treated as having two shapes. A third
         // shape would need a name of its own here and in the next row.
         return Found("the cursor", "hourglass", "normal");
       }},
      {"expect cursor hourglass", Kind::kExpect,
       [](Runner& r, const Step&) {
         if (r.driver.Cursor() == CursorShape::kHourglass) return ActionResult::Ok();
         return Found("the cursor", "normal", "hourglass");
       }},
      {"expect bold @name @bool", Kind::kExpect,
       [](Runner& r, const Step& s) {
         return ControlBool(r, s, "bold", [](Control& c) { return c.Bold(); });
       }},
      {"expect color @name @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         // The comparison is made on this text, so the script must write a colour exactly as it is
         // printed: default, or 0x and six upper-case digits. The value 255 becomes 0x0000FF, and
         // 0x0000ff does not match it.
         auto show = [](int rgb) {
           if (rgb == kDefaultColor) return std::string("default");
           char buf[16];
           std::snprintf(buf, sizeof buf, "0x%06X", rgb);
           return std::string(buf);
         };
         if (show(c->Color()) == s.args[1].text) return ActionResult::Ok();
         return Found("colour of " + c->Name(), show(c->Color()), s.args[1].text);
       }},
      {"expect hint @name @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         Control* c = nullptr;
         if (ActionResult res = Need(r, s.args[0], c); !res) return res;
         std::u16string want = U16(s.args[1].text);
         if (c->Hint() == want) return ActionResult::Ok();
         return Found("hint of " + c->Name(), Show(c->Hint()), Show(want));
       }},
      {"expect position @name @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         UpDown* ud = nullptr;
         if (ActionResult res = NeedKind(r, s.args[0], ud); !res) return res;
         if (ud->Position() == s.args[1].number) return ActionResult::Ok();
         return Found("position of " + ud->Name(), std::to_string(ud->Position()),
                      std::to_string(s.args[1].number));
       }},
      {"expect cell @name @int @int @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         StringGrid* g = nullptr;
         if (ActionResult res = NeedKind(r, s.args[0], g); !res) return res;
         const std::u16string& cell =
             g->Cell(static_cast<int>(s.args[1].number), static_cast<int>(s.args[2].number));
         std::u16string want = U16(s.args[3].text);
         if (cell == want) return ActionResult::Ok();
         return Found("cell " + std::to_string(s.args[1].number) + "," +
                          std::to_string(s.args[2].number) + " of " + g->Name(),
                      Show(cell), Show(want));
       }},
      {"expect panel @name @int @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         StatusBar* sb = nullptr;
         if (ActionResult res = NeedKind(r, s.args[0], sb); !res) return res;
         const std::u16string& text = sb->PanelText(static_cast<int>(s.args[1].number));
         std::u16string want = U16(s.args[2].text);
         if (text == want) return ActionResult::Ok();
         return Found("panel " + std::to_string(s.args[1].number) + " of " + sb->Name(),
                      Show(text), Show(want));
       }},
      {"expect box @box @text @text", Kind::kExpect, DoExpectBox},
      {"expect box @box @text", Kind::kExpect, DoExpectBox},
      {"expect no-more-boxes", Kind::kExpect, DoExpectNoMoreBoxes},
      {"expect box-count @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         // Counts the boxes shown whether or not an expectation has used them, and does not move
         // nextBox.
         size_t n = r.driver.BoxesShown().size();
         if (static_cast<int64_t>(n) == s.args[0].number) return ActionResult::Ok();
         return Found("message boxes shown", std::to_string(n), std::to_string(s.args[0].number));
       }},
      {"expect launch @launch @text @rest", Kind::kExpect, DoExpectLaunch},
      {"expect no-more-launches", Kind::kExpect, DoExpectNoMoreLaunches},
      {"expect launch-count @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         size_t n = r.driver.Launches().size();
         if (static_cast<int64_t>(n) == s.args[0].number) return ActionResult::Ok();
         return Found("launches made", std::to_string(n), std::to_string(s.args[0].number));
       }},
      {"expect clock @text @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         DateTime want;
         if (!ParseDateTime(s.args[0].text, s.args[1].text, want)) {
           return ActionResult::Fail("a time is written 2026-04-01 09:00:00");
         }
         DateTime now = r.driver.Clock().Now();
         // Compared as text down to the millisecond: a wanted time without a fraction fails if the
         // clock stands at .500.
         if (ShowTime(now) == ShowTime(want)) return ActionResult::Ok();
         return Found("the clock", ShowTime(now), ShowTime(want));
       }},
      {"expect result @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         if (!r.lastResult) return ActionResult::Fail("no routine was called");
         if (*r.lastResult == s.args[0].number) return ActionResult::Ok();
         return Found("the routine's result", std::to_string(*r.lastResult),
                      std::to_string(s.args[0].number));
       }},
      {"expect running", Kind::kExpect,
       [](Runner& r, const Step&) { return ExpectState(r, RunState::kRunning, "running"); }},
      {"expect ended closed", Kind::kExpect,
       [](Runner& r, const Step&) {
         return ExpectState(r, RunState::kClosed, "ended: the window closed");
       }},
      {"expect ended overlay", Kind::kExpect,
       [](Runner& r, const Step&) {
         return ExpectState(r, RunState::kOverlay, "ended: an overlay launch");
       }},
      {"expect ended second-instance", Kind::kExpect,
       [](Runner& r, const Step&) {
         return ExpectState(r, RunState::kSecondInstance, "ended: a second instance");
       }},
      {"expect exit code @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         std::optional<int> code = r.driver.ExitCode();
         // With no exit code, the message adds the state of the run, which tells a program still
         // running from one that was never started.
         if (!code) return Found("the exit code", "none (" + ShowState(r.driver) + ")",
                                 std::to_string(s.args[0].number));
         if (*code == s.args[0].number) return ActionResult::Ok();
         return Found("the exit code", std::to_string(*code), std::to_string(s.args[0].number));
       }},
      {"expect folder exists @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         if (r.driver.FolderExists(U16(s.args[0].text))) return ActionResult::Ok();
         return ActionResult::Fail("no folder " + s.args[0].text);
       }},
      {"expect folder missing @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         if (!r.driver.FolderExists(U16(s.args[0].text))) return ActionResult::Ok();
         return ActionResult::Fail("the folder " + s.args[0].text + " exists");
       }},
      {"expect file exists @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         if (r.driver.FileExists(U16(s.args[0].text))) return ActionResult::Ok();
         return ActionResult::Fail("no file " + s.args[0].text);
       }},
      {"expect file missing @text", Kind::kExpect,
       [](Runner& r, const Step& s) {
         if (!r.driver.FileExists(U16(s.args[0].text))) return ActionResult::Ok();
         return ActionResult::Fail("the file " + s.args[0].text + " exists");
       }},
      {"expect file text @text @text", Kind::kExpect, DoExpectFileText},
      {"expect file line @text @int @text", Kind::kExpect, DoExpectFileLine},
      {"expect file contains @text @text", Kind::kExpect, DoExpectFileContains},
      {"expect file bytes @text @text", Kind::kExpect, DoExpectFileBytes},
      {"expect file size @text @int", Kind::kExpect,
       [](Runner& r, const Step& s) {
         // A negative size means there is no such file. It is tested before the comparison,
         // because the script may itself write a negative number and would otherwise match it.
         int64_t size = r.driver.Files().Size(U16(s.args[0].text));
         if (size < 0) return ActionResult::Fail("no file " + s.args[0].text);
         if (size == s.args[1].number) return ActionResult::Ok();
         return Found("size of " + s.args[0].text, std::to_string(size),
                      std::to_string(s.args[1].number));
       }},
  };
  return commands;
}

// ---- Matching a line to a command ----

std::vector<std::string> Elements(std::string_view form) {
  // The words come from operator>>, so none of them is empty and callers can read the first
  // character of each without a test.
  std::vector<std::string> out;
  std::istringstream in{std::string(form)};
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// Declared ahead because the two functions call each other: MatchFrom tries the rows through
// MatchCommand, which needs MatchFrom again for @action.
bool MatchFrom(const std::vector<Token>& tokens, size_t from, bool actionsOnly, Step& step);

// Walks the form and the tokens side by side. command and args are stored only on a full match, so
// MatchFrom can try row after row on the same Step. For "pick List 3" the word pick equals the
// literal, List becomes args[0], and 3 becomes args[1] with isIndex set and number 3; no token is
// left, so the row matches.
bool MatchCommand(const Command& cmd, const std::vector<Token>& tokens, size_t from, Step& step) {
  std::vector<std::string> elements = Elements(cmd.form);
  std::vector<Arg> args;
  size_t t = from;
  for (size_t e = 0; e < elements.size(); ++e) {
    const std::string& el = elements[e];
    // Must be the last element of a form, since it takes all tokens that remain. It is handled
    // before the test for running out of tokens, so that "start" with nothing after it matches
    // with an empty list.
    if (el == "@rest") {
      Arg a;
      for (; t < tokens.size(); ++t) a.rest.push_back(tokens[t].text);
      args.push_back(std::move(a));
      continue;
    }
    if (el == "@action") {
      auto inner = std::make_shared<Step>();
      inner->line = step.line;
      inner->source = step.source;
      // Passing true limits the search to user actions. No action form contains @action itself, so
      // the recursion ends after one level and "expect refused expect ..." does not match.
      if (!MatchFrom(tokens, t, true, *inner)) return false;
      step.inner = inner;
      t = tokens.size();
      continue;
    }
    if (t >= tokens.size()) return false;
    const Token& tok = tokens[t++];
    if (el[0] != '@') {
      // Command words must be bare: updown Spin "up" does not match the row that ends in up.
      if (tok.quoted || tok.text != el) return false;
      continue;
    }
    Arg a;
    a.text = tok.text;
    a.quoted = tok.quoted;
    if (el == "@name") {
      // @name refuses an empty text because it has to name something. @text accepts any token,
      // quoted or not, and so has an empty branch below.
      if (tok.text.empty()) return false;
    } else if (el == "@text") {
    } else if (el == "@int") {
      if (tok.quoted || !ParseInt(tok.text, a.number)) return false;
    } else if (el == "@bool") {
      if (tok.quoted) return false;
      if (tok.text == "yes" || tok.text == "true") a.flag = true;
      else if (tok.text == "no" || tok.text == "false") a.flag = false;
      else return false;
    } else if (el == "@key") {
      if (tok.quoted || !ParseKey(tok.text, a.key, a.shift)) return false;
    } else if (el == "@box") {
      if (tok.quoted || !ParseBoxKind(tok.text, a.box)) return false;
    } else if (el == "@answer") {
      if (tok.quoted || !ParseAnswer(tok.text, a.answer)) return false;
    } else if (el == "@launch") {
      if (tok.quoted || !ParseLaunchKind(tok.text, a.launch)) return false;
    } else if (el == "@item") {
      // This element does not reject a token: what is not a bare number stays a text. number is
      // then 0, so a handler has to look at isIndex first.
      a.isIndex = !tok.quoted && ParseInt(tok.text, a.number);
    } else {
      // An element this chain does not know makes its row impossible to match, so a new kind of
      // element needs a branch here as well as its wording in Usage.
      return false;
    }
    args.push_back(std::move(a));
  }
  // Tokens left over mean that the row does not fit. This keeps forms with the same beginning
  // apart by length, such as "caret @name @int" and "caret @name @int @int".
  if (t != tokens.size()) return false;
  step.command = &cmd;
  step.args = std::move(args);
  return true;
}

bool MatchFrom(const std::vector<Token>& tokens, size_t from, bool actionsOnly, Step& step) {
  for (const Command& cmd : Commands()) {
    if (actionsOnly && cmd.kind != Kind::kAction) continue;
    if (MatchCommand(cmd, tokens, from, step)) return true;
  }
  return false;
}

// Rewrites a form in the wording shown to the author of a script. Literal words pass through as
// they are, and so would an element without a branch here.
std::string Usage(std::string_view form) {
  std::string out;
  for (const std::string& el : Elements(form)) {
    std::string word = el;
    if (el == "@name") word = "NAME";
    else if (el == "@text") word = "TEXT";
    else if (el == "@int") word = "NUMBER";
    else if (el == "@bool") word = "yes|no";
    else if (el == "@key") word = "KEY";
    else if (el == "@box") word = "info|warning|error|confirm|confirm-cancel";
    else if (el == "@answer") word = "yes|no|ok|cancel";
    else if (el == "@launch") word = "overlay|wait|document|url";
    else if (el == "@item") word = "INDEX|TEXT";
    else if (el == "@rest") word = "TEXT...";
    else if (el == "@action") word = "ACTION...";
    out += (out.empty() ? "" : " ") + word;
  }
  return out;
}

// Why no command matches: the forms that share the line's leading words.
std::string NoMatch(const std::vector<Token>& tokens) {
  // best is the highest number of leading words matched so far, and near holds the rows that reach
  // it. A better row empties the list, an equal one joins it.
  size_t best = 0;
  std::vector<const Command*> near;
  for (const Command& cmd : Commands()) {
    std::vector<std::string> el = Elements(cmd.form);
    size_t n = 0;
    // Counting stops at the first @ element, so only command words are scored. "expect box info"
    // scores 2 on the two rows that begin with "expect box" and 1 on the other expect rows, so
    // just those two forms are listed.
    while (n < el.size() && n < tokens.size() && el[n][0] != '@' && !tokens[n].quoted &&
           tokens[n].text == el[n]) {
      ++n;
    }
    if (n == 0) continue;
    if (n > best) {
      best = n;
      near.clear();
    }
    if (n == best) near.push_back(&cmd);
  }
  if (near.empty()) {
    // Reading tokens[0] needs at least one token; Parse skips lines that have none before it comes
    // here.
    return "unknown command " + (tokens[0].quoted ? "\"" + tokens[0].text + "\"" : tokens[0].text);
  }
  std::string out = "no form of this command matches; it is written:";
  for (const Command* cmd : near) out += "\n      " + Usage(cmd->form);
  // A score of 2 means that two words matched, so tokens[1] exists.
  if (best == 2 && tokens[0].text == "expect" && tokens[1].text == "refused") {
    out += "\n    (with one of the user actions after \"expect refused\")";
  }
  return out;
}

// The outcome of reading a script. A line with a fault adds one error and no step, blank and
// comment lines add neither, and both lists are in line order.
struct Parsed {
  std::vector<Step> steps;
  std::vector<ScenarioFailure> errors;
};

Parsed Parse(std::string_view text, std::string_view file) {
  Parsed p;
  // Left in place, a byte order mark would become part of the first token and keep the first line
  // from matching.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNo = 0;
  size_t pos = 0;
  // pos may equal the size, which gives an empty last line after a final \n; it has no tokens and
  // is skipped. Setting pos to the size plus one after the last line is what ends the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.size() - pos
                                                                          : nl - pos);
    ++lineNo;
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    // Lets files with CRLF line ends work. Tokenize does not count \r as a blank, so it would
    // stick to a bare last token or make a closing quote an error.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Defined after the \r is cut, so the quoted source line is the trimmed one. It copies the
    // file name and the line because both are views into the caller's data.
    auto fail = [&](std::string why) {
      p.errors.push_back({std::string(file), lineNo, std::move(why), std::string(line)});
    };
    // Checking line by line is enough, because the byte \n cannot be part of a multi-byte
    // sequence. It is done before any token is made, since tokens are later converted from UTF-8
    // to UTF-16.
    if (!ValidUtf8(line)) {
      fail("the line is not valid UTF-8");
      continue;
    }
    std::vector<Token> tokens;
    std::string why;
    if (!Tokenize(line, tokens, why)) {
      fail(why);
      continue;
    }
    if (tokens.empty()) continue;
    Step step;
    step.line = lineNo;
    step.source = std::string(line);
    if (!MatchFrom(tokens, 0, false, step)) {
      fail(NoMatch(tokens));
      continue;
    }
    p.steps.push_back(std::move(step));
  }
  return p;
}

}  // namespace

std::string ScenarioResult::Report() const {
  std::string out;
  for (const ScenarioFailure& f : failures) {
    if (f.line > 0) {
      out += f.file + ":" + std::to_string(f.line) + ": " + f.message + "\n";
      if (!f.source.empty()) out += "    | " + f.source + "\n";
    } else {
      out += f.file + ": at the end: " + f.message + "\n";
    }
  }
  return out;
}

// Reads the script without creating a Runner. It finds lines that fit no form, but not values that
// a handler turns down when it runs, such as bad hex digits or a wrong date.
std::vector<ScenarioFailure> CheckScenarioText(std::string_view text, std::string_view file) {
  return Parse(text, file).errors;
}

ScenarioResult RunScenarioText(std::string_view text, std::string_view file,
                               const ScenarioOptions& options) {
  ScenarioResult result;
  Parsed parsed = Parse(text, file);
  if (!parsed.errors.empty()) {
    result.failures = std::move(parsed.errors);
    return result;
  }
  Runner runner(options, std::string(file));
  auto fail = [&](const Step* step, std::string message) {
    result.failures.push_back({std::string(file), step != nullptr ? step->line : 0,
                               std::move(message), step != nullptr ? step->source : ""});
  };
  // Returns before the checks at the end, as no step has run that could have shown a box or queued
  // an answer.
  if (!runner.driver.SetupError().empty()) {
    fail(nullptr, "the driver could not be set up: " + runner.driver.SetupError());
    return result;
  }
  for (const Step& step : parsed.steps) {
    const Command& cmd = *step.command;
    // The state is read again for each step. "start" is a setup command too, so a second one is
    // refused once the first has moved the state on.
    if (cmd.kind == Kind::kSetup && runner.driver.State() != RunState::kNotStarted) {
      fail(&step, "this command must come before the start");
      break;
    }
    // Counts the steps handed to a handler: one that fails is included, a setup command refused
    // above is not. "expect refused" counts once, although it runs a second handler inside.
    ++result.commandsRun;
    ActionResult r = cmd.run(runner, step);
    if (r) continue;
    fail(&step, r.message);
    // After a failed setup command or action, the steps that follow would test a state the script
    // was not written for. "expect refused" is of kind kExpect, so the run goes on even when its
    // action went through and changed the program.
    if (cmd.kind != Kind::kExpect) break;
  }
  // These last checks also run after a break. A scenario that stopped early can therefore report
  // unused answers on top of the failure that stopped it, because the steps that would have used
  // them did not run.
  if (!runner.allowUnexpected) {
    for (const ScriptedMessageBoxes::Shown& box : runner.driver.Boxes().unexpected()) {
      fail(nullptr, "a message box came with no fitting answer queued: " + ShowBox(box) +
                        " (answered " + (box.answer == MsgAnswer::kNo ? "no" : "ok") + ")");
    }
  }
  if (size_t left = runner.driver.Boxes().pendingAnswers(); left > 0) {
    fail(nullptr, std::to_string(left) + " queued answer" + (left == 1 ? " was" : "s were") +
                      " never used");
  }
  return result;
}

ScenarioResult RunScenarioFile(const std::string& path, const ScenarioOptions& options) {
  // Binary mode hands the bytes over as they are; on Windows, text mode would translate line ends
  // and could stop at a Ctrl-Z. Parse deals with \r itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ScenarioResult result;
    result.failures.push_back({path, 0, "cannot read the scenario file", ""});
    return result;
  }
  std::ostringstream text;
  // For an empty file this sets the stream's fail bit, but str() still gives an empty string,
  // which runs as a scenario with no steps.
  text << in.rdbuf();
  // The temporary string lives until the call returns, so the views taken from it hold throughout
  // the run, and the failures in the result are copies.
  return RunScenarioText(text.str(), path, options);
}

}  // namespace kv
