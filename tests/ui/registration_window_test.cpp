// The registration road through the real window: the program started on a
// terminal's drive tree by the headless driver's services, and a librarian's
// keys and clicks sent to the Qt widgets. A scanned barcode opens the
// number, a typed title is registered, and the record lands in its slot.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "platform/text.h"
#include "program/program.h"
#include "testing/headless_driver.h"
#include "ui/form_view.h"
#include "ui/qt_app.h"

namespace kv {
namespace {

using kvtest::Click;
using kvtest::ProcessEvents;
using kvtest::TypeKey;
using kvtest::TypeText;

class RegistrationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::QtApp();
    DriverOptions options;
    options.fixture = std::string(KV_TEST_FIXTURES) + "/trees/second_terminal";
    options.workingFolder = u"D:\\";
    driver_ = std::make_unique<HeadlessDriver>(options);
    ASSERT_TRUE(driver_->Start({u"19"})) << driver_->SetupError();
    view_ = std::make_unique<FormView>(driver_->Form());
    view_->show();
    view_->ResizeClient(QSize(915, 650));
    ProcessEvents();
  }
  void TearDown() override {
    view_.reset();
    driver_.reset();
  }

  QWidget* Widget(std::string_view name) const { return view_->WidgetOf(name); }

  std::unique_ptr<HeadlessDriver> driver_;
  std::unique_ptr<FormView> view_;
};

TEST_F(RegistrationWindowTest, AScannedBookIsTypedAndRegisteredThroughTheWidgets) {
  TMainForm& form = driver_->Form();
  ASSERT_TRUE(form.Eznum->Focused());
  EXPECT_FALSE(Widget("EbookN")->isEnabled());  // nothing editable before a number

  // The barcode scanner types the digits and Enter into the focused field.
  TypeText(Widget("Eznum"), QStringLiteral("0012000001"));
  TypeKey(Widget("Eznum"), Qt::Key_Return, QStringLiteral("\r"));
  ProcessEvents();
  EXPECT_EQ(form.Eznum->Text(), u"000001");
  EXPECT_TRUE(Widget("EbookN")->isEnabled());
  EXPECT_EQ(qobject_cast<QLineEdit*>(Widget("Eznum"))->text(), QStringLiteral("000001"));
  EXPECT_TRUE(driver_->FileExists(u"D:\\KURAVELGYO\\HAITA41\\ZN1_H.txt"));  // this terminal's lock

  // No lookup: "中止" beside the lookup field, then the title by hand.
  Click(Widget("Bopaccan"));
  Click(Widget("EbookN"));
  TypeText(Widget("EbookN"), QStringLiteral("夏の庭"));
  ProcessEvents();
  EXPECT_EQ(form.EbookN->Text(), u"夏の庭");
  EXPECT_EQ(qobject_cast<QLineEdit*>(Widget("EbookN"))->text(), QStringLiteral("夏の庭"));

  // The terminal warns of empty holdings fields; the librarian goes on.
  driver_->Boxes().Answer(MsgAnswer::kYes);
  ASSERT_TRUE(Widget("Btouroku")->isEnabled());
  Click(Widget("Btouroku"));
  ProcessEvents();

  ASSERT_FALSE(driver_->BoxesShown().empty());
  EXPECT_EQ(driver_->BoxesShown().back().text,
            u"個別館データに未入力があります！　このまま登録しますか?");
  EXPECT_TRUE(driver_->Boxes().unexpected().empty());
  // The slot of accession 1 holds the title; the number's lock is gone and
  // the window waits for the next barcode.
  std::optional<std::string> block = driver_->FileBytes(u"D:\\KURAVELDAT\\ZBDATA41\\BSYOSIn0");
  ASSERT_TRUE(block.has_value());
  ASSERT_EQ(block->size(), 4096000u);
  std::u16string slot;
  for (size_t i = 0; i + 1 < 4096; i += 2) {
    slot.push_back(static_cast<char16_t>(static_cast<unsigned char>((*block)[i]) |
                                         (static_cast<unsigned char>((*block)[i + 1]) << 8)));
  }
  EXPECT_EQ(slot.rfind(u"00,000001", 0), 0u);
  EXPECT_NE(slot.find(u"夏の庭"), std::u16string::npos);
  EXPECT_FALSE(driver_->FileExists(u"D:\\KURAVELGYO\\HAITA41\\ZN1_H.txt"));
  EXPECT_TRUE(form.Eznum->Focused());
  EXPECT_FALSE(Widget("EbookN")->isEnabled());
}

}  // namespace
}  // namespace kv
