// The index words of a save on the form, written at once or queued until the
// close, byte for byte in the bucket files; the word dictionaries' effects.
#include "index/index_words.h"

#include "formats/index_buckets.h"
#include "formats/zenbun_files.h"
#include "index/index_fixture.h"
#include "index/word_dictionary_loaders.h"
#include "index/zenbun_lines.h"

namespace kv {
namespace {

using kvtest::IndexProgramTest;
using Words = std::vector<std::u16string>;
using BucketFiles = std::map<std::string, std::string>;

// The bucket of KEY as Buckets() names it: "d1/d2/d3".
std::string BucketName(std::u16string_view key) {
  const std::u16string path = IndexBucketOf(u"", key).path;
  std::string name = ToUtf8(path.substr(std::u16string(kIndexFolder).size() + 1));
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// The words of the record typed by SaveGuri, as the final step leaves them.
const Words kGuriWords = {u"20240315", u"913b", u"ぐりとぐら", u"なかがわりえこ", u"りえこ",
                          u"福音館書店"};

class IndexPipelineTest : public IndexProgramTest {
 protected:
  void SaveGuri(int accession = 2005) {
    TypeRecord(u"ぐりとぐら", u"なかがわ りえこ");
    ASSERT_EQ(Save(accession), kSaveDone);
  }
  // Three records of different words.
  void SaveThree() {
    SaveGuri(2005);
    TypeRecord(u"夏の庭", u"湯本 香樹実");
    ASSERT_EQ(Save(12), kSaveDone);
    TypeRecord(u"東京都の図書館", u"", u"年表あり");
    ASSERT_EQ(Save(999999), kSaveDone);
  }
  int IndexLineCount() {
    int lines = 0;
    for (const auto& [name, bytes] : Buckets()) lines += static_cast<int>(SplitLineViews(bytes).size());
    return lines;
  }
};

TEST_F(IndexPipelineTest, ImmediateSaveWritesEveryFinalWord) {
  SaveGuri();
  // The holdings classification 913 is a prefix of 913b, なかがわ of
  // なかがわりえこ; the repeated title goes.
  EXPECT_EQ(Items(form().LBindex), kGuriWords);
  BucketFiles expected;
  for (const auto& word : kGuriWords) {
    expected[BucketName(word)] = "2005," + EncodeCp932(word) + ",1\r\n";
  }
  EXPECT_EQ(Buckets(), expected);
  EXPECT_TRUE(boxes.shown().empty());
  // No lock is left behind, and the index wrote no log line.
  EXPECT_TRUE(std::filesystem::is_empty(tree.Host(u"C:\\KURAVELGYO\\HAITA41")));
  EXPECT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(program->lookup.fetchedSyosi.title, u"ぐりとぐら");
  EXPECT_EQ(program->index.indexBunruiText, u"913");
  EXPECT_EQ(program->index.indexBunruiLabelText, u"913b");

  // The same record saved again leaves every bucket as it was.
  SaveGuri();
  EXPECT_EQ(Buckets(), expected);
  // Another accession adds its line to the same buckets.
  SaveGuri(7);
  EXPECT_EQ(Buckets().at(BucketName(u"りえこ")),
            "2005," + EncodeCp932(u"りえこ") + ",1\r\n7," + EncodeCp932(u"りえこ") + ",1\r\n");
}

TEST_F(IndexPipelineTest, FullTextLinesOfTheSave) {
  SaveGuri();
  const std::u16string syosi = program->syosi.syosiRecordText;
  const std::u16string kobetu = program->storeState.kobetu.kobetuRecordText;
  EXPECT_EQ(tree.ReadHost(u"D:\\KURAVELDAT\\ZENBUNsyosi\\ZBbase0"),
            EncodeCp932(u"002005///" + syosi + u",$$002005\r\n"));
  EXPECT_EQ(tree.ReadHost(u"D:\\KURAVELDAT\\ZENBUNsyosi\\ZBkobetu0"),
            EncodeCp932(u"002005///" + syosi + u"///" + kobetu + u",$$002005\r\n"));
  EXPECT_EQ(tree.ReadHost(u"D:\\KURAVELDAT\\ZENBUNsyosi\\ZBtoukei0"),
            EncodeCp932(u"002005///" + kobetu + u",$$002005\r\n"));
}

TEST_F(IndexPipelineTest, FullTextLinesGoToTheNumberFoundAtStartUp) {
  for (int i = 0; i <= 2; ++i) {
    tree.WriteHost(ZenbunFilePath(u"D:", kZenbunBaseStem, i), "");
  }
  ASSERT_TRUE(program->steps.findLastZenbunBaseFile);
  EXPECT_EQ(program->steps.findLastZenbunBaseFile(*program), 0);
  EXPECT_EQ(program->index.zenbunFileNumber, 2);
  SaveGuri();
  EXPECT_EQ(SplitLineViews(tree.ReadHost(ZenbunFilePath(u"D:", kZenbunToukeiStem, 2))).size(), 1u);
  EXPECT_EQ(tree.ReadHost(ZenbunFilePath(u"D:", kZenbunBaseStem, 0)), "");
}

// Delayed mode: nothing is written by the saves; the close writes the queue
// in save order and leaves exactly the files the immediate mode leaves.
TEST_F(IndexPipelineTest, DelayedModeWritesTheSameFilesAtTheClose) {
  SaveThree();
  const BucketFiles immediate = Buckets();
  const int lines = IndexLineCount();
  std::filesystem::remove_all(tree.Host(u"D:\\KURAVELIDX"));

  Start();
  program->tanmatu.tienIndexFlag = 1;
  SaveThree();
  EXPECT_TRUE(Buckets().empty());
  const Words queue = Items(form().LBtienIndex);
  ASSERT_EQ(static_cast<int>(queue.size()), lines);
  EXPECT_EQ(queue.front(), u"2005,20240315");
  EXPECT_EQ(queue.back().substr(0, 7), u"999999,");

  ASSERT_TRUE(program->steps.writeTienIndexKeys);
  EXPECT_EQ(program->steps.writeTienIndexKeys(*program), 0);
  EXPECT_EQ(Buckets(), immediate);
  // Writing removes nothing from the queue; the cursor is normal again.
  EXPECT_EQ(Items(form().LBtienIndex), queue);
  EXPECT_EQ(program->application().Cursor(), CursorShape::kNormal);
  EXPECT_TRUE(boxes.shown().empty());
}

// A queued key holding a comma or a blank is written as the immediate mode
// writes it.
TEST_F(IndexPipelineTest, QueueLineSplitAtItsFirstComma) {
  form().LBtienIndex->Items().Add(u"12,a,b c");
  form().LBtienIndex->Items().Add(u"");
  form().LBtienIndex->Items().Add(u"12,ab");
  EXPECT_EQ(WriteTienIndexKeys(*program), 0);
  EXPECT_EQ(Buckets(), (BucketFiles{{BucketName(u"a,b"), "12,a,b c,1\r\n"}}));
}

TEST_F(IndexPipelineTest, RefusedLockLosesOnlyThatKey) {
  const IndexBucket guri = IndexBucketOf(u"", u"ぐりとぐら");
  tree.WriteHost(u"C:\\KURAVELGYO\\HAITA41\\" + guri.lockName + u"_H.txt", "3\r\n");
  SaveGuri();
  const BucketFiles buckets = Buckets();
  EXPECT_EQ(buckets.count(BucketName(u"ぐりとぐら")), 0u);
  EXPECT_EQ(buckets.size(), kGuriWords.size() - 1);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(LogLines().size(), 1u);
}

// A bucket that cannot be read: the other keys are written, and the pass
// reports the first error once, with one log line of the save.
TEST_F(IndexPipelineTest, UnreadableBucketReportedOnceAtTheEnd) {
  for (std::u16string_view key : {u"りえこ", u"ぐりとぐら"}) {
    std::filesystem::create_directories(tree.Host(u"D:" + IndexBucketOf(u"", key).path));
  }
  SaveGuri();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].kind, MsgKind::kError);
  EXPECT_NE(boxes.shown()[0].text.find(u"D:" + IndexBucketOf(u"", u"ぐりとぐら").path),
            std::u16string::npos);
  EXPECT_EQ(Buckets().size(), kGuriWords.size() - 2);
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "09:00:00,19,966,963,索引語登録失敗,2005/-3,PC-07,librarian");
  EXPECT_TRUE(std::filesystem::is_empty(tree.Host(u"C:\\KURAVELGYO\\HAITA41")));

  // The close's pass goes on past its errors as well, with its own line.
  boxes.Clear();
  program->tanmatu.tienIndexFlag = 1;
  SaveGuri(8);
  EXPECT_EQ(WriteTienIndexKeys(*program), kIndexReadFailed);
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(LogLines().back(), "09:00:00,19,970,963,索引語遅延書き込み失敗,2/-3,PC-07,librarian");
  EXPECT_EQ(SplitLineViews(Buckets().at(BucketName(u"福音館書店"))).size(), 2u);
}

// A record that gives no remainder writes nothing and leaves LBindex as it
// was; its full-text lines are still added.
TEST_F(IndexPipelineTest, UnenteredRecordGivesNoKeys) {
  SaveGuri();
  const BucketFiles before = Buckets();
  TypeRecord(u"夏の庭", u"", u"未入力資料");
  ASSERT_EQ(Save(12), kSaveDone);
  EXPECT_EQ(Buckets(), before);
  EXPECT_EQ(Items(form().LBindex), kGuriWords);
  EXPECT_EQ(SplitLineViews(tree.ReadHost(u"D:\\KURAVELDAT\\ZENBUNsyosi\\ZBbase0")).size(), 2u);
}

class WordDictionaryTest : public IndexPipelineTest {
 protected:
  static bool Has(const Words& words, std::u16string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  }
  void WriteDictionary(std::u16string_view name, std::u16string_view text) {
    tree.WriteHost(u"C:\\KURAVELGYO\\KVI\\" + std::u16string(name), EncodeCp932(text));
  }
  void LoadAll() {
    kanaResult = LoadKanaWordDictionary(*program);
    compoundResult = LoadCompoundWordDictionary(*program);
    deleteResult = LoadDeleteWordDictionary(*program);
  }
  int kanaResult = 9;
  int compoundResult = 9;
  int deleteResult = 9;
};

TEST_F(WordDictionaryTest, MissingOrEmptyFilesGiveMinusOne) {
  WriteDictionary(u"delkotoba_zisyo.csv", u"");
  form().LBindex->Items().Add(u"前の語");
  LoadAll();
  EXPECT_EQ(kanaResult, -1);
  EXPECT_EQ(compoundResult, -1);
  EXPECT_EQ(deleteResult, -1);
  EXPECT_TRUE(Items(form().LBindex).empty());
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(WordDictionaryTest, LoadedInFileOrder) {
  WriteDictionary(u"kanamazirigo_zisyo.csv", u"お手伝い\r\n読み,きかせ\r\n");
  WriteDictionary(u"hukugougo_zisyo.csv", u"図書館情報学,図書館,情報学\r\n単独\r\n");
  WriteDictionary(u"delkotoba_zisyo.csv", u"図書\r\n");
  LoadAll();
  EXPECT_EQ(kanaResult, 0);
  EXPECT_EQ(compoundResult, 0);
  EXPECT_EQ(deleteResult, 0);
  EXPECT_EQ(Items(form().LBchkana), (Words{u"お手伝い", u"読み,きかせ"}));
  EXPECT_EQ(Items(form().LBchhukugougo), (Words{u"図書館情報学,図書館,情報学", u"単独"}));
  EXPECT_EQ(Items(form().LBdelkotoba), Words{u"図書"});
  // The one-field compound line is left out of the entries.
  ASSERT_EQ(program->index.compoundWords.size(), 1u);
}

// The kana-mixed word is found whole (an empty line and an entry with
// upper-case letters find nothing in the lower-cased remainder).
TEST_F(WordDictionaryTest, KanaMixedWordFoundWhole) {
  WriteDictionary(u"kanamazirigo_zisyo.csv", u"お手伝い\r\n\r\nABCお手伝い\r\n");
  LoadAll();
  TypeRecord(u"夏の庭", u"", u"ABCお手伝い");
  ASSERT_EQ(Save(3), kSaveDone);
  const Words words = Items(form().LBindex);
  EXPECT_TRUE(Has(words, u"お手伝い"));
  EXPECT_FALSE(Has(words, u"abcお手伝い"));
  EXPECT_FALSE(Has(words, u"ABCお手伝い"));
}

// A compound adds its parts, each line whose compound occurs; a line of one
// field adds nothing. Short parts are padded like every short word.
TEST_F(WordDictionaryTest, CompoundAddsItsParts) {
  WriteDictionary(u"hukugougo_zisyo.csv",
                  u"図書館情報学,図書館,情報学\r\n図書館情報学,学問\r\n夏の庭\r\n");
  LoadAll();
  TypeRecord(u"図書館情報学", u"", u"夏の庭");
  ASSERT_EQ(Save(3), kSaveDone);
  const Words words = Items(form().LBindex);
  EXPECT_TRUE(Has(words, u"情報学"));
  EXPECT_TRUE(Has(words, u"学問＊"));
  EXPECT_TRUE(Has(words, u"図書館情報学"));
  // 図書館 is a prefix of its neighbour 図書館情報学.
  EXPECT_FALSE(Has(words, u"図書館"));
}

// A stop word removes the segment words equal to it or at most two units
// longer.
TEST_F(WordDictionaryTest, StopWordRemovesSegmentWords) {
  TypeRecord(u"夏の庭", u"", u"図書館員 本棚");
  ASSERT_EQ(Save(3), kSaveDone);
  EXPECT_TRUE(Has(Items(form().LBindex), u"図書館員"));

  WriteDictionary(u"delkotoba_zisyo.csv", u"図書館\r\n");
  LoadAll();
  TypeRecord(u"夏の庭", u"", u"図書館員 本棚");
  ASSERT_EQ(Save(3), kSaveDone);
  const Words words = Items(form().LBindex);
  EXPECT_FALSE(Has(words, u"図書館員"));
  EXPECT_TRUE(Has(words, u"本棚＊"));
}

TEST_F(IndexPipelineTest, TienIndexBoxSetsTheOptionRow) {
  program->tanmatu.tanmatuSettingsModified = 0;
  form().CBtienindex->SetChecked(true);
  EXPECT_EQ(program->tanmatu.tienIndexFlag, 1);
  EXPECT_EQ(form().SGtanmatu->Cell(1, 12), u"1");
  EXPECT_EQ(form().SGtanmatu->Cell(0, 12), u"12");
  EXPECT_EQ(program->tanmatu.tanmatuSettingsModified, 1);
  form().CBtienindex->SetChecked(false);
  EXPECT_EQ(program->tanmatu.tienIndexFlag, 0);
  EXPECT_EQ(form().SGtanmatu->Cell(1, 12), u"0");
  // The next save follows the new setting at once.
  SaveGuri();
  EXPECT_EQ(Buckets().size(), kGuriWords.size());
  EXPECT_TRUE(Items(form().LBtienIndex).empty());
}

}  // namespace
}  // namespace kv
