// TMainForm and the table builder: a form built from rows, its typed
// members, and the designed form's state at start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/main_form.h"
#include "platform/worklist.h"

namespace kv {
namespace {

// Builds forms from control tables and checks what comes out: parents, flags, hints, item lists,
// reported errors and the state at start. Row and SmallTable supply the table that Form::Build or
// a TMainForm constructor turns into controls, and the tests read the result back through Find,
// FindControl, the typed members and the BuildReport. The tests on typed members and on the
// designed form are compiled only when KV_MAIN_FORM_HAS_TABLE is set. DesignedFormTest makes a new
// application and a new form for each of its tests, so changes made to a form in one test do not
// reach the next.
ControlSpec Row(ControlKind kind, std::string_view name, std::string_view parent,
                std::u16string_view caption = u"", uint32_t flags = kNoFlags, int tag = 0,
                std::u16string_view hint = u"") {
  // The empty third field is the ident, so these rows go by their name alone. Each row gets the
  // same bounds, which the Rect{1, 2, 30, 40} check on Eznum relies on.
  return ControlSpec{kind, name, {}, parent, 1, 2, 30, 40, caption, flags, tag, hint};
}

// An error counts only if it starts with the name and a colon. The colon keeps a search for "P1"
// from matching a message about "P10".
bool HasErrorAbout(const BuildReport& report, const std::string& name) {
  for (const std::string& e : report.errors) {
    if (e.rfind(name + ":", 0) == 0) return true;
  }
  return false;
}

// A small form in the table's terms, with names of the designed form.
ControlTable SmallTable() {
  ControlTable t;
  using K = ControlKind;
  // A row must come after the row of its parent, because the build takes them in order and refuses
  // a parent that is not there yet.
  t.controls = {
      Row(K::kMainMenu, "MainMenu1", "MainForm"),
      Row(K::kMenuItem, "N1", "MainMenu1", u"メニュー"),
      Row(K::kMenuItem, "N31", "N1", u"書誌登録の端末設定"),
      Row(K::kMenuItem, "Nsep", "N1", u"", kSeparator),
      Row(K::kMenuItem, "N10", "MainMenu1", u"登録してこのメニューを終了",
          kMenuBarItem | kDisabled),
      Row(K::kPanel, "Pznum", "MainForm"),
      Row(K::kEdit, "Eznum", "Pznum", u"", kNoFlags, 0, u"登録番号|バーコード"),
      Row(K::kPanel, "Psyosi", "MainForm", u"", kDisabled),
      Row(K::kPageControl, "PCbase", "Psyosi"),
      Row(K::kTabSheet, "TSbasekihon", "PCbase", u"基本書誌"),
      Row(K::kTabSheet, "TSbasekihon2", "PCbase", u"詳細基本書誌"),
      Row(K::kEdit, "EbookN", "TSbasekihon"),
      Row(K::kComboBox, "CBwsiki", "TSbasekihon2", u"1:切り捨て"),
      Row(K::kEdit, "Ewari", "TSbasekihon2"),
      Row(K::kUpDown, "UDwari", "TSbasekihon2"),
      Row(K::kButton, "Bszeisave", "TSbasekihon2", u"登録", kNoFlags, -1),
      Row(K::kCheckBox, "CBautokobetuload", "MainForm", u"", kChecked),
      Row(K::kListBox, "LBhitKey", "MainForm", u"", kHidden | kSorted),
      Row(K::kListBox, "LBkari", "MainForm", u"", kHidden),
      Row(K::kStringGrid, "SGtanmatu", "MainForm", u"", kHidden),
      Row(K::kStatusBar, "SBhelp", "MainForm"),
  };
  // The items of LBhitKey stand in reverse order so that its kSorted flag has something to do. The
  // second item of CBwsiki equals the caption in its row, which makes it the selected one.
  t.items = {{"CBwsiki", {u"0:税と一括処理", u"1:切り捨て", u"2:四捨五入"}},
             {"LBhitKey", {u"b", u"a"}}};
  t.upDowns = {{"UDwari", "Ewari", 0, 100, 5}};
  t.grids = {{"SGtanmatu", 5, 50}};
  t.statusPanels = {{"SBhelp", {780, 200}}};
  return t;
}

TEST(FormBuildTest, BuildsKindsParentsAndDesignValues) {
  Form form(nullptr, "MainForm");
  BuildReport report = form.Build(SmallTable());
  // The message after << is evaluated only when the check fails, so front() is not called on the
  // empty error list of a good build.
  EXPECT_TRUE(report.ok()) << report.errors.front();

  auto* eznum = form.Find<Edit>("Eznum");
  ASSERT_NE(eznum, nullptr);
  EXPECT_EQ(eznum->Parent(), form.FindControl("Pznum"));
  EXPECT_EQ(eznum->Bounds(), (Rect{1, 2, 30, 40}));
  // The row's hint is "登録番号|バーコード"; the short hint is the part before the bar.
  EXPECT_EQ(eznum->ShortHint(), u"登録番号");
  EXPECT_EQ(form.FindControl("Pznum")->Parent(), &form);
  EXPECT_EQ(form.Find<Button>("Bszeisave")->Tag(), -1);
  EXPECT_EQ(form.Find<Button>("Bszeisave")->Caption(), u"登録");
  EXPECT_TRUE(form.Find<CheckBox>("CBautokobetuload")->Checked());
  EXPECT_FALSE(form.FindControl("Psyosi")->Enabled());
  // EbookN has no kDisabled flag of its own. It counts as disabled because Psyosi, three levels up
  // past TSbasekihon and PCbase, is.
  EXPECT_FALSE(form.FindControl("EbookN")->EffectiveEnabled());

  auto* pages = form.Find<PageControl>("PCbase");
  EXPECT_EQ(pages->PageCount(), 2);
  // No row names an active page; the first tab sheet built becomes it.
  EXPECT_EQ(pages->ActivePage(), form.FindControl("TSbasekihon"));
  EXPECT_EQ(pages->Page(1)->Caption(), u"詳細基本書誌");

  // A combo's design text that is one of its items selects it.
  auto* wsiki = form.Find<ComboBox>("CBwsiki");
  EXPECT_EQ(wsiki->Items().Count(), 3);
  EXPECT_EQ(wsiki->ItemIndex(), 1);
  EXPECT_EQ(wsiki->Text(), u"1:切り捨て");

  auto* hitKey = form.Find<ListBox>("LBhitKey");
  EXPECT_TRUE(hitKey->Sorted());
  EXPECT_EQ(hitKey->Items().Items(), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_FALSE(form.Find<ListBox>("LBkari")->Sorted());

  auto* upDown = form.Find<UpDown>("UDwari");
  EXPECT_EQ(upDown->Associate(), form.FindControl("Ewari"));
  EXPECT_EQ(upDown->Position(), 5);
  // Ewari has no caption in its row; its text "5" comes from the position of the up-down tied to
  // it.
  EXPECT_EQ(form.FindControl("Ewari")->Text(), u"5");

  EXPECT_EQ(form.Find<StringGrid>("SGtanmatu")->RowCount(), 50);
  auto* bar = form.Find<StatusBar>("SBhelp");
  ASSERT_EQ(bar->PanelCount(), 2);
  EXPECT_EQ(bar->Panels()[1].width, 200);

  auto* menu = form.Find<MainMenu>("MainMenu1");
  // Only N1 and N10 hang directly on the menu. N31 and Nsep are children of N1 and are not
  // counted, so index 1 is N10.
  ASSERT_EQ(menu->Items().size(), 2u);
  EXPECT_TRUE(menu->Items()[1]->InMenuBar());
  EXPECT_TRUE(form.Find<MenuItem>("Nsep")->IsSeparator());

  // Creation order, parents first.
  ASSERT_EQ(form.Controls().size(), SmallTable().controls.size());
  EXPECT_EQ(form.Controls().front()->Name(), "MainMenu1");
  EXPECT_EQ(form.Controls().back()->Name(), "SBhelp");
}

// A bad row is reported and the build goes on. Some faults drop the control (no such parent, name
// taken, wrong kind of parent), while others leave it built without the part that did not fit.
TEST(FormBuildTest, ReportsBadRowsAndBuildsTheRest) {
  using K = ControlKind;
  ControlTable t;
  t.controls = {
      Row(K::kPanel, "P1", "MainForm"),
      Row(K::kEdit, "Orphan", "Missing"),
      Row(K::kEdit, "P1", "MainForm"),               // a second P1
      Row(K::kTabSheet, "Sheet", "P1"),              // not in a page control
      Row(K::kMenuItem, "Item", "P1"),               // not in a menu
      Row(K::kEdit, "InEdit", "E1"),                 // E1 is not there yet
      Row(K::kEdit, "E1", "P1", u"", kChecked),      // a flag for check boxes
      Row(K::kLabel, "L1", "P1"),
      Row(K::kUpDown, "UD1", "P1"),
  };
  // These three lists name controls of the wrong kind: items for a label, an up-down tied to a
  // label, up-down values for a label and a grid size for an edit.
  t.items = {{"L1", {u"x"}}};
  t.upDowns = {{"UD1", "L1", 0, 10, 3}, {"L1", "E1", 0, 1, 0}};
  t.grids = {{"E1", 1, 1}};
  Form form(nullptr, "MainForm");
  BuildReport report = form.Build(t);
  for (const char* name : {"Orphan", "P1", "Sheet", "Item", "InEdit", "E1", "L1", "UD1"}) {
    EXPECT_TRUE(HasErrorAbout(report, name)) << name;
  }
  // The first P1 wins; the later edit of that name does not replace the panel.
  EXPECT_EQ(form.Find<Panel>("P1")->Kind(), ControlKind::kPanel);
  ASSERT_NE(form.Find<Edit>("E1"), nullptr);
  // UD1 loses only its associate, since a label cannot be one, and still takes its position of 3.
  EXPECT_EQ(form.Find<UpDown>("UD1")->Position(), 3);
  EXPECT_EQ(form.Find<UpDown>("UD1")->Associate(), nullptr);
  // Of the nine rows, P1, E1, L1 and UD1 are built. The second P1, Orphan, Sheet, Item and InEdit
  // are not.
  EXPECT_EQ(form.Controls().size(), 4u);
}

TEST(FormBuildTest, NamedRowsAreFoundByNameAndIdent) {
  ControlTable t;
  t.controls = {
      ControlSpec{ControlKind::kListBox, SpecName(u8"__LBindexZS"), "LBindexZS_", "MainForm",
                  0, 0, 10, 10, u"", kHidden, 0, u""},
      Row(ControlKind::kPanel, "P", "MainForm"),
  };
  // Item lists refer to a control by its ident, while Find below uses the name. The two differ
  // here because C++ reserves identifiers with a double underscore, so the name cannot serve as a
  // member's name.
  t.items = {{"LBindexZS_", {u"x"}}};
  Form form(nullptr, "MainForm");
  EXPECT_TRUE(form.Build(t).ok());
  auto* list = form.Find<ListBox>("__LBindexZS");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Items().Count(), 1);
}

TEST(MainFormTest, FormPropertiesAndOwnApplication) {
  Application app;
  TMainForm form(SmallTable(), &app);
  EXPECT_EQ(form.Name(), "MainForm");
  EXPECT_EQ(form.Caption(), u"Kuravel V4.1 書誌登録");
  EXPECT_EQ(form.ClientWidth(), 915);
  EXPECT_EQ(form.ClientHeight(), 650);
  EXPECT_EQ(form.FontName(), u"ＭＳ Ｐゴシック");
  EXPECT_EQ(form.FontHeight(), 11);
  EXPECT_EQ(&form.App(), &app);
  EXPECT_EQ(app.MainWindow(), &form);
  // SmallTable lacks controls that TMainForm has members for, such as Btouroku, and the report is
  // still clean: a missing control is no error, unlike one of the wrong kind.
  EXPECT_TRUE(form.Report().ok());
}

#if KV_MAIN_FORM_HAS_TABLE

TEST(MainFormTest, TypedMembersPointToTheTableControls) {
  TMainForm form(SmallTable());
  ASSERT_NE(form.Eznum, nullptr);
  EXPECT_EQ(form.Eznum, form.FindControl("Eznum"));
  EXPECT_EQ(form.Eznum->Parent(), form.Pznum);
  EXPECT_EQ(form.EbookN->Parent(), form.TSbasekihon);
  EXPECT_EQ(form.TSbasekihon->Parent(), form.PCbase);
  EXPECT_EQ(form.PCbase->Parent(), form.Psyosi);
  EXPECT_EQ(form.UDwari->Associate(), form.Ewari);
  EXPECT_EQ(form.N31->Parent(), form.N1);
  // Controls the small table lacks stay null.
  EXPECT_EQ(form.Btouroku, nullptr);
  EXPECT_EQ(form.Mbsyosi, nullptr);
}

TEST(MainFormTest, MemberOfAnotherKindStaysNullAndIsReported) {
  ControlTable t;
  // The member Eznum is for an edit, so a label of that name must not be bound to it.
  t.controls = {Row(ControlKind::kLabel, "Eznum", "MainForm")};
  TMainForm form(t);
  EXPECT_EQ(form.Eznum, nullptr);
  EXPECT_TRUE(HasErrorAbout(form.Report(), "Eznum"));
}

// ---- The designed form (main_form_controls.def) ----

class DesignedFormTest : public ::testing::Test {
 protected:
  // Runs after the members are constructed, so the form already exists when the window is
  // activated.
  void SetUp() override { app.UserActivateWindow(); }
  Application app;
  // The form keeps using app, so app must stay declared above it: members are built in this order
  // and destroyed in reverse.
  TMainForm form{&app};
};

TEST_F(DesignedFormTest, BuildsWithoutErrors) {
  EXPECT_TRUE(form.Report().ok()) << form.Report().errors.front();
  EXPECT_GT(form.Controls().size(), 400u);
  EXPECT_EQ(form.LBindexZS_->Name(), "__LBindexZS");
}

TEST_F(DesignedFormTest, StartsInTheStateOfTheDesign) {
  EXPECT_FALSE(form.Psyosi->Enabled());
  EXPECT_FALSE(form.PbaseData->Enabled());
  for (Panel* p : {form.Ptouroku, form.Pweb, form.Pwebkensaku, form.Phat, form.Pkasiitiran}) {
    EXPECT_FALSE(p->Visible()) << p->Name();
  }
  for (MenuItem* m : {form.N10, form.N3, form.N4, form.N30, form.N5}) {
    EXPECT_FALSE(m->Enabled()) << m->Name();
    EXPECT_TRUE(m->InMenuBar()) << m->Name();
    EXPECT_EQ(m->Parent(), form.MainMenu1) << m->Name();
  }
  // The explicit vector type lets controls of different classes share one list through their base
  // pointer.
  for (Control* c : std::vector<Control*>{form.Btouroku, form.Bcancel, form.Bwktouroku,
                                          form.Bhatsave, form.Bjanenter, form.Bopaccan,
                                          form.Ejan}) {
    EXPECT_FALSE(c->Enabled()) << c->Name();
  }
  EXPECT_TRUE(form.CBbunAL->Enabled());
  EXPECT_EQ(form.PCbase->ActivePage(), form.TSbasekihon);
  EXPECT_EQ(form.PCkobetu->ActivePage(), form.TSkobetukihon);
  EXPECT_EQ(form.Mbsyosi->Hint(), u"このリストに表示されているデータが、実際に保存されるデータです。");
  EXPECT_EQ(form.Mlsyosi->Hint(), form.Mbsyosi->Hint());
  ASSERT_EQ(form.SBhelp->PanelCount(), 2);
  EXPECT_EQ(form.SBhelp->Panels()[0].width, 780);
  EXPECT_EQ(form.SBhelp->Panels()[1].width, 200);
  EXPECT_EQ(form.UDwari->Associate(), form.Ewari);
  EXPECT_EQ(form.UDzei->Associate(), form.Eszei);
}

TEST_F(DesignedFormTest, SortedWorkingListsAreSortedAndAllListsEmpty) {
  for (ListBox* list : {form.LBhitKey, form.LBhitKey2, form.LBkari2, form.LBindex,
                        form.LBzbKari, form.LBzkKari, form.LBztKari}) {
    EXPECT_TRUE(list->Sorted()) << list->Name();
  }
  for (Control* c : form.Controls()) {
    // The cast gives null for controls that are not list boxes, which skips them.
    if (auto* list = dynamic_cast<ListBox*>(c)) {
      EXPECT_EQ(list->Items().Count(), 0) << c->Name();
    }
  }
  // ねこ is added first but must end up second, as い sorts before ね; the list sorts on each Add and
  // not only at the build.
  form.LBhitKey->Items().Add(u"ねこ");
  form.LBhitKey->Items().Add(u"いぬ");
  EXPECT_EQ(form.LBhitKey->Items()[0], u"いぬ");
}

TEST_F(DesignedFormTest, AtMostOneCommandPanelIsVisible) {
  int visible = 0;
  for (Panel* p : {form.Ptouroku, form.Pweb, form.Pwebkensaku, form.Phat, form.Pkasiitiran}) {
    if (p->Visible()) ++visible;
  }
  EXPECT_LE(visible, 1);
}

TEST_F(DesignedFormTest, NoEntryFieldInsidePsyosiTakesInputWhileItIsDisabled) {
  int fields = 0;
  for (Control* c : form.Controls()) {
    // TakesFocus must not depend on the enabled state: these fields are all disabled here, yet
    // more than 50 have to pass this filter.
    if (!c->IsInside(*form.Psyosi) || !c->TakesFocus()) continue;
    ++fields;
    // A copy, so that the text can be compared after all the attempts below.
    std::u16string before = c->Text();
    // Its own page brought forward, it still cannot be focused or typed into.
    EXPECT_FALSE(FocusBringingPage(*c)) << c->Name();
    EXPECT_FALSE(c->UserFocus()) << c->Name();
    EXPECT_FALSE(c->UserKey(u'1')) << c->Name();
    EXPECT_FALSE(c->UserKeyDown(kVkDelete)) << c->Name();
    EXPECT_FALSE(c->UserClick()) << c->Name();
    if (auto* text = dynamic_cast<TextControl*>(c)) {
      EXPECT_FALSE(text->UserPaste(u"x")) << c->Name();
      EXPECT_FALSE(text->UserReplaceText(u"x")) << c->Name();
    }
    EXPECT_EQ(c->Text(), before) << c->Name();
  }
  // Keeps the test from passing with nothing checked, should the filter above ever match no
  // control.
  EXPECT_GT(fields, 50);
  EXPECT_EQ(app.Focused(), nullptr);

  // Once enabled, the fields take the focus and keys.
  form.Psyosi->SetEnabled(true);
  ASSERT_TRUE(form.EbookN->SetFocus());
  EXPECT_TRUE(form.EbookN->UserKey(u'本'));
  EXPECT_EQ(form.EbookN->Text(), u"本");
}

#endif  // KV_MAIN_FORM_HAS_TABLE

}  // namespace
}  // namespace kv
