#include "environment/school_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "formats/material_barcode.h"
#include "platform/cp932.h"
#include "platform/posix_files.h"
#include "platform/services.h"
#include "platform/text.h"
#include "support/temp_dir.h"
#include "testing/test_services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The business-data drive E: in a throw-away dosdevices folder, and the
// designed form.
class SettingsFixture : public ::testing::Test {
 protected:
  SettingsFixture() {
    fs::create_directories(dir_ / "dosdevices/c:");
    fs::create_directories(dir_ / "dosdevices/e:/KURAVELGYO/KVI");
    files_ = std::make_unique<PosixFiles>(DriveMap(dir_ / "dosdevices"));
    services_.files = files_.get();
    services_.messages = &boxes_;
    form_ = std::make_unique<TMainForm>();
  }

  // Writes the settings file NAME with raw BYTES.
  void WriteRaw(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / ("dosdevices/e:/KURAVELGYO/KVI/" + name), std::ios::binary) << bytes;
  }
  // Writes TEXT in code page 932.
  void Write(const std::string& name, std::u16string_view text) {
    WriteRaw(name, EncodeCp932(text));
  }

  int LoadSchool() { return LoadSchoolSettings(services_, *form_, u"E:", school_); }
  int LoadSystem() { return LoadSystemSettings(services_, *form_, u"E:", system_); }

  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& shown : boxes_.shown()) texts.push_back(shown.text);
    return texts;
  }

  kvtest::TempDir dir_{"kv-settings"};
  std::unique_ptr<PosixFiles> files_;
  ScriptedMessageBoxes boxes_;
  Services services_;
  std::unique_ptr<TMainForm> form_;
  SchoolSettings school_;
  SystemSettings system_;
};

using SchoolSettingsTest = SettingsFixture;
using SystemSettingsTest = SettingsFixture;

TEST_F(SchoolSettingsTest, KeysAndSchoolNumberText) {
  const struct {
    std::u16string file;
    int schoolNumber;
    std::u16string text;
    std::u16string name;  // caption of Lschname
  } cases[] = {
      {u"1,5\r\n", 5, u"005", u""},
      {u"2,Hill\r\n", 0, u"000", u"Hill"},  // no key 1: still loaded
      {u"1,7\r\n1,12\r\n", 12, u"012", u""},  // a later line wins
      {u"1,999\r\n", 999, u"999", u""},
      {u"1,1234\r\n", 1234, u"234", u""},
      {u"1,-5\r\n", -5, u"95", u""},  // "995", characters 2 to 4
      {u"1,abc\r\n", 0, u"000", u""},
      {u"1,99999999999\r\n", 0, u"000", u""},  // outside int reads as 0
      {u" 1 , 42 \r\n", 42, u"042", u""},
      {u"01,3\r\n", 3, u"003", u""},
      {u"1\r\n,5\r\n\r\n3,8\r\n", 0, u"000", u""},  // one field, empty key, unknown key
      {u"2,Green Hill School\r\n", 0, u"000", u"Green"},     // a blank ends the field
      {u"2,\"Green Hill School\"\r\n", 0, u"000", u"Green Hill School"},
      {u"", 0, u"000", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.file));
    form_ = std::make_unique<TMainForm>();
    school_ = {};
    Write("school41.txt", c.file);
    EXPECT_EQ(LoadSchool(), kSettingsLoaded);
    EXPECT_EQ(school_.schoolNumber, c.schoolNumber);
    EXPECT_EQ(school_.schoolNumberText, c.text);
    EXPECT_EQ(form_->Lschoolnum->Caption(), c.text);
    EXPECT_EQ(form_->Lschname->Caption(), c.name);
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(SchoolSettingsTest, ReadsCp932Bytes) {
  // "1,7" and "2,山田小学校" in code page 932.
  WriteRaw("school41.txt", "1,7\r\n2,\x8e\x52\x93\x63\x8f\xac\x8a\x77\x8d\x5a\r\n");
  EXPECT_EQ(LoadSchool(), kSettingsLoaded);
  EXPECT_EQ(form_->Lschname->Caption(), u"山田小学校");
  EXPECT_EQ(form_->Lschoolnum->Caption(), u"007");
  EXPECT_EQ(form_->LBkari->Items().Count(), 2);
}

TEST_F(SchoolSettingsTest, MissingFileChangesNothing) {
  school_.schoolNumber = 3;
  EXPECT_EQ(LoadSchool(), kSettingsMissing);
  EXPECT_EQ(school_.schoolNumber, 3);
  EXPECT_EQ(school_.schoolNumberText, u"");
  EXPECT_EQ(form_->Lschoolnum->Caption(), u"0000");
  // A folder of that name cannot be read: the same result.
  fs::create_directories(dir_ / "dosdevices/e:/KURAVELGYO/KVI/school41.txt");
  EXPECT_EQ(LoadSchool(), kSettingsMissing);
  EXPECT_EQ(form_->Lschoolnum->Caption(), u"0000");
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(SchoolSettingsTest, FillsTheBarcodeFormat) {
  Write("school41.txt", u"1,12\r\n");
  Write("ksysenv41.txt", u"4,4,13,1,2,3,3,6,8,0,X1\r\n");
  ASSERT_EQ(LoadSchool(), kSettingsLoaded);
  ASSERT_EQ(LoadSystem(), kSettingsLoaded);
  BarcodeFormat format;
  format.schoolOption = kSchoolCheck;
  ApplyBarcodeSettings(*form_, school_, system_, format);
  EXPECT_EQ(format.barcodeMode, kBarcodeCustom);
  EXPECT_EQ(format.barcodeLength, 13);
  EXPECT_EQ(format.barcodeIdStart, 1);
  EXPECT_EQ(format.barcodeIdLength, 2);
  EXPECT_EQ(format.barcodeSchoolStart, 3);
  EXPECT_EQ(format.barcodeSchoolLength, 3);
  EXPECT_EQ(format.barcodeNumberStart, 6);
  EXPECT_EQ(format.barcodeNumberLength, 8);
  EXPECT_EQ(format.barcodeIdText, u"X1");
  EXPECT_EQ(format.schoolNumber, 12);
  EXPECT_EQ(format.schoolNumberCaption, u"012");
  EXPECT_EQ(format.schoolOption, kSchoolCheck);
}

// A complete barcode line, for the cases about other keys.
constexpr std::u16string_view kBarcodeLine = u"4,0,10,1,1,1,1,1,1\r\n";

TEST_F(SystemSettingsTest, LockLevelAndRetryCount) {
  const struct {
    std::u16string lines;
    int level;
    int retries;
  } cases[] = {
      {u"3,3\r\n", 3, 5},  // no retry field: the count found (0) becomes 5
      {u"3,2,50\r\n", 2, 30},
      {u"3,-1,0\r\n", 0, 5},
      {u"3, 2 , 7\r\n", 2, 7},
      {u"3,1,1\r\n", 1, 1},
      {u"3,1,30\r\n", 1, 30},
      {u"3,1,31\r\n", 1, 30},
      {u"3,1,-4\r\n", 1, 5},
      {u"3,1,\r\n", 1, 5},  // an empty third field is a third field
      {u"3,1,99999999999999999999\r\n", 1, 30},
      {u"3,99999999999\r\n", 0, 5},  // a level outside int reads as 0
      {u"3,abc,x\r\n", 0, 5},
      {u"3,4,7\r\n3,1\r\n", 1, 7},  // the second line keeps the count
      {u"3\r\n", 0, 0},             // one field: no key-3 line at all
      {u"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.lines));
    system_ = {};
    Write("ksysenv41.txt", c.lines + std::u16string(kBarcodeLine));
    EXPECT_EQ(LoadSystem(), kSettingsLoaded);
    EXPECT_EQ(system_.lockLevel, c.level);
    EXPECT_EQ(system_.lockRetryCount, c.retries);
  }
}

TEST_F(SystemSettingsTest, BarcodeFormat) {
  const std::u16string kMessage =
      u"蔵書登録番号の桁数設定が取得できません！\n最初に｛システム設定｝を行って下さい。";
  const struct {
    std::u16string lines;
    int result;
    int mode, length, idStart, idLength, schoolStart, schoolLength, numberStart, numberLength;
    std::u16string idText;
    // Panel labels afterwards: Lbarmode, Lzenketa, Lsikist, Lsikilen, Lkanst,
    // Lkanlen, Lzst, Lzlen, Lbksikibetu; Lsikibetu shows the identifier.
    std::vector<std::u16string> labels;
  } cases[] = {
      {u"4,1,10,1,2,3,4,5,6\r\n", 0, 1, 10, 1, 2, 3, 4, 5, 6, u"",
       {u"標準7桁モード", u"10", u"1", u"2", u"3", u"4", u"5", u"6", u"0"}},
      // Six of fields 1 to 8: incomplete. The identifier labels were set
      // while the line was read; the others keep their captions.
      {u"4,4,13,1,,,3,4,5,,ABC\r\n", -2, 4, 13, 1, 0, 0, 3, 4, 5, u"ABC",
       {u"標準10桁モード", u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"ABC"}},
      {u"4,4,13,1,2,3,3,6,8,0,X1\r\n", 0, 4, 13, 1, 2, 3, 3, 6, 8, u"X1",
       {u"カスタム設定", u"13", u"1", u"2", u"3", u"3", u"6", u"8", u"X1"}},
      {u"4,2,10,1,1,1,1,1,1\r\n", 0, 2, 10, 1, 1, 1, 1, 1, 1, u"",
       {u"V3互換10桁モード", u"10", u"1", u"1", u"1", u"1", u"1", u"1", u"0"}},
      {u"4,3,6,1,1,1,1,1\r\n", 0, 3, 6, 1, 1, 1, 1, 1, 0, u"",  // seven fields suffice
       {u"V3互換6桁モード", u"6", u"1", u"1", u"1", u"1", u"1", u"0", u"0"}},
      // An unknown mode keeps its value and shows the standard text.
      {u"4,7,10,1,1,1,1,1,1\r\n", 0, 7, 10, 1, 1, 1, 1, 1, 1, u"",
       {u"標準10桁モード", u"10", u"1", u"1", u"1", u"1", u"1", u"1", u"0"}},
      // The second line alone decides; its empty fields keep the first's.
      {u"4,1,10,1,2,3,4,5,6\r\n4,2,,3,4,5,6,7,8\r\n", 0, 2, 10, 3, 4, 5, 6, 7, 8, u"",
       {u"V3互換10桁モード", u"10", u"3", u"4", u"5", u"6", u"7", u"8", u"0"}},
      {u"4,4,13,1,2,3,3,6,8,0,X1\r\n4,2\r\n", -2, 2, 13, 1, 2, 3, 3, 6, 8, u"X1",
       {u"標準10桁モード", u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"X1"}},
      // Field 9 is not counted, fields after 10 are ignored.
      {u"4,0,10,1,1,1,1,,,9,ID,more,x\r\n", -2, 0, 10, 1, 1, 1, 1, 0, 0, u"ID",
       {u"標準10桁モード", u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"ID"}},
      // A non-numeric field counts and reads as 0.
      {u"4,x,10,1,1,1,1,1,y\r\n", 0, 0, 10, 1, 1, 1, 1, 1, 0, u"",
       {u"標準10桁モード", u"10", u"1", u"1", u"1", u"1", u"1", u"0", u"0"}},
      {u"3,3\r\n", -2, 0, 0, 0, 0, 0, 0, 0, 0, u"",  // no key-4 line
       {u"標準10桁モード", u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}},
      {u"", -2, 0, 0, 0, 0, 0, 0, 0, 0, u"",
       {u"標準10桁モード", u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.lines));
    form_ = std::make_unique<TMainForm>();
    system_ = {};
    boxes_.Clear();
    Write("ksysenv41.txt", c.lines);
    EXPECT_EQ(LoadSystem(), c.result);
    if (c.result == kBarcodeFormatIncomplete) {
      EXPECT_EQ(Messages(), std::vector<std::u16string>{kMessage});
      EXPECT_EQ(boxes_.shown()[0].kind, MsgKind::kInfo);
    } else {
      EXPECT_TRUE(boxes_.shown().empty());
    }
    EXPECT_EQ(system_.barcodeMode, c.mode);
    EXPECT_EQ(system_.barcodeLength, c.length);
    EXPECT_EQ(system_.barcodeIdStart, c.idStart);
    EXPECT_EQ(system_.barcodeIdLength, c.idLength);
    EXPECT_EQ(system_.barcodeSchoolStart, c.schoolStart);
    EXPECT_EQ(system_.barcodeSchoolLength, c.schoolLength);
    EXPECT_EQ(system_.barcodeNumberStart, c.numberStart);
    EXPECT_EQ(system_.barcodeNumberLength, c.numberLength);
    EXPECT_EQ(system_.barcodeIdText, c.idText);
    const std::vector<std::u16string> labels = {
        form_->Lbarmode->Caption(), form_->Lzenketa->Caption(), form_->Lsikist->Caption(),
        form_->Lsikilen->Caption(), form_->Lkanst->Caption(),   form_->Lkanlen->Caption(),
        form_->Lzst->Caption(),     form_->Lzlen->Caption(),    form_->Lbksikibetu->Caption(),
    };
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(form_->Lsikibetu->Caption(), c.idText);
    EXPECT_EQ(system_.webDataRange, 3);
  }
}

TEST_F(SystemSettingsTest, SwitchesAndTheirControls) {
  const std::u16string kManual = u"・このメニューのマニュアルを参照";
  const struct {
    std::u16string lines;
    int a, b, local;
    std::u16string idhttp, web1;
    int webdatahani;  // CBwebdatahani's item index, -2 for "as designed"
  } cases[] = {
      {u"7,1 \r\n", 1, 0, 0, u"◇", kManual, -2},  // the blank is dropped by the split
      {u"7,2\r\n", 0, 0, 0, u"◆", kManual, -2},
      {u"7,01\r\n", 0, 0, 0, u"◆", kManual, -2},
      {u"7,\"1 \"\r\n", 0, 0, 0, u"◆", kManual, -2},  // a quoted blank stays
      {u"9,1\r\n", 0, 1, 0, u"◆", kManual, -2},
      {u"9,0\r\n", 0, 0, 0, u"◆", kManual, -2},
      {u"10,1\r\n", 0, 0, 1, u"◆", u"*" + kManual, -2},
      {u"10,1\r\n10,1\r\n", 0, 0, 1, u"◆", u"**" + kManual, -2},
      {u"10,true\r\n", 0, 0, 0, u"◆", kManual, -2},
      {u"6,0\r\n", 0, 0, 0, u"◆", kManual, 3},
      {u"6,\r\n", 0, 0, 0, u"◆", kManual, 3},  // two fields, the value not read
      {u"6\r\n", 0, 0, 0, u"◆", kManual, -2},  // one field: skipped
      {u"7,1\r\n9,1\r\n10,1\r\n6,9\r\n", 1, 1, 1, u"◇", u"*" + kManual, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.lines));
    form_ = std::make_unique<TMainForm>();
    system_ = {};
    const int designed = form_->CBwebdatahani->ItemIndex();
    Write("ksysenv41.txt", c.lines + std::u16string(kBarcodeLine));
    EXPECT_EQ(LoadSystem(), kSettingsLoaded);
    EXPECT_EQ(system_.noUpdateCheckA, c.a);
    EXPECT_EQ(system_.noUpdateCheckB, c.b);
    EXPECT_EQ(system_.localManualFlag, c.local);
    EXPECT_EQ(form_->Lidhttp->Caption(), c.idhttp);
    EXPECT_EQ(form_->Web1->Caption(), c.web1);
    EXPECT_EQ(form_->CBwebdatahani->ItemIndex(), c.webdatahani == -2 ? designed : c.webdatahani);
    EXPECT_EQ(system_.webDataRange, 3);
  }
}

TEST_F(SystemSettingsTest, MissingFile) {
  system_.lockLevel = 3;
  EXPECT_EQ(LoadSystem(), kSettingsMissing);
  EXPECT_EQ(system_.webDataRange, 3);
  EXPECT_EQ(system_.lockLevel, 3);
  EXPECT_EQ(form_->Lbarmode->Caption(), u"標準10桁モード");
  EXPECT_EQ(form_->Lzenketa->Caption(), u"0");
  EXPECT_EQ(form_->Lbksikibetu->Caption(), u"0");
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(SystemSettingsTest, ReadsCp932Bytes) {
  // The identifier in code page 932 ("図書") and a Shift-JIS comment line.
  WriteRaw("ksysenv41.txt",
           "\x90\xdd\x92\xe8,\x83\x81\x83\x82\r\n"
           "4,4,12,1,2,3,3,6,7,0,\x90\x7d\x8f\x91\r\n");
  EXPECT_EQ(LoadSystem(), kSettingsLoaded);
  EXPECT_EQ(system_.barcodeIdText, u"図書");
  EXPECT_EQ(form_->Lbksikibetu->Caption(), u"図書");
  EXPECT_EQ(form_->Lzenketa->Caption(), u"12");
}

}  // namespace
}  // namespace kv
