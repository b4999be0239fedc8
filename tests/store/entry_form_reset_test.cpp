#include "store/entry_form_reset.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "form/main_form.h"
#include "formats/kobetu_values.h"
#include "platform/text.h"

namespace kv {
namespace {

// Which part of the form a control belongs to, for the table of what each
// mode clears.
enum class Part { kHoldings, kSyosi, kEbunrui2, kNumber, kMemo, kHukuGroup, kNever };

bool Clears(Part part, int mode) {
  switch (part) {
    case Part::kHoldings:
    case Part::kHukuGroup:
      return mode != 1;
    case Part::kSyosi:
      return mode != 0;
    case Part::kEbunrui2:
    case Part::kMemo:
      return true;
    case Part::kNumber:
      return mode == 0 || mode == 2;
    case Part::kNever:
      return false;
  }
  return false;
}

std::string ModeName(int mode) { return "mode " + std::to_string(mode); }

class EntryFormResetTest : public ::testing::Test {
 protected:
  EntryFormResetTest() {
    // The code lists as start-up loads them: fixed first items, then codes.
    for (ComboBox* combo : CodeCombos()) {
      combo->Items().Add(u"1:一番");
      combo->Items().Add(u"2:二番");
    }
  }

  std::vector<ComboBox*> CodeCombos() {
    return {form.CBmise,  form.CBhimoku, form.CBsyubetu, form.CBsiryou,
            form.CBtana,  form.CBkyouka, form.CBbetu,    form.CBkinka,
            form.CBhukuref, form.CBwsiki, form.CBzsiki};
  }

  // Every text the reset may clear, with its part; a few that it never
  // touches stand beside them.
  std::vector<std::pair<Control*, Part>> TextTable() {
    std::vector<std::pair<Control*, Part>> table;
    auto add = [&table](Part part, std::initializer_list<Control*> controls) {
      for (Control* control : controls) table.emplace_back(control, part);
    };
    add(Part::kHoldings, {form.Ekprice, form.Ezprice, form.Ewari, form.Eszei, form.Eukey,
                          form.Egenbo, form.Ehukuref, form.Ehukuhon, form.Etosyo, form.Etuika});
    for (ComboBox* combo : CodeCombos()) add(Part::kHoldings, {combo});
    add(Part::kEbunrui2, {form.Ebunrui2});
    add(Part::kSyosi,
        {form.EbookN,    form.EbookY,    form.Ebook2N,   form.Ebook2Y,   form.EwriterN,
         form.EwriterY,  form.Ewriter2N, form.Ewriter2Y, form.Ewriter3N, form.Ewriter3Y,
         form.Ewriter4N, form.Ewriter4Y, form.EsrN,      form.EsrY,      form.EkenmeiN,
         form.EkenmeiY,  form.EpubN,     form.EpubYomi,  form.Ebunrui,   form.Eteika,
         form.Eisbn,     form.Ljan,      form.Ezenkoku,  form.EsyosiID,  form.Egensyo,
         form.Epage,     form.Esize,     form.Ehanb,     form.Mtyuuki,   form.Mnaiyou,
         form.Msyuuroku, form.Mmokuzi,   form.Msankou,   form.EpubY,     form.Ekanzi,
         form.Ekanren,   form.Etokki});
    add(Part::kNumber, {form.Eznum, form.Ejan});
    add(Part::kMemo, {form.Mbsyosi, form.Mlsyosi});
    add(Part::kHukuGroup, {form.Lhukubasefnm, form.Lhukuhonfnm, form.Lhukuhondata});
    // Fields the reset leaves alone: the Web display level, the subject
    // candidates, the reference number.
    add(Part::kNever, {form.CBsyozou, form.CBkenmeiN, form.Esansyounum});
    return table;
  }

  // Puts a value into everything the reset touches, and the opposite of the
  // reset's state into every flag and control state.
  void FillForm() {
    for (const auto& [control, part] : TextTable()) {
      control->SetText(u"値" + FromUtf8(control->Name()));
    }
    // Most code combos have an item selected, the vendor only a typed text.
    for (ComboBox* combo : CodeCombos()) combo->SetItemIndex(2);
    form.CBmise->SetItemIndex(-1);
    form.CBmise->SetText(u"7");
    form.CBsyozou->SetItemIndex(3);

    form.PnoKobetukan->SetVisible(true);
    form.PCbase->SetActivePage(form.TSbasesyousai);
    form.PCkobetu->SetActivePage(form.TSkobetusyousai);
    for (Control* c : Warnings()) c->SetVisible(true);
    form.Ebunrui->SetTag(3);
    form.Ebunrui2->SetTag(9);
    for (Label* mark : {form.Lndl_OK, form.Lbooks_OK, form.Lother_OK}) mark->SetCaption(u"◎");
    for (Control* c : AuthorityButtons()) c->SetEnabled(true);
    for (Label* size : SizeLabels()) size->SetCaption(u"123");
    form.LBhukubase->Items().Assign({u"0,5", u"3,吾輩は猫である"});
    form.LBhukuhon->Items().Assign({u"a,5", u"1,57,0"});
    form.CBtenkyokenmei->SetVisible(true);

    // Missing ("不明資料"), put directly as the record parser does.
    form.CBzyoseki->SetChecked(true);
    form.CBzyoseki->SetCaption(u"不明資料");
    form.CBzyoseki->SetTag(2);
    recordModified = 1;
    zyosekiMode = 2;
    kobetu.kobetuZyosekiMark = 2;
    kobetu.siryouCode = 4;
    kobetu.kobetuBunruiText = u"913.6";

    // The enabled states belong to the callers.
    form.Eznum->SetEnabled(false);
    form.Ejan->SetEnabled(true);
    form.Btouroku->SetEnabled(true);
  }

  std::vector<Control*> Warnings() {
    return {form.Lkaritouroku, form.Lbun1Keikoku, form.Pbun2Keikoku, form.Loverflow};
  }
  std::vector<Control*> AuthorityButtons() {
    return {form.BndlWeb,    form.Btenkyo_w1, form.Btenkyo_w2,
            form.Btenkyo_w3, form.Btenkyo_w4, form.Btenkyo_k};
  }
  std::vector<Label*> SizeLabels() {
    return {form.Lkihonsize, form.Lkihonsize2, form.Lkobetusize, form.Lkobetusize2};
  }

  void Reset(int mode) { ResetEntryForm(form, kobetu, flags, mode); }

  TMainForm form;
  KobetuValues kobetu;
  int recordModified = 0;
  int zyosekiMode = 0;
  EntryFormFlags flags{recordModified, zyosekiMode};
};

TEST_F(EntryFormResetTest, EachModeClearsItsPartsAndKeepsTheRest) {
  for (int mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE(ModeName(mode));
    FillForm();
    std::vector<std::pair<Control*, std::u16string>> before;
    for (const auto& [control, part] : TextTable()) before.emplace_back(control, control->Text());

    Reset(mode);

    const auto table = TextTable();
    for (size_t i = 0; i < table.size(); ++i) {
      const auto& [control, part] = table[i];
      const std::u16string expected = Clears(part, mode) ? u"" : before[i].second;
      EXPECT_EQ(ToUtf8(control->Text()), ToUtf8(expected)) << control->Name();
    }
    const bool holdings = mode != 1;
    EXPECT_EQ(form.LBhukubase->Items().Count(), holdings ? 0 : 2);
    EXPECT_EQ(form.LBhukuhon->Items().Count(), holdings ? 0 : 2);
    EXPECT_EQ(form.CBzyoseki->Checked(), !holdings);
    EXPECT_EQ(form.CBzyoseki->Tag(), holdings ? 0 : 2);
    EXPECT_EQ(ToUtf8(form.CBzyoseki->Caption()), holdings ? "除籍資料" : "不明資料");
    EXPECT_EQ(zyosekiMode, holdings ? 0 : 2);
    EXPECT_EQ(kobetu.kobetuZyosekiMark, holdings ? 0 : 2);

    // Never touched: the holdings values (the fetched-record reset owns
    // them), the Web display level and the enabled states.
    EXPECT_EQ(kobetu.siryouCode, 4);
    EXPECT_EQ(ToUtf8(kobetu.kobetuBunruiText), "913.6");
    EXPECT_EQ(form.CBsyozou->ItemIndex(), 3);
    EXPECT_FALSE(form.Eznum->Enabled());
    EXPECT_TRUE(form.Ejan->Enabled());
    EXPECT_TRUE(form.Btouroku->Enabled());
  }
}

TEST_F(EntryFormResetTest, EveryModeRunsTheCommonResets) {
  for (int mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE(ModeName(mode));
    FillForm();
    Reset(mode);

    EXPECT_EQ(recordModified, 0);
    EXPECT_FALSE(form.PnoKobetukan->Visible());
    EXPECT_EQ(form.PCbase->ActivePage(), form.TSbasekihon);
    EXPECT_EQ(form.PCkobetu->ActivePage(), form.TSkobetukihon);
    for (Control* c : Warnings()) EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_EQ(form.Ebunrui->Tag(), 10);
    EXPECT_EQ(form.Ebunrui2->Tag(), 10);
    for (Label* mark : {form.Lndl_OK, form.Lbooks_OK, form.Lother_OK}) {
      EXPECT_EQ(ToUtf8(mark->Caption()), "--") << mark->Name();
    }
    for (Control* c : AuthorityButtons()) EXPECT_FALSE(c->Enabled()) << c->Name();
    for (Label* size : SizeLabels()) EXPECT_EQ(ToUtf8(size->Caption()), "0") << size->Name();
    EXPECT_FALSE(form.CBtenkyokenmei->Visible());
  }
}

TEST_F(EntryFormResetTest, CodeCombosKeepTheirItemsAndLoseTextAndSelection) {
  FillForm();
  // A typed text over a selection, besides the plain selection and the
  // plain typed text of the vendor.
  form.CBhimoku->SetText(u"2:二番（手入力）");
  std::vector<std::vector<std::u16string>> items;
  for (ComboBox* combo : CodeCombos()) items.push_back(combo->Items().Items());
  Reset(2);
  for (size_t i = 0; i < items.size(); ++i) {
    ComboBox* combo = CodeCombos()[i];
    SCOPED_TRACE(combo->Name());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), u"");
    EXPECT_EQ(combo->Items().Items(), items[i]);
  }
  // An item is selected by index right after a reset, as the order-receipt
  // mode does.
  form.CBsyubetu->SetItemIndex(1);
  EXPECT_EQ(form.CBsyubetu->Text(), u"1:一番");
}

// The withdrawal box's click rule, as the holdings fields install it:
// normal -> withdrawn -> missing -> normal, zyosekiMode following the Tag.
struct ZyosekiClickRule {
  void Install(TMainForm& form, int& zyosekiMode) {
    CheckBox* box = form.CBzyoseki;
    box->OnClick = [this, box, &zyosekiMode] {
      seen.push_back({box->Checked(), box->Tag()});
      const int next = (box->Tag() + 1) % 3;
      box->SetChecked(next != 0);
      box->SetCaption(next == 2 ? u"不明資料" : u"除籍資料");
      box->SetTag(next);
      zyosekiMode = next;
    };
  }
  std::vector<std::pair<bool, int>> seen;  // checked and Tag at each click
};

TEST_F(EntryFormResetTest, WithdrawalBoxIsUncheckedThroughItsClickRule) {
  struct Case {
    const char* what;
    bool checked;
    int tag;
    const char* caption;
    size_t clicks;
  };
  const Case cases[] = {
      {"missing", true, 2, "不明資料", 1},
      {"withdrawn", true, 1, "除籍資料", 1},
      {"normal", false, 0, "除籍資料", 0},
      // Unchecked with a stale Tag: nothing to click, the state is put.
      {"stale tag", false, 1, "除籍資料", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZyosekiClickRule rule;
    rule.Install(form, zyosekiMode);
    form.CBzyoseki->OnClick = [inner = form.CBzyoseki->OnClick, this] {
      inner();
      recordModified = 1;  // a handler may mark the record; the reset ends clean
    };
    {
      auto handler = std::move(form.CBzyoseki->OnClick);
      form.CBzyoseki->OnClick = nullptr;
      form.CBzyoseki->SetChecked(c.checked);
      form.CBzyoseki->OnClick = std::move(handler);
    }
    form.CBzyoseki->SetTag(c.tag);
    form.CBzyoseki->SetCaption(FromUtf8(c.caption));

    Reset(0);

    ASSERT_EQ(rule.seen.size(), c.clicks);
    if (c.clicks == 1) {
      // The click came with the box unchecked and the Tag at 2, the rule's
      // last state, so that its next state is the normal one.
      EXPECT_FALSE(rule.seen[0].first);
      EXPECT_EQ(rule.seen[0].second, 2);
    }
    EXPECT_FALSE(form.CBzyoseki->Checked());
    EXPECT_EQ(form.CBzyoseki->Tag(), 0);
    EXPECT_EQ(ToUtf8(form.CBzyoseki->Caption()), "除籍資料");
    EXPECT_EQ(zyosekiMode, 0);
    EXPECT_EQ(recordModified, 0);
    EXPECT_TRUE(static_cast<bool>(form.CBzyoseki->OnClick));  // the handler stays
    form.CBzyoseki->OnClick = nullptr;
  }
}

TEST_F(EntryFormResetTest, WithdrawalBoxEndsNormalWithoutAHandler) {
  FillForm();
  ASSERT_FALSE(form.CBzyoseki->OnClick);
  Reset(3);
  EXPECT_FALSE(form.CBzyoseki->Checked());
  EXPECT_EQ(form.CBzyoseki->Tag(), 0);
  EXPECT_EQ(ToUtf8(form.CBzyoseki->Caption()), "除籍資料");
}

TEST_F(EntryFormResetTest, ChangeHandlersRunForTheFieldsEmptied) {
  // The ISBN field's change handler shows the re-search button for a long
  // ISBN; an emptied field hides it again.
  int changes = 0;
  form.Eisbn->OnChange = [&] {
    ++changes;
    form.Bndlagain->SetVisible(form.Eisbn->Text().size() > 9);
  };
  for (int mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE(ModeName(mode));
    form.Eisbn->SetText(u"978-4-10-101001-3");
    ASSERT_TRUE(form.Bndlagain->Visible());
    changes = 0;
    Reset(mode);
    EXPECT_EQ(changes, mode == 0 ? 0 : 1);
    EXPECT_EQ(form.Bndlagain->Visible(), mode == 0);
  }
}

TEST_F(EntryFormResetTest, KeepingTheBibliographyKeepsTheDuplicateCopyGroup) {
  // A group prepared for the item: Ehukuref and Ehukuhon name it, and the
  // save writes the two lists to the two paths.
  FillForm();
  form.Ehukuref->SetText(u"5");
  form.Ehukuhon->SetText(u"2");
  form.Lhukubasefnm->SetCaption(u"X:\\KURAVELDAT\\複本41\\HUKUBASE5.txt");
  form.Lhukuhonfnm->SetCaption(u"X:\\KURAVELDAT\\複本41\\HUKU5.txt");
  form.Lhukuhondata->SetCaption(u"2,57,0");

  Reset(1);
  EXPECT_EQ(ToUtf8(form.Ehukuref->Text()), "5");
  EXPECT_EQ(ToUtf8(form.Ehukuhon->Text()), "2");
  EXPECT_EQ(ToUtf8(form.LBhukubase->Items().CommaText()), "\"0,5\",\"3,吾輩は猫である\"");
  EXPECT_EQ(ToUtf8(form.LBhukuhon->Items().CommaText()), "\"a,5\",\"1,57,0\"");
  EXPECT_EQ(ToUtf8(form.Lhukubasefnm->Caption()), "X:\\KURAVELDAT\\複本41\\HUKUBASE5.txt");
  EXPECT_EQ(ToUtf8(form.Lhukuhonfnm->Caption()), "X:\\KURAVELDAT\\複本41\\HUKU5.txt");
  EXPECT_EQ(ToUtf8(form.Lhukuhondata->Caption()), "2,57,0");

  Reset(0);
  EXPECT_EQ(form.Ehukuref->Text(), u"");
  EXPECT_EQ(form.Ehukuhon->Text(), u"");
  EXPECT_EQ(form.LBhukubase->Items().Count(), 0);
  EXPECT_EQ(form.LBhukuhon->Items().Count(), 0);
  EXPECT_EQ(form.Lhukubasefnm->Caption(), u"");
  EXPECT_EQ(form.Lhukuhonfnm->Caption(), u"");
  EXPECT_EQ(form.Lhukuhondata->Caption(), u"");
  // The group combo keeps its groups for the next copy.
  EXPECT_EQ(form.CBhukuref->Items()[0], u"新規グループ");
}

TEST_F(EntryFormResetTest, UnknownModeChangesNothing) {
  for (int mode : {-1, 4, 99}) {
    SCOPED_TRACE(ModeName(mode));
    FillForm();
    Reset(mode);
    EXPECT_EQ(recordModified, 1);
    EXPECT_EQ(zyosekiMode, 2);
    EXPECT_EQ(ToUtf8(form.EbookN->Text()), "値EbookN");
    EXPECT_EQ(ToUtf8(form.Ekprice->Text()), "値Ekprice");
    EXPECT_EQ(ToUtf8(form.Eznum->Text()), "値Eznum");
    EXPECT_EQ(form.LBhukubase->Items().Count(), 2);
    EXPECT_TRUE(form.PnoKobetukan->Visible());
  }
}

TEST(ResetEntryFormHandoverTest, ResetsBeforeTheHandoverAndKeepsItsResult) {
  TMainForm form;
  KobetuValues kobetu;
  int recordModified = 1;
  int zyosekiMode = 0;
  int lastResult = 7;
  const EntryFormFlags flags{recordModified, zyosekiMode};
  form.EbookN->SetText(u"前の書名");
  form.Eznum->SetText(u"12");

  std::u16string seenTitle = u"(not called)";
  const int result = ResetFormAndApplyHandover(
      form, kobetu, flags,
      [&] {
        seenTitle = form.EbookN->Text();
        form.EbookN->SetText(u"渡された書名");
        return 0;
      },
      lastResult);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(lastResult, 0);
  EXPECT_EQ(seenTitle, u"");
  EXPECT_EQ(ToUtf8(form.EbookN->Text()), "渡された書名");
  EXPECT_EQ(form.Eznum->Text(), u"");
  EXPECT_EQ(recordModified, 0);

  EXPECT_EQ(ResetFormAndApplyHandover(form, kobetu, flags, [] { return -1; }, lastResult), -1);
  EXPECT_EQ(lastResult, -1);
  EXPECT_EQ(ResetFormAndApplyHandover(form, kobetu, flags, nullptr, lastResult), -1);
  EXPECT_EQ(lastResult, -1);
}

}  // namespace
}  // namespace kv
