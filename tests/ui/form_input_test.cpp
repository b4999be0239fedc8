// The window and the model in step both ways: the user's keys, clicks,
// focus moves, lists, tabs and menus reach the model under its rules, and
// the model's changes show in the widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEnterEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "platform/text.h"
#include "ui/control_widgets.h"
#include "ui/form_view.h"
#include "ui/qt_app.h"
#include "ui/qt_text.h"

namespace kv {
namespace {

using kvtest::Click;
using kvtest::ProcessEvents;
using kvtest::TypeKey;
using kvtest::TypeText;

// Each test gets its own application model, form and view, and works from one side: it sends keys,
// clicks or Qt events to a widget, or changes a control of the form. It then reads both sides,
// since the model decides and the widget must end up showing the model's state. Handlers set by
// Watch write into events_, so a test that needs a clean log clears it after its first SetFocus.
class FormInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because Qt allows no QWidget to be built before the application object exists.
    kvtest::QtApp();
    form_ = std::make_unique<TMainForm>(&app_);
    view_ = std::make_unique<FormView>(*form_);
    view_->show();
    // At this client size one pixel is one design unit; MouseEventsReachTheModelInDesignUnits
    // doubles both sides and gets halved coordinates.
    view_->ResizeClient(QSize(915, 650));
    // QWidget::hasFocus() is true only in the active window, so the focus checks below depend on
    // this activation and on the events processed after it.
    view_->activateWindow();
    ProcessEvents();
  }
  void TearDown() override {
    // The view was built on a reference to the form, so it goes first; the form in turn holds a
    // pointer to app_, which outlives both.
    view_.reset();
    form_.reset();
  }

  // Opens the entry region, as opening an accession number does.
  void EnableEntry() {
    // In a fresh form Psyosi is disabled and the fields inside it refuse SetFocus, so a test that
    // types into one of them calls this first.
    form_->Psyosi->SetEnabled(true);
    ProcessEvents();
  }

  // Gives null when the name has no widget or when its widget is not a W, so W has to be the class
  // the view really uses for that control or a base of it.
  template <class W>
  W* Widget(std::string_view name) const {
    return qobject_cast<W*>(view_->WidgetOf(name));
  }

  // A log of the model's events, in order.
  void Watch(Control& c) {
    // The name is copied into both handlers because they run after this call has returned. A test
    // that later assigns its own OnExit or OnEnter to the same control replaces the logging one.
    std::string name = c.Name();
    c.OnEnter = [this, name] { events_.push_back(name + ".Enter"); };
    c.OnExit = [this, name] { events_.push_back(name + ".Exit"); };
  }

  // Declared before the form and the view that depend on it, so that it is also destroyed after
  // them.
  Application app_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<FormView> view_;
  std::vector<std::string> events_;
};

// ---- Keys ----

TEST_F(FormInputTest, KeyPressReachesTheModelBeforeTheFieldShowsIt) {
  ASSERT_TRUE(form_->Eznum->SetFocus());
  ProcessEvents();
  auto* edit = Widget<QLineEdit>("Eznum");
  EXPECT_TRUE(edit->hasFocus());
  std::u16string keys;
  QStringList widgetTextAtKeyPress;
  // The key comes by reference, so the handler can drop or change it before anything is inserted.
  // '1' arrives while the field is empty, 'a' while it shows "1" and goes in as 'A', and '9'
  // arrives at "1A" and is dropped by the zero. The log in keys holds the keys as typed, because
  // it is written before the change.
  form_->Eznum->OnKeyPress = [&](char16_t& k) {
    keys += k;
    widgetTextAtKeyPress << edit->text();
    if (k == u'9') k = 0;      // swallowed
    if (k == u'a') k = u'A';   // replaced
  };
  TypeText(edit, QStringLiteral("1a9"));
  EXPECT_EQ(keys, u"1a9");
  EXPECT_EQ(widgetTextAtKeyPress, (QStringList{"", "1", "1A"}));
  EXPECT_EQ(form_->Eznum->Text(), u"1A");
  EXPECT_EQ(edit->text(), QStringLiteral("1A"));
  EXPECT_EQ(edit->cursorPosition(), 2);

  // Enter is #13 and no text; Backspace is #8 and deletes.
  TypeKey(edit, Qt::Key_Return, QStringLiteral("\r"));
  // Backspace takes the 'A' off "1A" and leaves "1"; the Return before it reached the handler but
  // added nothing to the text.
  TypeKey(edit, Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(keys, u"1a9\r\b");
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

TEST_F(FormInputTest, SwallowedKeyLeavesTheWidgetTextUnchanged) {
  form_->Eznum->SetText(u"12");
  ASSERT_TRUE(form_->Eznum->SetFocus());
  // Each of the three digits is zeroed, so "12" has to stay on both sides. A QLineEdit left to its
  // own key handling would have inserted them.
  form_->Eznum->OnKeyPress = [](char16_t& k) { k = 0; };
  auto* edit = Widget<QLineEdit>("Eznum");
  TypeText(edit, QStringLiteral("345"));
  EXPECT_EQ(form_->Eznum->Text(), u"12");
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

TEST_F(FormInputTest, DeleteAndArrowsGiveKeyDownButNoKeyPress) {
  form_->Eznum->SetText(u"abc");
  ASSERT_TRUE(form_->Eznum->SetFocus());
  form_->Eznum->SetSelStart(3);  // the caret at the end, not the whole text selected
  std::vector<int> down;
  int presses = 0;
  form_->Eznum->OnKeyDown = [&](int& vk, ShiftState) { down.push_back(vk); };
  form_->Eznum->OnKeyPress = [&](char16_t&) { ++presses; };
  auto* edit = Widget<QLineEdit>("Eznum");
  // Left moves the caret from 3 to 2, Delete then removes the 'c' after it, and Up leaves the
  // caret at 2. The \x7f that comes with Delete must not turn into a key press, hence the zero
  // count.
  TypeKey(edit, Qt::Key_Left);
  TypeKey(edit, Qt::Key_Delete, QStringLiteral("\x7f"));
  TypeKey(edit, Qt::Key_Up);
  EXPECT_EQ(down, (std::vector<int>{kVkLeft, kVkDelete, kVkUp}));
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(form_->Eznum->Text(), u"ab");
  EXPECT_EQ(edit->text(), QStringLiteral("ab"));
  EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(FormInputTest, ConsumedKeyDownHasNoDefaultActionButStillTypesItsCharacter) {
  form_->Eznum->SetText(u"ab");
  ASSERT_TRUE(form_->Eznum->SetFocus());
  form_->Eznum->SetSelStart(2);  // the caret at the end, not the whole text selected
  // Zeroing the virtual key cancels only what the key itself would do; the character it carries
  // still goes through OnKeyPress.
  form_->Eznum->OnKeyDown = [](int& vk, ShiftState) { vk = 0; };
  std::u16string keys;
  form_->Eznum->OnKeyPress = [&](char16_t& k) { keys += k; };
  auto* edit = Widget<QLineEdit>("Eznum");
  // Had Home acted, the caret would be at 0 and the next key would give "cab" instead of "abc".
  TypeKey(edit, Qt::Key_Home);
  TypeKey(edit, Qt::Key_C, QStringLiteral("c"));
  EXPECT_EQ(keys, u"c");
  EXPECT_EQ(form_->Eznum->Text(), u"abc");  // Home did not move the caret
}

TEST_F(FormInputTest, ShiftWithCaretKeysSelectsInTheModel) {
  form_->Eznum->SetText(u"abcd");
  ASSERT_TRUE(form_->Eznum->SetFocus());
  form_->Eznum->SetSelStart(4);  // the caret at the end, not the whole text selected
  auto* edit = Widget<QLineEdit>("Eznum");
  // The anchor stays at 4 while the caret goes to 3 and then 2, which selects "cd": start 2,
  // length 2. The widget's cursor must sit at 2, the moving end, and not at the anchor.
  TypeKey(edit, Qt::Key_Left, {}, Qt::ShiftModifier);
  TypeKey(edit, Qt::Key_Left, {}, Qt::ShiftModifier);
  EXPECT_EQ(form_->Eznum->SelStart(), 2);
  EXPECT_EQ(form_->Eznum->SelLength(), 2);
  EXPECT_EQ(edit->selectedText(), QStringLiteral("cd"));
  EXPECT_EQ(edit->cursorPosition(), 2);
  // Back to the right shrinks from the moving end.
  TypeKey(edit, Qt::Key_Right, {}, Qt::ShiftModifier);
  // The caret went from 2 to 3 with the anchor still at 4, so only "d" is left selected, and the
  // typed x replaces it to give "abcx".
  EXPECT_EQ(form_->Eznum->SelStart(), 3);
  EXPECT_EQ(form_->Eznum->SelLength(), 1);
  // Typing replaces the selection.
  TypeText(edit, QStringLiteral("x"));
  EXPECT_EQ(form_->Eznum->Text(), u"abcx");
  EXPECT_EQ(edit->text(), QStringLiteral("abcx"));
}

// Qt's complaints while the test runs.
std::vector<std::string>* g_qtWarnings = nullptr;
// Qt takes a plain function as its message handler, so it cannot capture a test's list and reaches
// it through the global pointer. Debug and info messages are dropped, and with a null pointer
// nothing is stored.
void CollectQtWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (g_qtWarnings != nullptr && type != QtDebugMsg && type != QtInfoMsg) {
    g_qtWarnings->push_back(message.toStdString());
  }
}

// The program replacing a selected text by a shorter one (a record loaded
// over the one on screen) shows the new text without Qt being asked for a
// selection beyond its end.
TEST_F(FormInputTest, ShorterTextOverABackwardSelectionShowsWithoutWarnings) {
  // Ten characters long, against three in the text that replaces it. Shift+Home from the end
  // leaves the anchor at 10 and the caret at 0, so a selection carried over as it was would reach
  // past the new end.
  form_->Eznum->SetText(u"吾輩は猫である（改）");
  ASSERT_TRUE(form_->Eznum->SetFocus());
  auto* edit = Widget<QLineEdit>("Eznum");
  TypeKey(edit, Qt::Key_End);
  TypeKey(edit, Qt::Key_Home, {}, Qt::ShiftModifier);
  ASSERT_EQ(form_->Eznum->SelLength(), 10);
  ASSERT_EQ(edit->cursorPosition(), 0);
  std::vector<std::string> warnings;
  g_qtWarnings = &warnings;
  // Installed only around the change of text, so messages from the setup do not count. The
  // previous handler is put back before the pointer is cleared and before the local list goes out
  // of scope.
  QtMessageHandler previous = qInstallMessageHandler(CollectQtWarning);
  form_->Eznum->SetText(u"こころ");
  ProcessEvents();
  qInstallMessageHandler(previous);
  g_qtWarnings = nullptr;
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(edit->text(), QStringLiteral("こころ"));
  EXPECT_EQ(edit->cursorPosition(), 3);
  // The old selection is gone and the caret stands after the last of the three new characters, in
  // the model as in the widget.
  EXPECT_EQ(form_->Eznum->SelStart(), 3);
}

TEST_F(FormInputTest, CopyAndPasteGoThroughTheModel) {
  form_->Eznum->SetText(u"123");
  ASSERT_TRUE(form_->Eznum->SetFocus());
  auto* edit = Widget<QLineEdit>("Eznum");
  std::u16string keys;
  form_->Eznum->OnKeyPress = [&](char16_t& k) { keys += k; };
  // The selection made by Ctrl+A survives the copy, so the paste replaces "123" and does not add
  // to it. The handler passes the control codes on unchanged, and the commands still take effect.
  TypeKey(edit, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
  TypeKey(edit, Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123"));
  QGuiApplication::clipboard()->setText(QStringLiteral("45\n67"));
  TypeKey(edit, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
  // Ctrl with a letter is its control code, as on the platform; a
  // single-line field takes the first line of what is pasted.
  EXPECT_EQ(keys, u"\x01\x03\x16");
  EXPECT_EQ(form_->Eznum->Text(), u"45");
  EXPECT_EQ(edit->text(), QStringLiteral("45"));
}

TEST_F(FormInputTest, MouseCaretAndModelSelectionMeetInBothDirections) {
  form_->Eznum->SetText(u"abcdef");
  ASSERT_TRUE(form_->Eznum->SetFocus());
  auto* edit = Widget<QLineEdit>("Eznum");
  // A click between the characters puts the model's caret there.
  edit->setCursorPosition(2);
  // The place to click is read from the caret's own rectangle at position 2, so the test does not
  // depend on the width of the font's characters. The caret is then moved to 6, so that only the
  // click can bring it back to 2.
  int x = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  edit->setCursorPosition(6);
  Click(edit, QPoint(x, edit->height() / 2));
  EXPECT_EQ(edit->cursorPosition(), 2);
  EXPECT_EQ(form_->Eznum->SelStart(), 2);
  EXPECT_EQ(form_->Eznum->SelLength(), 0);
  // A selection made from code shows.
  form_->Eznum->SelectAll();
  EXPECT_EQ(edit->selectedText(), QStringLiteral("abcdef"));
  // Setting the start leaves a bare caret and ends the full selection, so the length is set after
  // it: three characters from index 1 are "bcd".
  form_->Eznum->SetSelStart(1);
  form_->Eznum->SetSelLength(3);
  EXPECT_EQ(edit->selectedText(), QStringLiteral("bcd"));
}

TEST_F(FormInputTest, KeysGoToTheModelsFocusedControl) {
  EnableEntry();
  ASSERT_TRUE(form_->EbookN->SetFocus());
  // A key that arrives at another widget still belongs to the focused field.
  TypeText(Widget<QLineEdit>("Eznum"), QStringLiteral("z"));
  // The view hands the key to the control the model calls focused, whatever widget Qt delivered it
  // to; Eznum must stay empty in the model too.
  EXPECT_EQ(form_->EbookN->Text(), u"z");
  EXPECT_EQ(form_->Eznum->Text(), u"");
}

TEST_F(FormInputTest, CommittedInputMethodTextIsTypedUnitByUnit) {
  ASSERT_TRUE(form_->Eznum->SetFocus());
  std::u16string keys;
  form_->Eznum->OnKeyPress = [&](char16_t& k) { keys += k; };
  auto* edit = Widget<QLineEdit>("Eznum");
  // This event carries only a preedit, text still being composed, and so must give the model no
  // key press.
  QInputMethodEvent compose(QStringLiteral("かんじ"), {});
  QApplication::sendEvent(edit, &compose);
  EXPECT_EQ(keys, u"");
  QInputMethodEvent commit;
  // The committed string has two UTF-16 units, and OnKeyPress sees them one after the other like
  // typed keys.
  commit.setCommitString(QStringLiteral("漢字"));
  QApplication::sendEvent(edit, &commit);
  EXPECT_EQ(keys, u"漢字");
  EXPECT_EQ(form_->Eznum->Text(), u"漢字");
  EXPECT_EQ(edit->text(), QStringLiteral("漢字"));
}

TEST_F(FormInputTest, ACompositionIsCommittedWhereItWasTypedWhenCodeMovesTheFocus) {
  EnableEntry();
  ASSERT_TRUE(form_->EbookN->SetFocus());
  ProcessEvents();
  int movedToKeys = 0;
  // Counts keys that reach the newly focused field; a single one would mean that the committed
  // text had followed the focus.
  form_->EsrN->OnKeyPress = [&](char16_t&) { ++movedToKeys; };
  auto* title = Widget<QLineEdit>("EbookN");
  QInputMethodEvent compose(QStringLiteral("なつ"), {});
  QApplication::sendEvent(title, &compose);
  // The program moves the focus; Qt commits the preedit into the widget
  // that showed it as its focus follows.
  ASSERT_TRUE(form_->EsrN->SetFocus());
  // Sent to the old widget after the model's focus has already moved. Plain keys go to the focused
  // control, but a commit belongs to the widget that showed the composition, so the text must land
  // in EbookN while the focus stays on EsrN.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("夏"));
  QApplication::sendEvent(title, &commit);
  ProcessEvents();
  EXPECT_EQ(form_->EbookN->Text(), u"夏");
  EXPECT_EQ(title->text(), QStringLiteral("夏"));
  EXPECT_EQ(form_->EsrN->Text(), u"");
  EXPECT_EQ(movedToKeys, 0);
  EXPECT_EQ(app_.Focused(), form_->EsrN);
}

TEST_F(FormInputTest, MemoTypingUsesCrLfInTheModelAndLinesInTheWidget) {
  EnableEntry();
  form_->PCbase->SetActivePage(form_->TSbasesyousai);
  ASSERT_TRUE(form_->Mtyuuki->SetFocus());
  auto* memo = Widget<QPlainTextEdit>("Mtyuuki");
  TypeText(memo, QStringLiteral("a"));
  TypeKey(memo, Qt::Key_Return, QStringLiteral("\r"));
  TypeText(memo, QStringLiteral("b"));
  EXPECT_EQ(form_->Mtyuuki->Text(), u"a\r\nb");
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
  // The widget counts a line end as one position and the model counts CR and LF as two, so the
  // same caret after "b" is 3 here and 4 in the model. On the first line, after "a", both count 1.
  EXPECT_EQ(memo->textCursor().position(), 3);
  EXPECT_EQ(form_->Mtyuuki->SelStart(), 4);
  TypeKey(memo, Qt::Key_Up);
  EXPECT_EQ(form_->Mtyuuki->SelStart(), 1);
  EXPECT_EQ(memo->textCursor().position(), 1);
}

// ---- The model's changes show ----

TEST_F(FormInputTest, ModelChangesShowInTheWidgets) {
  // No events are processed between a change and its check in this test, so the view has to update
  // the widgets within the call that changes the model.
  form_->Eznum->SetText(u"123456");
  EXPECT_EQ(Widget<QLineEdit>("Eznum")->text(), QStringLiteral("123456"));
  form_->Llastzn->SetCaption(u"<b>42</b>");
  EXPECT_EQ(Widget<QLabel>("Llastzn")->text(), QStringLiteral("<b>42</b>"));
  // As plain text the tags of the caption appear as characters; Qt's automatic format could have
  // taken them for markup and shown a bold 42.
  EXPECT_EQ(Widget<QLabel>("Llastzn")->textFormat(), Qt::PlainText);

  form_->Bzup->SetVisible(false);
  EXPECT_FALSE(view_->WidgetOf("Bzup")->isVisible());
  form_->Bzup->SetVisible(true);
  EXPECT_TRUE(view_->WidgetOf("Bzup")->isVisible());
  form_->Bznumenter->SetEnabled(false);
  EXPECT_FALSE(view_->WidgetOf("Bznumenter")->isEnabled());

  form_->Ptouroku->Show();
  EXPECT_TRUE(view_->WidgetOf("Ptouroku")->isVisible());
  form_->Btouroku->SetEnabled(true);
  EXPECT_TRUE(view_->WidgetOf("Btouroku")->isEnabled());

  auto* syozou = Widget<QComboBox>("CBsyozou");
  form_->CBsyozou->SetItemIndex(2);
  EXPECT_EQ(syozou->currentIndex(), 2);
  EXPECT_EQ(syozou->currentText(), QStringLiteral("20:閲覧"));
  // An index of -1 means that no row is picked, and the widget uses the same value for it.
  form_->CBsyozou->SetItemIndex(-1);
  EXPECT_EQ(syozou->currentIndex(), -1);
  // Clearing the rows must also clear the text shown, or the box would go on displaying an entry
  // that no longer exists.
  form_->CBsyozou->Items().Clear();
  EXPECT_EQ(syozou->count(), 0);
  EXPECT_EQ(syozou->currentText(), QString());
  form_->CBsyozou->Items().Assign({u"00:公開しない", u"30:貸出"});
  EXPECT_EQ(syozou->count(), 2);
  // A text that matches no row is still shown, so the combo cannot rely on its list alone for what
  // it displays.
  form_->CBsyozou->SetText(u"自由入力");
  EXPECT_EQ(syozou->currentText(), QStringLiteral("自由入力"));

  form_->PCbase->SetActivePageIndex(3);
  EXPECT_EQ(Widget<QTabWidget>("PCbase")->currentIndex(), 3);
  form_->CBautokobetuload->SetChecked(true);
  EXPECT_TRUE(Widget<QCheckBox>("CBautokobetuload")->isChecked());
  form_->N3->SetEnabled(true);
  EXPECT_TRUE(view_->ActionOf(*form_->N3)->isEnabled());
  form_->N34->SetChecked(true);
  EXPECT_TRUE(view_->ActionOf(*form_->N34)->isChecked());
  form_->Dlist->SetCaption(u"C: X: Y:");
  EXPECT_EQ(view_->ActionOf(*form_->Dlist)->text(), QStringLiteral("C: X: Y:"));

  // Each CR LF of the model becomes a single line feed in the widget, the opposite way to what
  // typing Enter in a memo does.
  form_->Mbsyosi->SetText(u",$A書名\r\n,$$\r\n");
  EXPECT_EQ(Widget<QPlainTextEdit>("Mbsyosi")->toPlainText(), QStringLiteral(",$A書名\n,$$\n"));
  form_->SBhelp->SetPanelText(1, u"仮登録");
  auto* bar = qobject_cast<StatusBarWidget*>(view_->WidgetOf("SBhelp"));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->PanelCount(), 2);
  EXPECT_EQ(bar->Panel(1)->text(), QStringLiteral("仮登録"));
  EXPECT_EQ(bar->Panel(0)->width(), 780);

  // The value is read as red, green and blue from the high byte down: FF, FF, 00 gives QColor(255,
  // 255, 0). The default colour set afterwards must take this override away again.
  form_->Eznum->SetColor(0xFFFF00);
  EXPECT_EQ(view_->WidgetOf("Eznum")->palette().color(QPalette::Base), QColor(255, 255, 0));
  form_->Eznum->SetColor(kDefaultColor);
  EXPECT_NE(view_->WidgetOf("Eznum")->palette().color(QPalette::Base), QColor(255, 255, 0));
  form_->Llastzn->SetBold(true);
  EXPECT_TRUE(view_->WidgetOf("Llastzn")->font().bold());
}

TEST_F(FormInputTest, HiddenWorkingListsAreFilledWhenTheyShow) {
  for (int i = 0; i < 500; ++i) form_->LBkasidata->Items().Add(IntText(100000 + i));
  // Set while the list is hidden, so the view has to bring over the selected row along with the
  // items when it fills the widget.
  form_->LBkasidata->SetItemIndex(3);
  auto* list = Widget<QListWidget>("LBkasidata");
  // Its panel is hidden: nothing copied yet.
  EXPECT_EQ(list->count(), 0);
  // The 500 lines are copied once the panel shows. From then on a change goes straight through:
  // deleting the first line gives 499 rows starting at 100001.
  form_->Pkasiitiran->Show();
  ProcessEvents();
  EXPECT_EQ(list->count(), 500);
  EXPECT_EQ(list->currentRow(), 3);
  form_->LBkasidata->Items().Delete(0);
  EXPECT_EQ(list->count(), 499);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("100001"));
}

TEST_F(FormInputTest, ListAndComboRowsFollowEveryKindOfChange) {
  form_->Psai->Show();
  ProcessEvents();
  auto* list = Widget<QListWidget>("LBsai");
  auto rows = [&] {
    QStringList r;
    for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
    return r;
  };
  // A sorted list: each added line goes to its sorted place.
  for (const char16_t* line : {u"000005", u"000001", u"000009", u"000003"}) {
    form_->LBsai->Items().Add(line);
  }
  EXPECT_EQ(rows(), (QStringList{"000001", "000003", "000005", "000009"}));
  // Replaces "000003" in its place, and the new value still lies between its neighbours, so the
  // order holds. The deletion then removes "000001" and leaves three rows.
  form_->LBsai->Items().Put(1, u"000004");
  form_->LBsai->Items().Delete(0);
  EXPECT_EQ(rows(), (QStringList{"000004", "000005", "000009"}));
  form_->LBsai->Items().Clear();
  EXPECT_EQ(list->count(), 0);

  auto* combo = Widget<QComboBox>("CBmise");
  // Drops the rows the box may already hold, so that the counts below start from zero.
  form_->CBmise->Items().Clear();
  for (int i = 0; i < 300; ++i) form_->CBmise->Items().Add(IntText(i) + u":書店");
  EXPECT_EQ(combo->count(), 300);
  EXPECT_EQ(combo->itemText(299), QStringLiteral("299:書店"));
  // The insertion moves the existing rows down by one: "0:書店" goes from row 0 to row 1 and the
  // count from 300 to 301.
  form_->CBmise->Items().Insert(0, u"0:書店未設定");
  EXPECT_EQ(combo->itemText(0), QStringLiteral("0:書店未設定"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("0:書店"));
  EXPECT_EQ(combo->count(), 301);
}

TEST_F(FormInputTest, DisabledPsyosiDisablesEveryEntryFieldInsideIt) {
  int fields = 0;
  // IsInside is paired with a test against Psyosi itself, so the panel is left out whether or not
  // it counts as being inside itself.
  auto inside = [&](const Control& c) { return c.IsInside(*form_->Psyosi) && &c != form_->Psyosi; };
  for (Control* c : form_->Controls()) {
    // Labels and other controls that take no focus are skipped, as only entry fields are meant
    // here.
    if (!inside(*c) || !c->TakesFocus()) continue;
    ++fields;
    QWidget* w = view_->WidgetOf(*c);
    ASSERT_NE(w, nullptr) << c->Name();
    EXPECT_FALSE(w->isEnabled()) << c->Name();
  }
  // Without a lower bound the loop would also pass if it had found no field at all.
  EXPECT_GT(fields, 50);
  // Nothing can be typed into them.
  EXPECT_FALSE(form_->EbookN->SetFocus());
  // The key is sent straight to the widget, past the refused SetFocus, and the click that follows
  // must not give the model a focused control either.
  TypeText(Widget<QLineEdit>("EbookN"), QStringLiteral("x"));
  EXPECT_EQ(form_->EbookN->Text(), u"");
  Click(view_->WidgetOf("EbookN"));
  EXPECT_EQ(app_.Focused(), nullptr);

  EnableEntry();
  for (Control* c : form_->Controls()) {
    if (!inside(*c) || !c->TakesFocus()) continue;
    // Each field is enabled again unless it is disabled itself.
    EXPECT_EQ(view_->WidgetOf(*c)->isEnabled(), c->EffectiveEnabled()) << c->Name();
  }
  // One field of each kind is checked against a fixed answer, because the loop above only compares
  // the view with what the model reports. Btenkyo_w1 is disabled in its own right and stays so
  // inside an enabled panel.
  EXPECT_TRUE(view_->WidgetOf("EbookN")->isEnabled());
  EXPECT_FALSE(view_->WidgetOf("Btenkyo_w1")->isEnabled());
}

// ---- Focus ----

TEST_F(FormInputTest, ModelFocusMovesTheQtFocus) {
  ASSERT_TRUE(form_->Bznumenter->SetFocus());
  ProcessEvents();
  EXPECT_TRUE(view_->WidgetOf("Bznumenter")->hasFocus());
  // No events are processed before the check that follows, so the Qt focus has to move within
  // SetFocus.
  ASSERT_TRUE(form_->Eznum->SetFocus());
  EXPECT_TRUE(view_->WidgetOf("Eznum")->hasFocus());
}

TEST_F(FormInputTest, ClickMovesTheFocusThroughTheModelThenClicks) {
  Watch(*form_->Eznum);
  Watch(*form_->Bznumenter);
  ASSERT_TRUE(form_->Eznum->SetFocus());
  // Removes the Eznum.Enter that SetFocus has just logged, leaving only what the click causes.
  events_.clear();
  form_->Bznumenter->OnClick = [&] { events_.push_back("Bznumenter.Click"); };
  Click(view_->WidgetOf("Bznumenter"));
  // The order matters to handlers: the field that is left finishes its exit work before the
  // button's click runs.
  EXPECT_EQ(events_, (std::vector<std::string>{"Eznum.Exit", "Bznumenter.Enter",
                                               "Bznumenter.Click"}));
  EXPECT_EQ(app_.Focused(), form_->Bznumenter);
  EXPECT_TRUE(view_->WidgetOf("Bznumenter")->hasFocus());
}

TEST_F(FormInputTest, ExitHandlerTakingTheFocusBackDropsTheClick) {
  ASSERT_TRUE(form_->Eznum->SetFocus());
  int clicks = 0;
  // Taking the focus back during the exit cancels the move, and a click whose focus move failed
  // must not run its handler.
  form_->Eznum->OnExit = [&] { form_->Eznum->SetFocus(); };
  form_->Bznumenter->OnClick = [&] { ++clicks; };
  Click(view_->WidgetOf("Bznumenter"));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(app_.Focused(), form_->Eznum);
  EXPECT_TRUE(view_->WidgetOf("Eznum")->hasFocus());
  // The press had begun on the button, so it must also be released visually and not stay drawn as
  // pushed in.
  EXPECT_FALSE(Widget<QPushButton>("Bznumenter")->isDown());
}

TEST_F(FormInputTest, TabAsksTheModelAndARefusalPutsTheQtFocusBack) {
  Watch(*form_->Eznum);
  Watch(*form_->Bzup);
  ASSERT_TRUE(form_->Eznum->SetFocus());
  events_.clear();
  TypeKey(view_->WidgetOf("Eznum"), Qt::Key_Tab, QStringLiteral("\t"));
  // Tab is decided by the model, so the exit and enter events come from there, once each, and the
  // Qt focus follows the result.
  EXPECT_EQ(events_, (std::vector<std::string>{"Eznum.Exit", "Bzup.Enter"}));
  EXPECT_EQ(app_.Focused(), form_->Bzup);
  EXPECT_TRUE(view_->WidgetOf("Bzup")->hasFocus());

  // Replaces the logging handler set by Watch. With the move refused, the Qt focus has to be on
  // Bzup again after the Tab, in line with the model.
  form_->Bzup->OnExit = [&] { form_->Bzup->SetFocus(); };
  TypeKey(view_->WidgetOf("Bzup"), Qt::Key_Tab, QStringLiteral("\t"));
  EXPECT_EQ(app_.Focused(), form_->Bzup);
  EXPECT_TRUE(view_->WidgetOf("Bzup")->hasFocus());
}

TEST_F(FormInputTest, HidingTheFocusedControlDropsTheFocusWithoutEvents) {
  Watch(*form_->Bzup);
  Watch(*form_->Bzdown);
  Watch(*form_->Bznumenter);
  ASSERT_TRUE(form_->Bzup->SetFocus());
  events_.clear();
  // Qt moves its focus to the next widget by itself; that is no user move.
  form_->Bzup->Hide();
  ProcessEvents();
  // Losing the focus by being hidden leaves the model with no focused control and runs neither the
  // exit of Bzup nor the enter of a neighbour. The view therefore must not report Qt's own focus
  // move to the model.
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(app_.Focused(), nullptr);
  EXPECT_FALSE(view_->WidgetOf("Bzdown")->hasFocus());
}

TEST_F(FormInputTest, WindowActivationFiresNoExitOrEnter) {
  Watch(*form_->Eznum);
  ASSERT_TRUE(form_->Eznum->SetFocus());
  events_.clear();
  int activations = 0, deactivations = 0;
  form_->OnActivate = [&] { ++activations; };
  form_->OnDeactivate = [&] { ++deactivations; };
  // The events are sent by hand, so the test does not depend on a window system switching windows.
  // The reason ActiveWindowFocusReason is what tells this loss of focus from a move made by the
  // user.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(view_.get(), &deactivate);
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(view_->WidgetOf("Eznum"), &out);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(view_.get(), &activate);
  QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(view_->WidgetOf("Eznum"), &in);
  EXPECT_EQ(deactivations, 1);
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(events_.empty());
  // The model keeps its focused control while the window is inactive, so nothing has to be
  // restored afterwards.
  EXPECT_EQ(app_.Focused(), form_->Eznum);
}

// ---- Lists, tabs, check boxes, up-downs, labels ----

TEST_F(FormInputTest, TabClickChangesThePageThroughTheModel) {
  EnableEntry();
  int changes = 0;
  form_->PCbase->OnChange = [&] { ++changes; };
  auto* tabs = Widget<QTabWidget>("PCbase");
  QTabBar* bar = tabs->tabBar();
  Click(bar, bar->tabRect(2).center());
  EXPECT_EQ(form_->PCbase->ActivePageIndex(), 2);
  EXPECT_EQ(tabs->currentIndex(), 2);
  // Exactly one: when the tab widget is brought to the new page, that must not come back to the
  // model as a second change.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(app_.Focused(), form_->PCbase);

  // A veto in OnChanging leaves the model on page 2, and the widget has to show page 2 as well
  // although tab 0 was clicked.
  form_->PCbase->OnChanging = [](bool& allow) { allow = false; };
  Click(bar, bar->tabRect(0).center());
  EXPECT_EQ(form_->PCbase->ActivePageIndex(), 2);
  EXPECT_EQ(tabs->currentIndex(), 2);
}

TEST_F(FormInputTest, ComboListDropsDownWithoutExitAndAPickFiresClick) {
  EnableEntry();
  form_->PCkobetu->SetActivePage(form_->TSkobetusyousai);
  Watch(*form_->CBkinka);
  ASSERT_TRUE(form_->CBkinka->SetFocus());
  events_.clear();
  int drops = 0, closeUps = 0, clicks = 0;
  form_->CBkinka->OnDropDown = [&] { ++drops; };
  form_->CBkinka->OnCloseUp = [&] { ++closeUps; };
  form_->CBkinka->OnClick = [&] { ++clicks; };
  auto* combo = Widget<ComboWidget>("CBkinka");
  // The list is opened and closed from code, and DroppedDown() has to follow both steps, with one
  // OnDropDown and one OnCloseUp.
  combo->showPopup();
  ProcessEvents();
  EXPECT_TRUE(form_->CBkinka->DroppedDown());
  EXPECT_TRUE(combo->ListShown());
  EXPECT_EQ(drops, 1);
  combo->hidePopup();
  ProcessEvents();
  EXPECT_FALSE(form_->CBkinka->DroppedDown());
  EXPECT_EQ(closeUps, 1);
  // Emitting the signal stands for the user picking row 1. The model then takes over the index and
  // the row's text and runs OnClick once.
  emit combo->activated(1);
  EXPECT_EQ(form_->CBkinka->ItemIndex(), 1);
  EXPECT_EQ(form_->CBkinka->Text(), u"1:禁帯");
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(events_.empty());  // the list took no focus
}

TEST_F(FormInputTest, ComboArrowKeysPickAndTheWheelDoesNothing) {
  EnableEntry();
  ASSERT_TRUE(form_->CBwsiki->SetFocus());
  int clicks = 0;
  form_->CBwsiki->OnClick = [&] { ++clicks; };
  auto* combo = Widget<QComboBox>("CBwsiki");
  // Two presses go from no pick (-1) to row 0 and then to row 1, and each one counts as a click.
  TypeKey(combo, Qt::Key_Down);
  TypeKey(combo, Qt::Key_Down);
  EXPECT_EQ(form_->CBwsiki->ItemIndex(), 1);
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(combo->currentText(), QStringLiteral("1:切り捨て"));
  EXPECT_EQ(clicks, 2);
}

TEST_F(FormInputTest, CheckBoxClickTogglesInTheModelAndTheWidgetFollowsIt) {
  EnableEntry();
  int clicks = 0;
  form_->CBautokobetuload->OnClick = [&] { ++clicks; };
  auto* box = Widget<QCheckBox>("CBautokobetuload");
  Click(box);
  EXPECT_TRUE(form_->CBautokobetuload->Checked());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(clicks, 1);
  // A handler that puts the state back: the widget shows the model's.
  form_->CBautokobetuload->OnClick = [&] { form_->CBautokobetuload->SetChecked(true); };
  // The model toggles the checked box off before it runs OnClick, and the handler sets it on
  // again, so both sides must end checked. A widget keeping Qt's own toggle would show it
  // unchecked.
  Click(box);
  EXPECT_TRUE(form_->CBautokobetuload->Checked());
  EXPECT_TRUE(box->isChecked());
}

TEST_F(FormInputTest, RadioButtonsFollowTheModelsGroup) {
  form_->Pweb->Show();
  ProcessEvents();
  Click(view_->WidgetOf("RBhyouzi"));
  // Checking the second button has to uncheck the first in the model, and the first one's widget
  // must follow although it was not clicked itself.
  Click(view_->WidgetOf("RBkasi"));
  EXPECT_TRUE(form_->RBkasi->Checked());
  EXPECT_FALSE(form_->RBhyouzi->Checked());
  EXPECT_FALSE(qobject_cast<QAbstractButton*>(view_->WidgetOf("RBhyouzi"))->isChecked());
  // A click on the checked one leaves it checked.
  Click(view_->WidgetOf("RBkasi"));
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(view_->WidgetOf("RBkasi"))->isChecked());
}

TEST_F(FormInputTest, UpDownArrowWritesItsAssociate) {
  EnableEntry();
  auto* upDown = qobject_cast<UpDownWidget*>(view_->WidgetOf("UDwari"));
  ASSERT_NE(upDown, nullptr);
  // Written into the field and not into the up-down, so the first step has to start from the
  // associate's text: 10 goes to 11, and the two steps down lead to 9.
  form_->Ewari->SetText(u"10");
  upDown->UpButton()->click();
  EXPECT_EQ(form_->UDwari->Position(), 11);
  EXPECT_EQ(Widget<QLineEdit>("Ewari")->text(), QStringLiteral("11"));
  upDown->DownButton()->click();
  upDown->DownButton()->click();
  EXPECT_EQ(form_->Ewari->Text(), u"9");
}

TEST_F(FormInputTest, ListClickSelectsTheItemUnderTheMouse) {
  form_->Pkasiitiran->Show();
  form_->LBkasidata->Items().Assign({u"000001", u"000002", u"000003"});
  ProcessEvents();
  int clicks = 0;
  form_->LBkasidata->OnClick = [&] { ++clicks; };
  auto* list = Widget<QListWidget>("LBkasidata");
  // The click goes to the viewport, since visualItemRect gives its coordinates and an item view
  // receives its mouse events there.
  Click(list->viewport(), list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(form_->LBkasidata->ItemIndex(), 1);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(app_.Focused(), form_->LBkasidata);
}

TEST_F(FormInputTest, LabelClickFiresItsClickAndTakesNoFocus) {
  EnableEntry();
  form_->PCbase->SetActivePage(form_->TSbasesyousai);
  ASSERT_TRUE(form_->Eznum->SetFocus());
  int clicks = 0, panelDowns = 0;
  form_->LdelTyuuki->OnClick = [&] { ++clicks; };
  // Qt passes a mouse press that a widget ignores on to its parent, so this counter shows whether
  // the label let it through.
  form_->TSbasesyousai->OnMouseDown = [&](MouseButton, ShiftState, int, int) { ++panelDowns; };
  Click(view_->WidgetOf("LdelTyuuki"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(panelDowns, 0);  // the press stays with the label
  EXPECT_EQ(app_.Focused(), form_->Eznum);
}

TEST_F(FormInputTest, MouseEventsReachTheModelInDesignUnits) {
  // Twice the size set up by the fixture in both directions, which gives a scale of 2.
  view_->ResizeClient(QSize(1830, 1300));
  ProcessEvents();
  form_->Psai->Show();
  ProcessEvents();
  std::vector<std::pair<int, int>> downs;
  form_->Psai->OnMouseDown = [&](MouseButton, ShiftState, int x, int y) {
    downs.emplace_back(x, y);
  };
  // The click at pixel (100, 60) is divided by that scale and reaches the handler as (50, 30).
  Click(view_->WidgetOf("Psai"), QPoint(100, 60));
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0], std::make_pair(50, 30));
}

// ---- Menus, hints, cursor, closing ----

TEST_F(FormInputTest, MenuOpensAndPicksWithoutExit) {
  Watch(*form_->Eznum);
  ASSERT_TRUE(form_->Eznum->SetFocus());
  events_.clear();
  QMenu* menu = view_->MenuOf(*form_->N1);
  ASSERT_NE(menu, nullptr);
  // The signals are emitted directly, so no real menu pops up and waits for input. Opening and
  // closing a menu must not run the exit of the focused field.
  emit menu->aboutToShow();
  EXPECT_TRUE(app_.MenuOpen());
  emit menu->aboutToHide();
  EXPECT_FALSE(app_.MenuOpen());
  int picks = 0;
  form_->N2->OnClick = [&] { ++picks; };
  view_->ActionOf(*form_->N2)->trigger();
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(events_.empty());
  // A disabled command does nothing; a check mark is the model's.
  form_->N3->OnClick = [&] { ++picks; };
  // N3 starts out disabled, and QAction ignores trigger() in that state, so the count stays at 1.
  view_->ActionOf(*form_->N3)->trigger();
  EXPECT_EQ(picks, 1);
  // With no handler here to set the mark, the model stays unchecked, and the action must show that
  // even if Qt toggled its own mark.
  view_->ActionOf(*form_->N34)->trigger();
  EXPECT_FALSE(view_->ActionOf(*form_->N34)->isChecked());
  form_->N15->OnClick = [&] { form_->N15->SetChecked(true); };
  // N16 has no handler and stays unchecked; N15 gets its mark only because its handler sets it in
  // the model.
  view_->ActionOf(*form_->N16)->trigger();
  EXPECT_FALSE(view_->ActionOf(*form_->N16)->isChecked());
  view_->ActionOf(*form_->N15)->trigger();
  EXPECT_TRUE(view_->ActionOf(*form_->N15)->isChecked());
}

TEST_F(FormInputTest, HoveredControlsLongHintShowsInTheFirstPanel) {
  EnableEntry();
  // Sends the enter event itself, with the widget's centre in local and global coordinates, so the
  // real pointer does not have to move.
  auto hover = [&](const char* name) {
    QWidget* w = view_->WidgetOf(name);
    QPointF local = w->rect().center();
    QEnterEvent enter(local, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &enter);
  };
  // The bar splits the hint: the part before it is for the tip, the part after it for the first
  // panel of the status bar.
  form_->Eznum->SetHint(u"登録番号|資料のバーコードを読み取ります。");
  hover("Eznum");
  EXPECT_EQ(form_->SBhelp->PanelText(0), u"資料のバーコードを読み取ります。");
  auto* bar = qobject_cast<StatusBarWidget*>(view_->WidgetOf("SBhelp"));
  EXPECT_EQ(bar->Panel(0)->text(), QStringLiteral("資料のバーコードを読み取ります。"));
  // Its tip shows the short part.
  EXPECT_TRUE(view_->WidgetOf("Eznum")->toolTip().contains(QStringLiteral("登録番号")));
  EXPECT_EQ(view_->WidgetOf("Eznum")->toolTipDuration(), app_.HintHidePauseMs());
  hover("LcapZnum");  // no hint of its own or its panel's
  EXPECT_EQ(form_->SBhelp->PanelText(0), u"");
  hover("Epage");
  // Here the panel shows the control's hint text exactly as it is stored.
  EXPECT_EQ(form_->SBhelp->PanelText(0), form_->Epage->Hint());
  // Changed after the widgets were built, so the view has to pass the new duration on to the
  // existing tips.
  app_.SetHintHidePauseMs(10000);
  EXPECT_EQ(view_->WidgetOf("Epage")->toolTipDuration(), 10000);
}

TEST_F(FormInputTest, HourglassFollowsTheModel) {
  // Qt keeps override cursors for the whole application, so the test first makes sure that none is
  // set already.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    // The cursor lasts as long as this object, so the inner block ends the wait before the last
    // check.
    HourglassCursor wait(app_);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormInputTest, CloseBoxAsksTheFormAndARefusalKeepsTheWindow) {
  bool allow = false;
  int queries = 0;
  // The answer is read from allow at each call, so the same handler refuses the first close and
  // accepts the second.
  form_->OnCloseQuery = [&](bool& canClose) {
    ++queries;
    canClose = allow;
  };
  int closed = 0;
  QObject::connect(view_.get(), &FormView::closed, [&] { ++closed; });
  EXPECT_FALSE(view_->close());
  EXPECT_TRUE(view_->isVisible());
  EXPECT_FALSE(form_->Closed());
  allow = true;
  EXPECT_TRUE(view_->close());
  EXPECT_FALSE(view_->isVisible());
  EXPECT_TRUE(form_->Closed());
  // Each attempt asks the form once, but only the accepted one emits closed.
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(closed, 1);
}

TEST_F(FormInputTest, FormClosedFromCodeHidesTheWindow) {
  int closed = 0;
  QObject::connect(view_.get(), &FormView::closed, [&] { ++closed; });
  // Here the close starts in the model with no OnCloseQuery set to refuse it. The view must hide
  // itself in response and emit closed once, just as when the user closes the window.
  EXPECT_TRUE(form_->Close());
  EXPECT_FALSE(view_->isVisible());
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kv
