// The main form's window: every region where the design puts it, the page
// controls with their sheets, the menu bar, and the scaling of geometry and
// fonts with the window's size, checked on the widgets and on rendered
// images.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QTabWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "ui/form_view.h"
#include "ui/qt_app.h"
#include "ui/qt_text.h"

namespace kv {
namespace {

using kvtest::ProcessEvents;

// The design rectangle of C in the form's client area.
QRect DesignRect(const Control& c) {
  QRect r(c.Left(), c.Top(), c.Width(), c.Height());
  for (const Control* p = c.Parent(); p != nullptr && p->Kind() != ControlKind::kForm;
       p = p->Parent()) {
    r.translate(p->Left(), p->Top());
  }
  return r;
}

class FormWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::QtApp();
    form_ = std::make_unique<TMainForm>(&app_);
    ASSERT_TRUE(form_->Report().ok());
    view_ = std::make_unique<FormView>(*form_);
    view_->show();
    view_->ResizeClient(QSize(915, 650));
    ProcessEvents();
  }

  QRect WidgetRect(std::string_view name) const {
    QWidget* w = view_->WidgetOf(name);
    if (w == nullptr) return {};
    return QRect(w->mapTo(view_->Client(), QPoint(0, 0)), w->size());
  }

  Control& C(std::string_view name) const { return *form_->FindControl(name); }

  // The image of the whole window, not one colour almost everywhere.
  static void ExpectDrawn(const QImage& image) {
    ASSERT_FALSE(image.isNull());
    QSet<QRgb> colours;
    int step = std::max(1, image.width() / 200);
    for (int y = 0; y < image.height(); y += step) {
      for (int x = 0; x < image.width(); x += step) colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8) << "the window rendered (nearly) blank";
  }

  static std::filesystem::path TempFolder() {
    std::string name = "kv_ui_tests_" + std::to_string(QCoreApplication::applicationPid());
    std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    return dir;
  }

  Application app_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<FormView> view_;
};

TEST_F(FormWindowTest, ClientAreaHasTheDesignSize) {
  EXPECT_EQ(view_->Client()->size(), QSize(915, 650));
  EXPECT_DOUBLE_EQ(view_->Scaler().ScaleX(), 1.0);
  EXPECT_DOUBLE_EQ(view_->Scaler().ScaleY(), 1.0);
  EXPECT_EQ(view_->windowTitle(), QStringLiteral("Kuravel V4.1 書誌登録"));
}

TEST_F(FormWindowTest, RegionsPanelsAndPageControlsStandWhereTheDesignPutsThem) {
  const char* regions[] = {"Pznum", "Popac", "Ptouroku", "Pweb", "Pwebkensaku", "Phat",
                           "Pkasiitiran", "Bwebclose", "Psyosi", "PbaseData", "PopacSV",
                           "SBhelp", "PCbase", "PCkobetu", "Psansyou", "Psai", "Ptanmatu",
                           "Pbarcodeformat", "PopacExp", "Pwebsousin", "Ptien",
                           "PnoKobetukan", "Pgesture2", "Eznum", "Btouroku"};
  for (const char* name : regions) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WidgetRect(name), DesignRect(C(name)));
  }
  // Labels size themselves to their caption; their place is the design's.
  for (const char* name : {"Lidhttp", "Lwebmode", "Lhaita"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WidgetRect(name).topLeft(), DesignRect(C(name)).topLeft());
    EXPECT_GE(WidgetRect(name).width(), C(name).Width());
  }
  // The region table's own numbers, so a changed table shows here too.
  EXPECT_EQ(WidgetRect("Pznum"), QRect(9, 6, 268, 102));
  EXPECT_EQ(WidgetRect("Popac"), QRect(290, 6, 239, 102));
  EXPECT_EQ(WidgetRect("Psyosi"), QRect(0, 109, 906, 492));
  EXPECT_EQ(WidgetRect("PbaseData"), QRect(532, 120, 363, 23));
  EXPECT_EQ(WidgetRect("PopacSV"), QRect(115, 606, 476, 18));
  EXPECT_EQ(WidgetRect("SBhelp"), QRect(0, 631, 915, 19));
  EXPECT_EQ(WidgetRect("PCbase"), QRect(10, 117, 894, 290));
  EXPECT_EQ(WidgetRect("PCkobetu"), QRect(10, 413, 889, 191));
}

TEST_F(FormWindowTest, TabSheetsArePagesWithTheirCaptionsInOrder) {
  struct Pages {
    const char* control;
    std::vector<const char*> sheets;
    std::vector<QString> captions;
  };
  const Pages all[] = {
      {"PCbase",
       {"TSbasekihon", "TSbasekihon2", "TSbasesyousai", "TSbasesyosi"},
       {"基本書誌", "詳細基本書誌", "内容・収録・注記情報", "基本書誌登録データ"}},
      {"PCkobetu",
       {"TSkobetukihon", "TSkobetusyousai", "TSkobetusyosi"},
       {"個別館書誌", "詳細個別館書誌", "個別館書誌登録データ"}},
  };
  for (const Pages& p : all) {
    SCOPED_TRACE(p.control);
    auto* tabs = qobject_cast<QTabWidget*>(view_->WidgetOf(p.control));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), static_cast<int>(p.sheets.size()));
    for (size_t i = 0; i < p.sheets.size(); ++i) {
      EXPECT_EQ(tabs->widget(static_cast<int>(i)), view_->WidgetOf(p.sheets[i]));
      EXPECT_EQ(tabs->tabText(static_cast<int>(i)), p.captions[i]);
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The page's client area lies where the design's tab sheet does, give
    // or take the style's frame.
    QRect page = WidgetRect(p.sheets[0]);
    QRect want = DesignRect(C(p.sheets[0]));
    EXPECT_NEAR(page.left(), want.left(), 2);
    EXPECT_EQ(page.top(), want.top());
    EXPECT_NEAR(page.width(), want.width(), 4);
    EXPECT_NEAR(page.height(), want.height(), 4);
  }
  // The fields of a page stand where the design puts them inside it.
  QWidget* sheet = view_->WidgetOf("TSbasekihon");
  QWidget* bookN = view_->WidgetOf("EbookN");
  EXPECT_EQ(bookN->parentWidget(), sheet);
  EXPECT_EQ(bookN->geometry(), QRect(92, 6, 520, 20));
}

TEST_F(FormWindowTest, MenuBarHoldsTheMenusAndTheCommandsOfTheBar) {
  QList<QAction*> bar = view_->menuBar()->actions();
  QStringList texts;
  for (QAction* a : bar) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"メニュー", "登録してこのメニューを終了", "|", "登録して画面初期化",
                                "登録して画面を残す", "他の書誌を参照", "登録中止", "ヘルプ"}));
  // The commands standing in the bar are actions of their own, disabled at rest.
  for (const char* name : {"N10", "N3", "N4", "N30", "N5"}) {
    SCOPED_TRACE(name);
    QAction* a = view_->ActionOf(C(name));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->menu(), nullptr);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(bar.contains(a));
  }
  // Submenus: separators, a hidden item, a checked disabled item, radio items.
  QMenu* opacuse = view_->MenuOf(C("opacuse"));
  ASSERT_NE(opacuse, nullptr);
  QList<QAction*> items = opacuse->actions();
  ASSERT_EQ(items.size(), 6);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_TRUE(items[4]->isSeparator());
  QAction* opac0 = view_->ActionOf(C("opac0"));
  EXPECT_TRUE(opac0->isChecked());
  EXPECT_FALSE(opac0->isEnabled());
  EXPECT_FALSE(view_->ActionOf(C("opac2"))->isVisible());
  for (const char* name : {"N15", "N16", "N17"}) {
    QAction* a = view_->ActionOf(C(name));
    ASSERT_NE(a->actionGroup(), nullptr) << name;
    EXPECT_TRUE(a->actionGroup()->isExclusive());
  }
  EXPECT_EQ(view_->ActionOf(C("N15"))->actionGroup(), view_->ActionOf(C("N17"))->actionGroup());
  EXPECT_FALSE(view_->ActionOf(C("N8"))->isVisible());
}

TEST_F(FormWindowTest, FormFontIsTheJapaneseProportionalGothic) {
  QFontInfo info(view_->WidgetOf("Eznum")->font());
  EXPECT_EQ(info.family(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(view_->WidgetOf("Eznum")->font().pixelSize(), 11);
  // Bold controls keep the family and size and add the weight.
  QFont bold = view_->WidgetOf("Lkaritouroku")->font();
  EXPECT_TRUE(bold.bold());
  EXPECT_EQ(bold.pixelSize(), 11);
}

TEST_F(FormWindowTest, TwiceTheSizeDoublesEveryRectangleAndTheFonts) {
  std::map<std::string, QRect> before;
  for (Control* c : form_->Controls()) {
    if (c->Kind() == ControlKind::kTabSheet || c->Kind() == ControlKind::kMenuItem ||
        c->Kind() == ControlKind::kMainMenu || c->Kind() == ControlKind::kLabel) {
      continue;
    }
    before[c->Name()] = WidgetRect(c->Name());
  }
  view_->ResizeClient(QSize(1830, 1300));
  ProcessEvents();
  ASSERT_EQ(view_->Client()->size(), QSize(1830, 1300));
  EXPECT_DOUBLE_EQ(view_->Scaler().ScaleX(), 2.0);
  EXPECT_DOUBLE_EQ(view_->Scaler().ScaleY(), 2.0);

  for (const auto& [name, r] : before) {
    if (name.rfind("LB", 0) == 0 || name.rfind("__", 0) == 0 || r.isEmpty()) continue;
    SCOPED_TRACE(name);
    Control& c = C(name);
    bool inPage = false;
    for (Control* p = c.Parent(); p != nullptr; p = p->Parent()) {
      if (p->Kind() == ControlKind::kTabSheet) inPage = true;
    }
    // Inside a page the page's own frame offset does not double; elsewhere
    // every edge does.
    if (inPage) {
      QWidget* w = view_->WidgetOf(name);
      EXPECT_EQ(w->geometry(), QRect(c.Left() * 2, c.Top() * 2, c.Width() * 2, c.Height() * 2));
    } else {
      EXPECT_EQ(WidgetRect(name), QRect(r.x() * 2, r.y() * 2, r.width() * 2, r.height() * 2));
    }
  }
  for (const char* name : {"Eznum", "LcapZnum", "Btouroku", "EbookN", "Mbsyosi"}) {
    EXPECT_EQ(QFontInfo(view_->WidgetOf(name)->font()).pixelSize(), 22) << name;
  }
  EXPECT_EQ(view_->WidgetOf("Lkaritouroku")->font().pixelSize(), 22);
  // The pages follow their page control.
  QRect page = WidgetRect("TSbasekihon");
  QRect want = DesignRect(C("TSbasekihon"));
  EXPECT_EQ(page.top(), want.top() * 2);
  EXPECT_NEAR(page.height(), want.height() * 2, 6);

  view_->ResizeClient(QSize(915, 650));
  ProcessEvents();
  EXPECT_EQ(WidgetRect("Psyosi"), QRect(0, 109, 906, 492));
  EXPECT_EQ(view_->WidgetOf("Eznum")->font().pixelSize(), 11);
}

TEST_F(FormWindowTest, UnevenWindowScalesEachAxisAndFontsByTheSmaller) {
  view_->ResizeClient(QSize(1830, 975));  // x2, x1.5
  ProcessEvents();
  EXPECT_EQ(WidgetRect("Pznum"), QRect(18, 9, 536, 153));
  EXPECT_EQ(view_->WidgetOf("Eznum")->font().pixelSize(), 17);  // 11 * 1.5, rounded
}

TEST_F(FormWindowTest, RendersAtDesignSizeAndTwiceTheSize) {
  std::filesystem::path dir = TempFolder();
  QPixmap design = view_->grab();
  ASSERT_EQ(design.size(), view_->size());
  EXPECT_EQ(design.width(), 915);
  ASSERT_TRUE(design.save(QString::fromStdString((dir / "window-1x.png").string())));
  ExpectDrawn(design.toImage());
  // A copy for a person to look at, outside the source tree.
  design.save(QStringLiteral("/tmp/kv41-window.png"));

  view_->ResizeClient(QSize(1830, 1300));
  ProcessEvents();
  QPixmap twice = view_->grab();
  EXPECT_EQ(twice.width(), 1830);
  EXPECT_EQ(twice.height(), 1300 + (view_->height() - view_->Client()->height()));
  ASSERT_TRUE(twice.save(QString::fromStdString((dir / "window-2x.png").string())));
  ExpectDrawn(twice.toImage());
  twice.save(QStringLiteral("/tmp/kv41-window-2x.png"));

  // The same control at twice the size takes four times the pixels.
  QPixmap field1 = view_->WidgetOf("Btouroku")->grab();
  EXPECT_EQ(field1.size(), QSize(340, 80));
}

TEST_F(FormWindowTest, RendersAnOpenRecord) {
  // The form as it looks with a number open: entry region on, the command
  // panel shown, a few fields filled.
  form_->Psyosi->SetEnabled(true);
  form_->PbaseData->SetEnabled(true);
  form_->Ptouroku->Show();
  form_->Btouroku->SetEnabled(true);
  form_->Bcancel->SetEnabled(true);
  form_->Eznum->SetText(u"000123");
  form_->EbookN->SetText(u"吾輩は猫である");
  form_->EbookY->SetText(u"ワガハイ ワ ネコ デ アル");
  form_->EwriterN->SetText(u"夏目, 漱石");
  form_->EpubN->SetText(u"岩波書店");
  form_->EpubY->SetText(u"1990");
  form_->Ebunrui->SetText(u"913.6");
  form_->CBmise->SetItemIndex(0);
  form_->CBwsiki->SetItemIndex(1);
  form_->SBhelp->SetPanelText(0, u"資料のバーコードを読み取ります。");
  form_->SBhelp->SetPanelText(1, u"仮登録");
  ProcessEvents();
  QPixmap shot = view_->grab();
  ExpectDrawn(shot.toImage());
  ASSERT_TRUE(shot.save(QString::fromStdString((TempFolder() / "window-open.png").string())));
  shot.save(QStringLiteral("/tmp/kv41-window-open.png"));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

std::vector<std::string>& QtWarnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

void KeepQtWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg) QtWarnings().push_back(text.toStdString());
}

// The window is built, shown and closed, and goes away without a word from
// Qt's object layer: every connection into it is cut by a real sender.
TEST(FormWindowLifeTest, ClosingAndDestroyingTheWindowWarnsOfNothing) {
  kvtest::QtApp();
  QtWarnings().clear();
  QtMessageHandler previous = qInstallMessageHandler(KeepQtWarning);
  {
    Application app;
    TMainForm form(&app);
    auto view = std::make_unique<FormView>(form);
    view->show();
    ProcessEvents();
    view->close();
    ProcessEvents();
    view.reset();
    ProcessEvents();
  }
  qInstallMessageHandler(previous);
  for (const std::string& w : QtWarnings()) {
    EXPECT_EQ(w.find("QObject::"), std::string::npos) << w;
  }
}

}  // namespace
}  // namespace kv
