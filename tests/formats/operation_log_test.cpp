/*
 * Runs LoadLogSettings and WriteLogLine over a temporary folder tree that plays the mapped drives,
 * then compares the bytes of the day file. A typical test puts a settings file in place or leaves
 * it out, loads it into a LogState, writes entries through that same state and reads the log back.
 * Loading comes first because the state carries the file path, switches and level that the write
 * relies on. Clock, computer and user are fixed, so whole lines can be spelled out. The last part
 * lets two child processes append to one file at once.
 */
#include "formats/operation_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/posix_files.h"
#include "platform/services.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "testing/test_services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Month, day, hour, minute and second are single digits, so a lost leading zero would show both in
// the name 20260906.log and in the time 09:05:07.
const DateTime kStart{2026, 9, 6, 9, 5, 7, 0};

// Services over a drive tree whose business-data drive is "E:", with the
// settings and log folders in place.
class LogWorld {
 public:
  explicit LogWorld(std::string dosdevices, std::u16string computer = u"PC-07",
                    std::u16string user = u"librarian")
      : files_(DriveMap(std::move(dosdevices))), clock_(kStart),
        system_(std::move(computer), std::move(user), "/") {
    // Services receives the addresses of the sibling members, so it may be used only while this
    // LogWorld lives, and a copied LogWorld would still point into the one it was copied from.
    services_.files = &files_;
    services_.clock = &clock_;
    services_.system = &system_;
  }
  Services& services() { return services_; }
  ManualClock& clock() { return clock_; }

 private:
  PosixFiles files_;
  ManualClock clock_;
  FixedSystemInfo system_;
  Services services_;
};

// Gives each test its own drive tree, so log lines and settings never carry over from one test to
// the next.
class OperationLogTest : public ::testing::Test {
 protected:
  OperationLogTest() {
    std::string pattern = (fs::temp_directory_path() / "kvoplog.XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer it is given, which is why the pattern is a
    // modifiable string and not a literal.
    root_ = ::mkdtemp(pattern.data());
    fs::create_directories(Host("c:"));
    fs::create_directories(Host("e:/KURAVELGYO/KVI"));
    fs::create_directories(Host("e:/KURAVELGYO/KVLGS41"));
    world_ = std::make_unique<LogWorld>(Dos());
  }
  ~OperationLogTest() override {
    world_.reset();
    // The error_code overload keeps a failed clean-up from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string Dos() const { return root_ + "/dosdevices"; }
  std::string Host(const std::string& rel) const { return Dos() + "/" + rel; }
  // Passing nullopt leaves no settings file at all, which exercises the built-in defaults; an
  // empty string leaves an empty file. The temporary stream closes at the end of its statement, so
  // the bytes are on disk before the settings are loaded.
  void Settings(const std::optional<std::string>& bytes) const {
    fs::remove(Host("e:/KURAVELGYO/KVI/logenv41.txt"));
    if (bytes) std::ofstream(Host("e:/KURAVELGYO/KVI/logenv41.txt"), std::ios::binary) << *bytes;
  }
  // A file that does not exist reads as "", so comparing with "" accepts both a missing and an
  // empty log. Tests that care about the difference ask fs::exists.
  std::string LogBytes(const std::string& name = "20260906.log") const {
    std::ifstream in(Host("e:/KURAVELGYO/KVLGS41/" + name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void ClearLog() const { fs::remove(Host("e:/KURAVELGYO/KVLGS41/20260906.log")); }
  // Loads the settings and writes one entry of LEVEL with ASCII texts.
  void LoadAndWrite(LogState& log, int level) {
    // 19 is the program number: it selects the settings line that starts with 19 and is also
    // printed as the second field of an entry.
    LoadLogSettings(world_->services(), log, u"E:", 19);
    WriteLogLine(world_->services(), log, level, u"106", u"002", u"msg", u"det");
  }

  std::string root_;
  std::unique_ptr<LogWorld> world_;
};

TEST_F(OperationLogTest, DefaultLineIsByteExactCp932) {
  Settings(std::nullopt);
  LogState log;
  LoadLogSettings(world_->services(), log, u"E:", 19);
  WriteLogLine(world_->services(), log, 0, u"106", u"002", u"メニュー起動", u"19");
  EXPECT_EQ(LogBytes(), "") << "level 0 is below the default level";
  WriteLogLine(world_->services(), log, 6, u"106", u"002", u"メニュー起動", u"19");
  // The time field is taken at each write, so moving the clock after loading changes the second
  // line only.
  world_->clock().Set({2026, 9, 6, 17, 30, 0, 0});
  WriteLogLine(world_->services(), log, 9, u"116", u"821", u"基本書誌不在", u"123/-4");
  EXPECT_EQ(LogBytes(),
            "09:05:07,19,106,002,\x83\x81\x83\x6a\x83\x85\x81\x5b\x8b\x4e\x93\xae,19,"
            "PC-07,librarian\r\n"
            "17:30:00,19,116,821,\x8a\xee\x96\x7b\x8f\x91\x8e\x8f\x95\x73\x8d\xdd,123/-4,"
            "PC-07,librarian\r\n");
}

// Switches and fields do not pair one to one. The first four govern time, program number and the
// two codes; the fifth governs message and detail together, the sixth the computer and the seventh
// the user. So "11111010" loses only PC-07. A field that is off still leaves its comma, which
// keeps later fields in their columns.
TEST_F(OperationLogTest, SwitchesGovernTheirFields) {
  const struct {
    std::string switches;
    std::string line;
  } cases[] = {
      {"11111111", "09:05:07,19,106,002,msg,det,PC-07,librarian\r\n"},
      {"10011111", "09:05:07,,,002,msg,det,PC-07,librarian\r\n"},
      {"11110011", "09:05:07,19,106,002,,,,librarian\r\n"},
      {"11111100", "09:05:07,19,106,002,msg,det,PC-07,\r\n"},
      {"11111010", "09:05:07,19,106,002,msg,det,,librarian\r\n"},
      {"11111110", "09:05:07,19,106,002,msg,det,PC-07,librarian\r\n"},  // eighth not read
      {"00000000", ",,,,,,,\r\n"},
      {"2111111x", ",19,106,002,msg,det,PC-07,librarian\r\n"},  // only "1" switches a field on
      {"1111", "09:05:07,19,106,002,,,,\r\n"},        // missing characters count as "0"
      {"\"\"", ",,,,,,,\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    Settings("19,x," + c.switches + ",1\r\n");
    // Entries are appended, so without this the lines of the previous case would still be in the
    // file.
    ClearLog();
    LogState log;
    LoadAndWrite(log, 6);
    EXPECT_EQ(LogBytes(), c.line);
  }
}

// The setting is not a plain minimum: 0 writes nothing, 1 writes entries from 6 up, 2 from 1 up,
// and 3 or more, or a negative number, writes everything. Entry level -1 tells 2 from 3, and the
// pair 5 and 6 marks the edge for 1.
TEST_F(OperationLogTest, LevelFilter) {
  const int kEntryLevels[] = {-1, 0, 1, 2, 5, 6, 9};
  const struct {
    std::optional<std::string> level;  // fourth field; none: no settings file
    std::vector<int> written;
  } cases[] = {
      {std::nullopt, {6, 9}},
      {"0", {}},
      {"1", {6, 9}},
      {"2", {1, 2, 5, 6, 9}},
      {"3", {-1, 0, 1, 2, 5, 6, 9}},
      {"9", {-1, 0, 1, 2, 5, 6, 9}},
      {"-1", {-1, 0, 1, 2, 5, 6, 9}},
      {"99999999999999999999", {-1, 0, 1, 2, 5, 6, 9}},
      {"abc", {}},  // reads as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level ? *c.level : "no file");
    Settings(c.level ? std::optional<std::string>("19,x,00100000," + *c.level + "\r\n")
                     : std::nullopt);
    ClearLog();
    LogState log;
    LoadLogSettings(world_->services(), log, u"E:", 19);
    // The default switches would print the other fields too. Changing them after loading works
    // because the write consults the state, and it lets this case share the expected text below.
    if (!c.level) log.logSwitches = u"00100000";  // the site field alone
    for (int level : kEntryLevels)
      WriteLogLine(world_->services(), log, level, u"L" + IntText(level), u"", u"", u"");
    std::string expected;
    // Two commas stand before the site field and five after it, so level 6 gives ",,L6,,,,,".
    for (int level : c.written) expected += ",,L" + std::to_string(level) + ",,,,,\r\n";
    EXPECT_EQ(LogBytes(), expected);
  }
}

// Two-field lines turn logging off ("0,9") or on ("1,5"), and the later one wins. Blanks around
// the fields do not matter, but "09" does not count as "9" there, whereas "019" does match program
// 19.
TEST_F(OperationLogTest, SettingsLinesReadInOrder) {
  const struct {
    const char* settings;
    bool written;       // an entry of level 2
    const char* line;   // with the switches in force
  } cases[] = {
      // Off, and this program's line sets the level but does not switch it on.
      {"0,9\r\n19,x,11111111,2\r\n", false, ""},
      {"0,9\r\n", false, ""},
      {"0,9\r\n1,5\r\n19,x,11111111,2\r\n", true, "09:05:07,19,106,002,msg,det,PC-07,librarian"},
      {"1,5\r\n19,x,11111111,2\r\n", true, "09:05:07,19,106,002,msg,det,PC-07,librarian"},
      {"0,09\r\n19,x,11111111,2\r\n", true, "09:05:07,19,106,002,msg,det,PC-07,librarian"},
      {" 0 , 9 \r\n19,x,11111111,2\r\n", false, ""},
      // The first line of this program ends the reading.
      {"19,x,00010000,2\r\n0,9\r\n19,x,11111111,0\r\n", true, ",,,002,,,,"},
      // Other programs' lines, three-field and five-field lines are passed over.
      {"18,x,11111111,0\r\n0,9,1\r\n19,x,1,1,1\r\n019,,00010000,2\r\n", true, ",,,002,,,,"},
      // Logging on by default; no line for this program keeps level 1.
      {"7,x,11111111,3\r\n", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    Settings(std::string(c.settings));
    ClearLog();
    LogState log;
    // Level 2 is dropped at the default level 1 and written at level 2, so the outcome shows
    // whether this program's line was taken as well as whether logging is on.
    LoadAndWrite(log, 2);
    EXPECT_EQ(LogBytes(), c.written ? std::string(c.line) + "\r\n" : "");
  }
}

// No control character in a message or detail can split a line or forge
// another; commas stay as they are.
TEST_F(OperationLogTest, ControlCharactersBecomeBlanksCommasStay) {
  Settings(std::nullopt);
  LogState log;
  LoadLogSettings(world_->services(), log, u"E:", 19);
  WriteLogLine(world_->services(), log, 6, u"104", u"236", u"他メニューからの起動",
               u"123/sk\r\n09:00:00,19,106,002,forged,x,PC,root");
  // The literal is split after \x01 because the hex escape would otherwise swallow the 2. Both
  // codes are cleaned like the message and detail, and 0x7F is kept.
  WriteLogLine(world_->services(), log, 9, u"1\t6", u"0\x01""2", u"a\nb", u"x,y\rz\x1f\x7f");
  EXPECT_EQ(LogBytes(),
            "09:05:07,19,104,236,\x91\xbc\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xa9\x82\xe7"
            "\x82\xcc\x8b\x4e\x93\xae,123/sk  09:00:00,19,106,002,forged,x,PC,root,"
            "PC-07,librarian\r\n"
            "09:05:07,19,1 6,0 2,a b,x,y z \x7f,PC-07,librarian\r\n");
}

TEST_F(OperationLogTest, NamesThatCannotBeReadAndUnmappableText) {
  // The empty computer name must come out as dashes, just like the user name that is already given
  // as dashes.
  world_ = std::make_unique<LogWorld>(Dos(), u"", u"----");
  Settings(std::nullopt);
  LogState log;
  LoadLogSettings(world_->services(), log, u"E:", 19);
  // The emoji takes two UTF-16 units but yields one question mark, so replacement goes by
  // character.
  WriteLogLine(world_->services(), log, 6, u"105", u"605", u"\u00a5\U0001F600", u"-1");
  EXPECT_EQ(LogBytes(), "09:05:07,19,105,605,??,-1,----,----\r\n");
}

// The file is named once, by the day the program started.
TEST_F(OperationLogTest, RunPastMidnightKeepsTheStartDay) {
  Settings(std::nullopt);
  world_->clock().Set({2026, 9, 6, 23, 59, 0, 0});
  LogState log;
  LoadLogSettings(world_->services(), log, u"E:", 19);
  // The path was settled by the load, so only the time field follows the clock past midnight.
  world_->clock().Set({2026, 9, 7, 0, 1, 0, 0});
  WriteLogLine(world_->services(), log, 6, u"117", u"003", u"end", u"-");
  EXPECT_EQ(log.logFilePath, u"E:\\KURAVELGYO\\KVLGS41\\20260906.log");
  EXPECT_EQ(LogBytes("20260906.log"), "00:01:00,19,117,003,end,-,PC-07,librarian\r\n");
  EXPECT_FALSE(fs::exists(Host("e:/KURAVELGYO/KVLGS41/20260907.log")));
}

// A log call never fails its caller: before the settings are read, with the
// log folder missing, and on a drive that is not mapped, nothing is written
// and nothing is made.
TEST_F(OperationLogTest, LinesThatCannotBeWrittenAreDropped) {
  LogState before;
  WriteLogLine(world_->services(), before, 9, u"101", u"655", u"x", u"y");
  EXPECT_FALSE(fs::exists(Host("e:/KURAVELGYO/KVLGS41/20260906.log")));

  fs::remove_all(Host("e:/KURAVELGYO/KVLGS41"));
  LogState log;
  LoadLogSettings(world_->services(), log, u"E:", 19);
  WriteLogLine(world_->services(), log, 9, u"101", u"655", u"x", u"y");
  EXPECT_FALSE(fs::exists(Host("e:/KURAVELGYO/KVLGS41")));

  LogState unmapped;
  LoadLogSettings(world_->services(), unmapped, u"Q:", 19);
  WriteLogLine(world_->services(), unmapped, 9, u"101", u"655", u"x", u"y");
  // Logging is still enabled here, so the entry is lost at the write and not because the settings
  // turned it off.
  EXPECT_EQ(unmapped.logEnabled, 1);

  // With no file, clock or system service plugged in, both calls must still return, and the user
  // name falls back to dashes.
  Services none;
  LogState bare;
  LoadLogSettings(none, bare, u"E:", 19);
  WriteLogLine(none, bare, 9, u"101", u"655", u"x", u"y");
  EXPECT_EQ(bare.logUserName, u"----");
}

// An empty prefix: the log lives on the current drive.
TEST_F(OperationLogTest, EmptyPrefixUsesTheCurrentDrive) {
  fs::create_directories(Host("c:/KURAVELGYO/KVI"));
  fs::create_directories(Host("c:/KURAVELGYO/KVLGS41"));
  std::ofstream(Host("c:/KURAVELGYO/KVI/logenv41.txt"), std::ios::binary)
      << "19,x,00110000,3\r\n";
  LogState log;
  LoadLogSettings(world_->services(), log, u"", 19);
  // A level 0 entry needs level 3, so its presence proves that the settings too were read from the
  // current drive.
  WriteLogLine(world_->services(), log, 0, u"106", u"002", u"m", u"d");
  std::ifstream in(Host("c:/KURAVELGYO/KVLGS41/20260906.log"), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), ",,106,002,,,,\r\n");
}

TEST(SetTodayTextTest, NoLeadingZeros) {
  const struct {
    DateTime now;
    std::u16string text;
  } cases[] = {
      {{2026, 9, 6, 0, 0, 0, 0}, u"2026/9/6"},
      {{2026, 12, 31, 23, 59, 59, 0}, u"2026/12/31"},
      {{2027, 1, 10, 8, 0, 0, 0}, u"2027/1/10"},
  };
  for (const auto& c : cases) {
    ManualClock clock(c.now);
    Services s;
    // The clock is the only service supplied; the date text needs no other.
    s.clock = &clock;
    LogState log;
    SetTodayText(s, log);
    EXPECT_EQ(log.todayText, c.text);
  }
}

// ---- Two real processes appending to one day file -------------------------

constexpr int kLinesPerWriter = 200;
constexpr size_t kPadding = 3000;  // longer than a pipe buffer's atomic write

// args: dosdevices folder, writer tag ("A" or "B").
KV_CHILD("oplog-writer", args) {
  // The exit code tells the parent what went wrong: 2 for wrong arguments, 3 when the other writer
  // did not show up in time.
  if (args.size() != 2) return 2;
  LogWorld world(args[0], u"PC-" + FromUtf8(args[1]), u"user");
  LogState log;
  LoadLogSettings(world.services(), log, u"E:", 19);
  std::u16string tag = FromUtf8(args[1]);
  std::u16string padding(kPadding, tag[0]);
  // Both writers start together: each announces itself and spins until the
  // other has too, so their appends really overlap.
  std::string ready = args[0] + "/ready-";
  std::ofstream(ready + args[1]).put('x');
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(fs::exists(ready + "A") && fs::exists(ready + "B"))) {
    if (std::chrono::steady_clock::now() > deadline) return 3;
    std::this_thread::yield();
  }
  for (int i = 0; i < kLinesPerWriter; ++i)
    WriteLogLine(world.services(), log, 6, u"900", u"901", tag + IntText(i), padding);
  return 0;
}

TEST_F(OperationLogTest, TwoProcessesNeverTearALine) {
  Settings(std::nullopt);
  // Both children must be running before either is waited for; waiting for A first would leave it
  // spinning until its deadline.
  pid_t a = kvtest::StartChild("oplog-writer", {Dos(), "A"});
  pid_t b = kvtest::StartChild("oplog-writer", {Dos(), "B"});
  ASSERT_EQ(kvtest::WaitChild(a), 0);
  ASSERT_EQ(kvtest::WaitChild(b), 0);

  std::string bytes = LogBytes();
  // Next expected number for A and for B. The writers may interleave freely, but each one's own
  // lines must appear in order.
  int next[2] = {0, 0};
  size_t pos = 0;
  int lines = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "a line without its end at " << pos;
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 2;
    ++lines;
    // "09:05:07,19,900,901," is 20 characters long, so index 20 is the first character of the
    // message, the writer's tag.
    ASSERT_GE(line.size(), 21u);
    char tag = line[20];
    ASSERT_TRUE(tag == 'A' || tag == 'B') << line.substr(0, 40);
    int& n = next[tag - 'A'];
    std::string expected = "09:05:07,19,900,901," + std::string(1, tag) + std::to_string(n) +
                           "," + std::string(kPadding, tag) + ",PC-" + tag + ",user";
    ASSERT_EQ(line, expected) << "line " << lines;
    ++n;
  }
  // Lines missing from a writer's end would pass the loop unnoticed, so the totals are checked as
  // well.
  EXPECT_EQ(next[0], kLinesPerWriter);
  EXPECT_EQ(next[1], kLinesPerWriter);
}

}  // namespace
}  // namespace kv
