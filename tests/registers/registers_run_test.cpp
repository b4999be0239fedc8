// The web-holdings pending list through whole runs of the program (the
// headless driver, the real start-up, activation and close): kept by a
// start-up that stopped early, carried across a close and a start, and
// flushed at close in the modes that flush.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cp932.h"
#include "registers/websyozou.h"
#include "startup/spine_fixture.h"

namespace kv {
namespace {

constexpr char kEntry[] = "Z:\\DATA\\gh\\ef\\0d,abcdefgh,002005,007,0012,10\r\n";

class PendingRunTest : public kvtest::SpineFixture {
 protected:
  void Prepare(int mode) {
    WriteCleanTree();
    std::filesystem::create_directories(d().Dosdevices() + "/z:/DATA/gh/ef");
    Setting(u"web_kyouyuu_env.txt",
            {u"1,0", u"2,Z", u"3," + IntText(mode), u"4,10", u"5,12,north"});
    Folder(u"C:\\KV41TMP");
    Put(kWebsyozouPendingPath, kEntry);
  }
  void Put(std::u16string_view path, const std::string& bytes) {
    ASSERT_EQ(d().Files().ReplaceWhole(path, bytes), FileStatus::kOk);
  }
  std::string Get(std::u16string_view path) {
    std::string bytes;
    d().Files().ReadWhole(path, bytes);
    return bytes;
  }
};

TEST_F(PendingRunTest, AStartUpThatStoppedEarlyKeepsThePendingFile) {
  Prepare(2);
  Remove(u"E:\\KURAVELGYO\\KVI\\ksysenv41.txt");  // stops after the transfer settings
  d().Start({u"19"});
  EXPECT_EQ(program().websyozou.websyozouMode, 2);
  EXPECT_EQ(program().websyozou.pendingListLoaded, 0);
  d().Close();
  EXPECT_EQ(Get(kWebsyozouPendingPath), kEntry);
  EXPECT_FALSE(d().Files().Exists(u"Z:\\DATA\\gh\\ef\\0d"));
}

TEST_F(PendingRunTest, TheCloseInEachMode) {
  const struct {
    int mode;
    bool sent;
  } cases[] = {{1, true}, {2, true}, {3, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Reset();
    Prepare(c.mode);
    ASSERT_TRUE(d().Start({u"19"}));
    EXPECT_EQ(d().Form().LBwebikkatu->Items().Count(), c.mode > 0 ? 1 : 0);
    ASSERT_TRUE(d().Close());
    EXPECT_EQ(Get(u"Z:\\DATA\\gh\\ef\\0d"), c.sent ? "abcdefgh,002005,007,0012,10\r\n" : "");
    // Mode 0 neither loads nor touches the file; the others save what is left.
    EXPECT_EQ(Get(kWebsyozouPendingPath), c.sent ? "" : kEntry);
  }
}

TEST_F(PendingRunTest, SwitchedOffDuringTheRunTheListIsStillSaved) {
  Prepare(3);
  ASSERT_TRUE(d().Start({u"19"}));
  d().Form().LBwebikkatu->Items().Add(u"Z:\\DATA\\gh\\ef\\0d,abcdefgh,002006,007,0012,30");
  N21Click(program());
  EXPECT_EQ(program().websyozou.websyozouMode, 0);
  ASSERT_TRUE(d().Close());
  EXPECT_EQ(Get(kWebsyozouPendingPath),
            std::string(kEntry) + "Z:\\DATA\\gh\\ef\\0d,abcdefgh,002006,007,0012,30\r\n");
  // The next start in the manual-batch mode has both.
  Reset();
  Prepare(3);
  Put(kWebsyozouPendingPath,
      std::string(kEntry) + "Z:\\DATA\\gh\\ef\\0d,abcdefgh,002006,007,0012,30\r\n");
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_EQ(d().Form().LBwebikkatu->Items().Count(), 2);
  EXPECT_EQ(d().Form().Lwebmode->Caption(), u"共有サーバー / 転送ドライブ Z: / 手動転送");
  EXPECT_TRUE(d().Form().N17->Checked());
}


// The queue worked off through the panel: the line taken opens its number as
// if scanned, and the save of that number marks the line done.
TEST_F(PendingRunTest, ALineTakenFromTheQueueIsMarkedDoneByItsSave) {
  WriteCleanTree();
  const std::u16string queue = u"D:\\KURAVELDAT\\再登録41n.kvi";
  Put(queue, EncodeCp932(u"12,1,0,,0\r\n13,10,0,,0\r\n"));
  ASSERT_TRUE(d().Start({u"19"}));
  EXPECT_EQ(d().Form().LsaiNum->Caption(), u"2 件");
  ASSERT_TRUE(d().Click("N14"));
  ASSERT_TRUE(d().Form().Psai->Visible());
  ASSERT_TRUE(d().Pick("LBsai", 0));
  ASSERT_TRUE(d().Click("BsaiOK"));
  EXPECT_FALSE(d().Form().Psai->Visible());
  EXPECT_EQ(record().tourokuNumber, 12);
  EXPECT_EQ(program().registers.saitourokuMode, 1);
  EXPECT_EQ(d().Form().BsaiOK->Tag(), 0);
  d().Boxes().Clear();
  d().Boxes().Answer(MsgAnswer::kYes);  // holdings fields left empty: save anyway
  ASSERT_TRUE(d().Click("Btouroku"));
  EXPECT_EQ(DecodeCp932(Get(queue)), u"000012,1,0,,1,再登録済み\r\n000013,10,0,,0,/費目不明/\r\n");
  EXPECT_EQ(d().Form().BsaiOK->Tag(), -1);
  EXPECT_EQ(program().registers.saitourokuMode, 0);
}

}  // namespace
}  // namespace kv
