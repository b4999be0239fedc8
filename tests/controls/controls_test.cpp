// The contract of the form model's controls (src/controls/controls.h): the
// focus, key and event rules the rest of the program relies on.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "platform/text.h"
#include "testing/test_services.h"

namespace kv {
namespace {

using Log = std::vector<std::string>;

// Plays both the user and the program against a form model that has no window, and compares the
// events that come out. Each test builds controls on the shared Form, acts through the User...
// calls or the plain setters, and checks states together with the log. Handlers append to the log
// as they fire, so comparing the whole log proves the order and also that nothing else fired.
// Set-up steps write to it too, hence the clears before the step under test. Tests that need fresh
// counters or focus for each table row make their own Application and Form.
class ControlsTest : public ::testing::Test {
 protected:
  // The members are already constructed when SetUp runs, so the form exists when its window
  // becomes active. A derived fixture that overrides SetUp has to call this one first.
  void SetUp() override { app.UserActivateWindow(); }

  // A control whose Enter, Exit and Click are written to the log.
  template <class T>
  T* Make(const std::string& name, Control* parent = nullptr) {
    // The form hands back a plain pointer that no test deletes. Without a parent argument the
    // control is created with a null parent and sits directly on the form.
    T* c = form.Create<T>(name, parent);
    EXPECT_NE(c, nullptr) << name;
    // The name is captured by copy because the parameter is gone by the time an event fires. A
    // test that assigns its own handler replaces this one, so it must write the log line itself if
    // it wants one.
    c->OnEnter = [this, name] { log.push_back("enter " + name); };
    c->OnExit = [this, name] { log.push_back("exit " + name); };
    c->OnClick = [this, name] { log.push_back("click " + name); };
    return c;
  }

  // The application stands before the form because the form's initialiser takes its address.
  // Members are destroyed in reverse order, so the form goes while its application still exists.
  Application app;
  Form form{&app, "F"};
  Log log;
};

// ---- Visible and enabled through the parents ----

TEST_F(ControlsTest, EffectiveStateFollowsParentsAndKeepsOwnFlags) {
  // Two panels deep, so the effective state has to be worked out along the whole chain of parents
  // and not from the direct parent alone.
  auto* outer = Make<Panel>("outer");
  auto* inner = Make<Panel>("inner", outer);
  auto* edit = Make<Edit>("edit", inner);

  outer->SetEnabled(false);
  // Enabled reports the control's own flag, which the disabled grandparent leaves true;
  // EffectiveEnabled is the one to ask whether the user can reach it.
  EXPECT_TRUE(edit->Enabled());
  EXPECT_FALSE(edit->EffectiveEnabled());
  EXPECT_FALSE(inner->EffectiveEnabled());
  outer->SetEnabled(true);
  EXPECT_TRUE(edit->EffectiveEnabled());

  // The edit's own flag is cleared before the parent is hidden and shown again, so the last check
  // can tell that Show restores visibility without enabling anything.
  edit->SetEnabled(false);
  outer->Hide();
  EXPECT_TRUE(edit->Visible());
  EXPECT_FALSE(edit->EffectiveVisible());
  EXPECT_FALSE(edit->Showing());
  outer->Show();
  // Hiding the parent kept the child's own state.
  EXPECT_TRUE(edit->EffectiveVisible());
  EXPECT_FALSE(edit->EffectiveEnabled());
}

// Three different questions are told apart here. EffectiveVisible looks at the visible flags,
// which an inactive page leaves alone; Showing also needs the page to be in front;
// CanFocusBringingPage asks whether the control could take the focus if its page were brought
// forward.
TEST_F(ControlsTest, InactivePageIsVisibleButNotShowing) {
  auto* pages = Make<PageControl>("pages");
  auto* first = Make<TabSheet>("first", pages);
  auto* second = Make<TabSheet>("second", pages);
  auto* edit = Make<Edit>("edit", second);
  // The first sheet created became the active page without a call, so the edit on the second one
  // starts behind it.
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_TRUE(edit->EffectiveVisible());
  EXPECT_FALSE(edit->Showing());
  EXPECT_FALSE(edit->CanFocus());
  EXPECT_TRUE(edit->CanFocusBringingPage());
  EXPECT_EQ(second->PageIndex(), 1);
}

// ---- Rule 1: synchronous focus ----

TEST_F(ControlsTest, FocusMoveRunsExitThenEnterBeforeReturning) {
  // The handlers look at the application from inside the move. The focus still belongs to a during
  // its Exit and already to b during its Enter, so the change happens between the two events.
  auto* a = Make<Edit>("a");
  auto* b = Make<Edit>("b");
  ASSERT_TRUE(a->SetFocus());
  // Drops the "enter a" line that focusing a has just written.
  log.clear();
  a->OnExit = [&] {
    log.push_back("exit a");
    EXPECT_EQ(app.Focused(), a);  // still a while its Exit runs
  };
  b->OnEnter = [&] {
    log.push_back("enter b");
    EXPECT_EQ(app.Focused(), b);
  };
  EXPECT_TRUE(b->SetFocus());
  EXPECT_EQ(log, (Log{"exit a", "enter b"}));
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(form.ActiveControl(), b);

  log.clear();
  // True here means that the control has the focus, not that a move took place.
  EXPECT_TRUE(b->SetFocus());  // already there: nothing fires
  EXPECT_TRUE(log.empty());
}

// An Exit handler that rejects its field's content does so by asking for the focus again. That
// nested request succeeds without any event, since a still has the focus, yet it cancels the move
// under way: b gets no Enter and its SetFocus returns false.
TEST_F(ControlsTest, ExitTakingFocusBackCancelsTheMove) {
  auto* a = Make<Edit>("a");
  auto* b = Make<Edit>("b");
  a->SetFocus();
  log.clear();
  a->OnExit = [&] {
    log.push_back("exit a");
    EXPECT_TRUE(a->SetFocus());
  };
  EXPECT_FALSE(b->SetFocus());
  EXPECT_EQ(log, (Log{"exit a"}));
  EXPECT_TRUE(a->Focused());
}

TEST_F(ControlsTest, ExitSendingFocusElsewhereReplacesTheTarget) {
  auto* a = Make<Edit>("a");
  auto* b = Make<Edit>("b");
  auto* c = Make<Edit>("c");
  a->SetFocus();
  log.clear();
  // The nested move starts while the Exit of a is still running, so it must not fire that Exit a
  // second time. The outer move to b then finds the focus gone elsewhere and gives up, which
  // leaves one "exit a" and no event of b.
  a->OnExit = [&] {
    log.push_back("exit a");
    c->SetFocus();
  };
  EXPECT_FALSE(b->SetFocus());
  EXPECT_EQ(log, (Log{"exit a", "enter c"}));
  EXPECT_TRUE(c->Focused());
}

TEST_F(ControlsTest, EnterHandlerMayMoveFocusOn) {
  auto* a = Make<Edit>("a");
  auto* b = Make<Edit>("b");
  auto* c = Make<Edit>("c");
  a->SetFocus();
  log.clear();
  b->OnEnter = [&] {
    log.push_back("enter b");
    c->SetFocus();
  };
  // The result is true although c ends up with the focus: b was reached and its Enter ran. A
  // caller that needs to know where the focus is afterwards has to ask Focused.
  EXPECT_TRUE(b->SetFocus());
  EXPECT_EQ(log, (Log{"exit a", "enter b", "exit b", "enter c"}));
  EXPECT_TRUE(c->Focused());
}

TEST_F(ControlsTest, FocusOnControlThatCannotTakeItIsRefused) {
  // One way in which a control is unfit for the focus. The make function builds the target, and
  // whatever it must sit in, on the form it is given and returns the target.
  struct Case {
    const char* what;
    std::function<Control*(Form&)> make;
  };
  const std::vector<Case> cases = {
      {"disabled", [](Form& f) {
         auto* e = f.Create<Edit>("t");
         e->SetEnabled(false);
         return e;
       }},
      {"hidden", [](Form& f) {
         auto* e = f.Create<Edit>("t");
         e->Hide();
         return e;
       }},
      {"inside a disabled panel", [](Form& f) {
         auto* p = f.Create<Panel>("p");
         p->SetEnabled(false);
         return f.Create<Edit>("t", p);
       }},
      {"inside a hidden panel", [](Form& f) {
         auto* p = f.Create<Panel>("p");
         p->Hide();
         return f.Create<Edit>("t", p);
       }},
      {"on a page that is not active", [](Form& f) {
         // The sheet s1 is created first and so is the active page; the target on s2 is behind it.
         auto* pc = f.Create<PageControl>("pc");
         f.Create<TabSheet>("s1", pc);
         return f.Create<Edit>("t", f.Create<TabSheet>("s2", pc));
       }},
      {"a label", [](Form& f) { return f.Create<Label>("t"); }},
      {"a panel", [](Form& f) { return f.Create<Panel>("t"); }},
      {"an up-down", [](Form& f) { return f.Create<UpDown>("t"); }},
  };
  // Each row gets its own application, so the count of refused requests starts afresh and the
  // final check for 1 holds for every row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Application app2;
    Form form2(&app2);
    app2.UserActivateWindow();
    // Something must hold the focus first, or a wrongly fired Exit would go unnoticed. The refusal
    // has to come before the holder's Exit, because an Exit handler may have effects that cannot
    // be taken back.
    auto* holder = form2.Create<Edit>("holder");
    ASSERT_TRUE(holder->SetFocus());
    int exits = 0, enters = 0;
    holder->OnExit = [&] { ++exits; };
    Control* target = c.make(form2);
    target->OnEnter = [&] { ++enters; };
    EXPECT_FALSE(target->SetFocus());
    EXPECT_FALSE(target->UserFocus());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 0);
    EXPECT_TRUE(holder->Focused());
    EXPECT_EQ(app2.RefusedFocusCount(), 1);  // UserFocus refuses before asking
  }
}

// The target's fitness is tested again after the Exit, since the handler can change it. The focus
// stays on a, but its Exit has already run and no Enter follows, so an Exit handler must not take
// its event as proof that the focus has left.
TEST_F(ControlsTest, ExitMakingTargetUnfitLeavesFocusWhereItWas) {
  auto* a = Make<Edit>("a");
  auto* b = Make<Edit>("b");
  a->SetFocus();
  log.clear();
  a->OnExit = [&] {
    log.push_back("exit a");
    b->SetEnabled(false);
  };
  EXPECT_FALSE(b->SetFocus());
  EXPECT_EQ(log, (Log{"exit a"}));
  EXPECT_TRUE(a->Focused());
}

TEST_F(ControlsTest, FocusBringingPageActivatesNestedPagesInOneMove) {
  // The target lies behind two inactive pages: outer shows o1 while the target's branch is o2, and
  // the inner control on o2 shows i1 while the target is on i2.
  auto* outer = Make<PageControl>("outer");
  auto* o1 = Make<TabSheet>("o1", outer);
  auto* o2 = Make<TabSheet>("o2", outer);
  auto* inner = Make<PageControl>("inner", o2);
  auto* i1 = Make<TabSheet>("i1", inner);
  auto* i2 = Make<TabSheet>("i2", inner);
  auto* start = Make<Edit>("start", o1);
  auto* target = Make<Edit>("target", i2);
  ASSERT_TRUE(start->SetFocus());
  log.clear();

  EXPECT_FALSE(target->SetFocus());  // the plain request is refused
  EXPECT_EQ(outer->ActivePage(), o1);
  EXPECT_EQ(inner->ActivePage(), i1);

  int pageChanges = 0;
  outer->OnChange = [&] { ++pageChanges; };
  inner->OnChange = [&] { ++pageChanges; };
  // Both page controls change in the same move, so the log holds a single Exit and a single Enter.
  // No OnChange fires, because the pages are switched by code and not by the user.
  EXPECT_TRUE(FocusBringingPage(*target));
  EXPECT_EQ(outer->ActivePage(), o2);
  EXPECT_EQ(inner->ActivePage(), i2);
  EXPECT_EQ(log, (Log{"exit start", "enter target"}));
  EXPECT_EQ(pageChanges, 0);
  EXPECT_TRUE(target->Focused());
}

// Pages and focus go together: when the focus cannot arrive, the page in front stays as it was, so
// a caller has nothing to put back after a false result. The first half has an unfit target, the
// second an Exit that takes the focus back.
TEST_F(ControlsTest, FocusBringingPageKeepsPagesWhenRefusedOrCancelled) {
  auto* pages = Make<PageControl>("pages");
  auto* s1 = Make<TabSheet>("s1", pages);
  auto* s2 = Make<TabSheet>("s2", pages);
  auto* start = Make<Edit>("start", s1);
  auto* target = Make<Edit>("target", s2);
  start->SetFocus();

  target->SetEnabled(false);
  EXPECT_FALSE(FocusBringingPage(*target));
  EXPECT_EQ(pages->ActivePage(), s1);

  target->SetEnabled(true);
  start->OnExit = [&] { start->SetFocus(); };
  EXPECT_FALSE(FocusBringingPage(*target));
  EXPECT_EQ(pages->ActivePage(), s1);
  EXPECT_TRUE(start->Focused());
}

TEST_F(ControlsTest, FocusIsDroppedWithoutExitWhenItsControlGoesAway) {
  struct Case {
    const char* what;
    std::function<void(Edit*, Panel*, PageControl*)> act;
  };
  // Four ways to take the focus from a control by making it unfit: through its own flags, through
  // its parent, and by bringing the other page to the front. Index 1 is s2, which hides the edit
  // on s1.
  const std::vector<Case> cases = {
      {"hidden", [](Edit* e, Panel*, PageControl*) { e->Hide(); }},
      {"disabled", [](Edit* e, Panel*, PageControl*) { e->SetEnabled(false); }},
      {"parent disabled", [](Edit*, Panel* p, PageControl*) { p->SetEnabled(false); }},
      {"page sent back", [](Edit*, Panel*, PageControl* pc) { pc->SetActivePageIndex(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Application app2;
    Form form2(&app2);
    auto* pc = form2.Create<PageControl>("pc");
    auto* sheet = form2.Create<TabSheet>("s1", pc);
    form2.Create<TabSheet>("s2", pc);
    auto* panel = form2.Create<Panel>("p", sheet);
    auto* edit = form2.Create<Edit>("e", panel);
    auto* other = form2.Create<Edit>("o");
    int exits = 0, enters = 0;
    edit->OnExit = [&] { ++exits; };
    other->OnEnter = [&] { ++enters; };
    // This application's window was not activated, and the focus can be set all the same.
    ASSERT_TRUE(edit->SetFocus());
    c.act(edit, panel, pc);
    // The focus goes to no control at all; it does not pass on to a neighbour.
    EXPECT_EQ(app2.Focused(), nullptr);
    EXPECT_EQ(exits, 0);
    // The lost control gets no belated Exit when the focus next arrives somewhere, so code that
    // must run on leaving a field cannot count on OnExit after that field was hidden or disabled.
    EXPECT_TRUE(other->SetFocus());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1);
  }
}

// ---- Rule 2: no Exit or Enter for the window, boxes, menus, lists ----

class BoxProbe final : public MessageBoxes {
 public:
  // The callback runs inside Show, while the application still counts the box as open. A test uses
  // it to look at the modal state from within or to throw.
  explicit BoxProbe(std::function<void()> during) : during_(std::move(during)) {}
  MsgAnswer Show(MsgKind, std::u16string_view text, std::u16string_view) override {
    // The text is kept before the callback runs, so it is recorded even when the callback throws.
    texts.emplace_back(text);
    during_();
    return MsgAnswer::kYes;
  }
  std::vector<std::u16string> texts;

 private:
  std::function<void()> during_;
};

TEST_F(ControlsTest, NoExitOrEnterForWindowBoxesMenusAndLists) {
  auto* edit = Make<Edit>("edit");
  auto* combo = Make<ComboBox>("combo");
  combo->Items().Add(u"x");
  auto* menu = Make<MainMenu>("menu");
  auto* item = Make<MenuItem>("item", menu);
  int activations = 0, deactivations = 0;
  // The fixture activated the window before these counters were attached, so that activation is
  // not counted.
  form.OnActivate = [&] { ++activations; };
  form.OnDeactivate = [&] { ++deactivations; };
  BoxProbe boxes([] {});

  struct Case {
    const char* what;
    // The control that has the focus during the step. The list row needs the combo itself, as
    // dropping a list on another control would rightly move the focus.
    Control* focusFirst;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"window deactivated and activated", edit,
       [&] {
         app.UserDeactivateWindow();
         EXPECT_FALSE(app.Active());
         app.UserActivateWindow();
       }},
      {"message box", edit,
       [&] { EXPECT_EQ(app.ShowMessageBox(boxes, MsgKind::kConfirm, u"q", u"c"), MsgAnswer::kYes); }},
      {"menu opened, item picked", edit,
       [&] {
         app.UserOpenMenu();
         EXPECT_TRUE(app.MenuOpen());
         EXPECT_TRUE(item->UserClick());
         EXPECT_FALSE(app.MenuOpen());
       }},
      {"combo list dropped and closed", combo,
       [&] {
         EXPECT_TRUE(combo->UserDropDown());
         EXPECT_TRUE(app.PopupOpen());
         EXPECT_TRUE(combo->UserCloseUp());
         EXPECT_FALSE(app.PopupOpen());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Focusing may write Exit and Enter lines of its own, so it stands before the clear; what is
    // in the log afterwards comes from the step alone.
    ASSERT_TRUE(c.focusFirst->SetFocus());
    log.clear();
    c.act();
    EXPECT_TRUE(c.focusFirst->Focused());
    // Click lines are allowed because picking the menu item fires one; an "enter" or "exit" line
    // is a failure.
    for (const std::string& line : log) {
      EXPECT_TRUE(line.rfind("click", 0) == 0) << line;
    }
  }
  // The first row alone switches the window away and back, so counts of exactly one also show that
  // the box, the menu and the list did not deactivate the form.
  EXPECT_EQ(deactivations, 1);
  EXPECT_EQ(activations, 1);
}

TEST_F(ControlsTest, MessageBoxIsModalWhileShown) {
  auto* a = Make<Edit>("a");
  auto* b = Make<Edit>("b");
  a->SetFocus();
  // Each flag starts with the opposite of the expected value, so the checks fail if the callback
  // does not run at all.
  bool modalDuring = false, userFocusDuring = true, userKeyDuring = true;
  BoxProbe boxes([&] {
    modalDuring = app.ModalOpen();
    userFocusDuring = b->UserFocus();
    userKeyDuring = a->UserKey(u'x');
    // This must not stay in force: the application is active again after the box, and the log
    // shows that the field got no Exit.
    app.UserDeactivateWindow();  // the box's own window taking over
  });
  app.SetMessageBoxes(&boxes);
  log.clear();
  app.ShowMessage(u"登録しました。");
  EXPECT_TRUE(modalDuring);
  EXPECT_FALSE(userFocusDuring);
  EXPECT_FALSE(userKeyDuring);
  EXPECT_FALSE(app.ModalOpen());
  EXPECT_TRUE(app.Active());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(a->Text(), u"");
  ASSERT_EQ(boxes.texts.size(), 1u);

  // With no boxes attached nothing can be shown, and the answer is Cancel and not an agreement
  // nobody gave.
  app.SetMessageBoxes(nullptr);
  EXPECT_EQ(app.ShowMessage(u"x"), MsgAnswer::kCancel);
}

TEST_F(ControlsTest, MessageBoxThatThrowsStillEndsTheModalState) {
  BoxProbe boxes([] { throw std::runtime_error("launch"); });
  // The exception passes through to the caller, yet the modal state must end on that path too. If
  // it stayed open, the form would go on refusing the user's input.
  EXPECT_THROW(app.ShowMessageBox(boxes, MsgKind::kInfo, u"x"), std::runtime_error);
  EXPECT_FALSE(app.ModalOpen());
}

TEST_F(ControlsTest, ScriptedBoxesWorkThroughTheApplication) {
  ScriptedMessageBoxes boxes;
  // The answer is laid down before the box is shown. The call below passes no boxes object, so the
  // application uses the one attached to it.
  boxes.Answer(MsgAnswer::kNo);
  app.SetMessageBoxes(&boxes);
  EXPECT_EQ(app.ShowMessageBox(MsgKind::kConfirm, u"よろしいか?", u"確認"), MsgAnswer::kNo);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, u"確認");
}

// ---- Focus-taking clicks ----

TEST_F(ControlsTest, ButtonClickTakesFocusFirstAndIsDroppedWhenExitTakesItBack) {
  auto* edit = Make<Edit>("edit");
  auto* button = Make<Button>("button");
  auto* bitBtn = Make<BitBtn>("bitbtn");
  edit->SetFocus();
  log.clear();
  // The click itself comes last: the field that is left has finished its Exit before the button's
  // command runs, so the command sees what the Exit did.
  EXPECT_TRUE(button->UserClick());
  EXPECT_EQ(log, (Log{"exit edit", "enter button", "click button"}));

  // The second SetFocus writes to the log as well, so the clear follows it. The refusing handler
  // is attached after the focus has arrived.
  edit->SetFocus();
  edit->OnExit = [&] {
    log.push_back("exit edit");
    edit->SetFocus();
  };
  log.clear();
  // The Exit kept the focus, so the click is dropped as a whole. This is how a field's check
  // prevents the command of a button from running on content it refuses.
  EXPECT_FALSE(bitBtn->UserClick());
  EXPECT_EQ(log, (Log{"exit edit"}));
  EXPECT_TRUE(edit->Focused());

  // Click() from code fires the handler only.
  log.clear();
  button->Click();
  EXPECT_EQ(log, (Log{"click button"}));
}

// A click on these runs no Exit of the focused field, so their handlers must reckon with an entry
// that has not been checked yet.
TEST_F(ControlsTest, LabelAndPanelClicksMoveNoFocus) {
  auto* edit = Make<Edit>("edit");
  auto* label = Make<Label>("label");
  auto* panel = Make<Panel>("panel");
  edit->SetFocus();
  log.clear();
  EXPECT_TRUE(label->UserClick());
  EXPECT_TRUE(panel->UserClick());
  EXPECT_EQ(log, (Log{"click label", "click panel"}));
  EXPECT_TRUE(edit->Focused());
  label->SetEnabled(false);
  EXPECT_FALSE(label->UserClick());
}

// Enter and Space each fire one Click; the letter adds none, so the log ends with two lines.
TEST_F(ControlsTest, FocusedButtonClicksOnEnterAndSpace) {
  auto* button = Make<Button>("button");
  button->SetFocus();
  log.clear();
  button->UserKey(u'\r');
  button->UserKey(u' ');
  button->UserKey(u'a');
  EXPECT_EQ(log, (Log{"click button", "click button"}));
}

// ---- Rule 3: keys ----

TEST_F(ControlsTest, KeyPressRunsBeforeInsertion) {
  // One key typed into an edit. The selection is given and expected in UTF-16 units, and the
  // handler can change the key through its reference, where 0 swallows it.
  struct Case {
    const char* what;
    std::u16string text;
    int selStart, selLength;
    char16_t key;
    std::function<void(char16_t&)> handler;
    std::u16string expected;
    int caret;
  };
  auto none = [](char16_t&) {};
  // For "replace the selection", start 1 and length 2 cut "xx" out of "axxd", and the key gives
  // "abd" with the caret behind the b at 2. In the surrogate row the text is three units long, and
  // one backspace removes two of them, so the caret goes from 3 to 1.
  const std::vector<Case> cases = {
      {"append", u"ab", 2, 0, u'c', none, u"abc", 3},
      {"insert at the caret", u"ac", 1, 0, u'b', none, u"abc", 2},
      {"replace the selection", u"axxd", 1, 2, u'b', none, u"abd", 2},
      {"handler replaces the key", u"a", 1, 0, u'x', [](char16_t& k) { k = u'b'; }, u"ab", 2},
      {"handler swallows the key", u"a", 1, 0, u'x', [](char16_t& k) { k = 0; }, u"a", 1},
      {"backspace before the caret", u"abc", 2, 0, u'\b', none, u"ac", 1},
      {"backspace at the start", u"abc", 0, 0, u'\b', none, u"abc", 0},
      {"backspace deletes the selection", u"abcd", 1, 2, u'\b', none, u"ad", 1},
      {"backspace removes a whole surrogate pair", u"a\U0002000B", 3, 0, u'\b', none, u"a", 1},
      {"enter is not text in an edit", u"ab", 2, 0, u'\r', none, u"ab", 2},
      {"tab is not text", u"ab", 2, 0, u'\t', none, u"ab", 2},
      {"japanese character", u"登録", 2, 0, u'番', none, u"登録番", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Application app2;
    Form form2(&app2);
    auto* edit = form2.Create<Edit>("e");
    edit->SetText(c.text);
    edit->SetFocus();
    // Must come after SetFocus, because focus arriving from code selects the whole text of an edit
    // and would overwrite the row's selection.
    edit->UserSetSelection(c.selStart, c.selLength);
    std::u16string textAtKeyPress;
    int keyPresses = 0;
    edit->OnKeyPress = [&](char16_t& key) {
      ++keyPresses;
      textAtKeyPress = edit->Text();
      EXPECT_TRUE(edit->InKeyPress());
      c.handler(key);
    };
    EXPECT_TRUE(edit->UserKey(c.key));
    // One KeyPress in every row, including those where the key changes nothing, such as a
    // backspace at the start or a tab.
    EXPECT_EQ(keyPresses, 1);
    // The handler still sees the old text. Code that wants the text with the new character in it
    // has to use OnChange.
    EXPECT_EQ(textAtKeyPress, c.text);
    EXPECT_FALSE(edit->InKeyPress());
    EXPECT_EQ(edit->Text(), c.expected);
    EXPECT_EQ(edit->SelStart(), c.caret);
    EXPECT_EQ(edit->SelLength(), 0);
  }
}

// The line break counts as two units: typed at position 1 it moves the caret to 3. Line numbers
// start at 0, so Line(1) is the text after the break.
TEST_F(ControlsTest, EnterInMemoInsertsCrLf) {
  auto* memo = Make<Memo>("memo");
  memo->SetText(u"ab");
  memo->SetFocus();
  memo->UserSetSelection(1, 0);
  memo->UserKey(u'\r');
  EXPECT_EQ(memo->Text(), u"a\r\nb");
  EXPECT_EQ(memo->SelStart(), 3);
  EXPECT_EQ(memo->LineCount(), 2);
  EXPECT_EQ(memo->Line(1), u"b");
}

TEST_F(ControlsTest, DeleteAndArrowsGiveKeyDownOnly) {
  auto* edit = Make<Edit>("edit");
  edit->SetText(u"abc");
  edit->SetFocus();
  edit->SetSelStart(3);  // the caret at the end, not the whole text selected
  int keyPresses = 0;
  std::vector<int> keyDowns;
  edit->OnKeyPress = [&](char16_t&) { ++keyPresses; };
  // Logs the virtual key of each press; the count of KeyPress events stays at zero beside it.
  edit->OnKeyDown = [&](int& vk, ShiftState) { keyDowns.push_back(vk); };
  edit->UserKeyDown(kVkLeft);
  edit->UserKeyDown(kVkLeft);
  // Two steps left from 3 give 1, so Delete below takes out the "b" behind the caret, and one step
  // right then reaches the end of "ac" at 2.
  EXPECT_EQ(edit->SelStart(), 1);
  edit->UserKeyDown(kVkDelete);
  EXPECT_EQ(edit->Text(), u"ac");
  edit->UserKeyDown(kVkRight);
  EXPECT_EQ(edit->SelStart(), 2);
  edit->UserKeyDown(kVkUp);
  edit->UserKeyDown(kVkDown);
  EXPECT_EQ(edit->Text(), u"ac");
  EXPECT_EQ(keyPresses, 0);
  EXPECT_EQ(keyDowns, (std::vector<int>{kVkLeft, kVkLeft, kVkDelete, kVkRight, kVkUp, kVkDown}));
}

TEST_F(ControlsTest, ConsumedKeyDownHasNoDefaultAction) {
  auto* edit = Make<Edit>("edit");
  edit->SetText(u"abc");
  edit->SetFocus();
  // The caret stands before the "a", so Delete would have something to remove if the handler did
  // not consume it.
  edit->UserSetSelection(0, 0);
  edit->OnKeyDown = [](int& vk, ShiftState) {
    // Setting the key to 0 consumes it: the handler has run, but the edit's own action is left
    // out.
    if (vk == kVkDelete) vk = 0;
  };
  edit->UserKeyDown(kVkDelete);
  EXPECT_EQ(edit->Text(), u"abc");
}

TEST_F(ControlsTest, ReadOnlyStillFiresKeyPressButKeepsText) {
  auto* edit = Make<Edit>("edit");
  edit->SetText(u"abc");
  edit->SetReadOnly(true);
  edit->SetFocus();
  int keyPresses = 0, changes = 0;
  edit->OnKeyPress = [&](char16_t&) { ++keyPresses; };
  edit->OnChange = [&] { ++changes; };
  // The letter and the backspace make the two KeyPress events; Delete gives none, and neither does
  // the paste. A handler that acts on keys, such as on Enter in a scan field, therefore works on a
  // read-only field too.
  edit->UserKey(u'x');
  edit->UserKey(u'\b');
  edit->UserKeyDown(kVkDelete);
  // The result says that the paste reached the focused control, not that the text changed.
  EXPECT_TRUE(edit->UserPaste(u"zz"));
  EXPECT_EQ(edit->Text(), u"abc");
  EXPECT_EQ(keyPresses, 2);
  EXPECT_EQ(changes, 0);
}

TEST_F(ControlsTest, MaxLengthLimitsOnlyTheUser) {
  auto* edit = Make<Edit>("edit");
  edit->SetMaxLength(3);
  edit->SetFocus();
  // The fourth key finds the field full and is dropped.
  for (char16_t k : std::u16string(u"abcd")) edit->UserKey(k);
  EXPECT_EQ(edit->Text(), u"abc");
  edit->UserSetSelection(1, 1);
  // The selected "b" makes room for one character in a field of three, so the paste is cut to "X"
  // and the text becomes "aXc".
  edit->UserPaste(u"XYZ");
  EXPECT_EQ(edit->Text(), u"aXc");
  // Text set by code may exceed the limit, so no caller can take MaxLength as a bound on Text.
  edit->SetText(u"longer than three");
  EXPECT_EQ(edit->Text(), u"longer than three");
}

TEST_F(ControlsTest, PasteIntoEditTakesTheFirstLineAndFiresNoKeyPress) {
  auto* edit = Make<Edit>("edit");
  auto* memo = Make<Memo>("memo");
  int keyPresses = 0;
  edit->OnKeyPress = [&](char16_t&) { ++keyPresses; };
  // A paste needs the focus just as a key does, and is refused without it.
  EXPECT_FALSE(edit->UserPaste(u"x"));  // not focused
  edit->SetFocus();
  EXPECT_TRUE(edit->UserPaste(u"line1\r\nline2"));
  EXPECT_EQ(edit->Text(), u"line1");
  EXPECT_EQ(keyPresses, 0);
  memo->SetFocus();
  memo->UserPaste(u"a\r\nb");
  EXPECT_EQ(memo->Text(), u"a\r\nb");
  // Replaces the whole content, here both lines of the memo, and not the selection.
  EXPECT_TRUE(memo->UserReplaceText(u"new"));
  EXPECT_EQ(memo->Text(), u"new");
}

TEST_F(ControlsTest, KeysReachOnlyTheFocusedEnabledControl) {
  auto* panel = Make<Panel>("panel");
  auto* inside = Make<Edit>("inside", panel);
  auto* other = Make<Edit>("other");
  int keyPresses = 0;
  inside->OnKeyPress = [&](char16_t&) { ++keyPresses; };
  other->SetFocus();
  EXPECT_FALSE(inside->UserKey(u'a'));  // not focused
  // The focus is given first to show that the edit is fit; only the parent's flag, and not its
  // own, makes the calls below fail.
  ASSERT_TRUE(inside->SetFocus());
  panel->SetEnabled(false);             // drops the focus, too
  EXPECT_FALSE(inside->UserKey(u'a'));
  EXPECT_FALSE(inside->UserKeyDown(kVkDelete));
  EXPECT_FALSE(inside->UserFocus());
  EXPECT_FALSE(inside->SetFocus());
  EXPECT_EQ(keyPresses, 0);
  EXPECT_EQ(inside->Text(), u"");
}

TEST_F(ControlsTest, ALateInputMethodCommitReachesTheControlItWasTypedIn) {
  auto* panel = Make<Panel>("panel");
  auto* composed = Make<Edit>("composed", panel);
  auto* other = Make<Edit>("other");
  std::u16string keys;
  // Records each key before swallowing the "x", so the test can tell a key that was delivered from
  // one that was inserted.
  composed->OnKeyPress = [&](char16_t& k) {
    keys += k;
    if (k == u'x') k = 0;
  };
  composed->SetText(u"ab");
  composed->SetSelStart(1);
  ASSERT_TRUE(other->SetFocus());
  // Unlike UserKey, this call does not need the focus, which has already gone to the other edit.
  for (char16_t k : std::u16string(u"漢x字")) EXPECT_TRUE(composed->UserComposedKey(k));
  EXPECT_EQ(keys, u"漢x字");
  // The caret stood between a and b at 1. The two accepted characters go in there one after the
  // other and leave it at 3, behind them.
  EXPECT_EQ(composed->Text(), u"a漢字b");
  EXPECT_EQ(composed->SelStart(), 3);
  EXPECT_EQ(app.Focused(), other);
  EXPECT_EQ(other->Text(), u"");
  // The lost focus is forgiven, a disabled parent is not: the commit is refused and the text
  // stays.
  panel->SetEnabled(false);
  EXPECT_FALSE(composed->UserComposedKey(u'c'));
  EXPECT_EQ(composed->Text(), u"a漢字b");
}

// ---- Rule 4: events from code ----

TEST_F(ControlsTest, EditChangeFiresOnlyWhenTheTextChanges) {
  auto* edit = Make<Edit>("edit");
  int changes = 0;
  edit->OnChange = [&] { ++changes; };
  // The first call changes the empty text and counts; the second sets what is already there and
  // does not. A handler may thus set its own field to an unchanged text without being called
  // again.
  edit->SetText(u"978");
  edit->SetText(u"978");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit->SelStart(), 3);  // the caret goes to the end
  edit->SetFocus();
  edit->UserKey(u'4');
  EXPECT_EQ(changes, 2);
  edit->UserSetSelection(0, 0);
  edit->UserKey(u'\b');  // nothing to delete
  EXPECT_EQ(changes, 2);
  // On an edit the caption is the text: setting it empties "9784" and fires the third change.
  edit->SetCaption(u"");
  EXPECT_EQ(changes, 3);
}

TEST_F(ControlsTest, CheckBoxClickFiresForCodeChangesOnlyWhenStateChanges) {
  auto* box = Make<CheckBox>("box");
  int clicks = 0;
  box->OnClick = [&] { ++clicks; };
  // The box is already unchecked, so nothing fires. Code that needs the handler's effect in every
  // case cannot get it by setting the state the box already has.
  box->SetChecked(false);
  EXPECT_EQ(clicks, 0);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->UserClick());
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
  // Space toggles the box because the click before has given it the focus.
  box->UserKey(u' ');
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 3);
}

TEST_F(ControlsTest, CheckBoxChangedInsideItsOwnClickDoesNotRecurse) {
  auto* box = Make<CheckBox>("box");
  int clicks = 0;
  // A three-state cycle kept in the Tag, as the withdrawal box does.
  box->OnClick = [&] {
    ++clicks;
    box->SetTag((box->Tag() + 1) % 3);
    // On the second click this call really changes the state, since the click has just unchecked
    // the box and the Tag is now 2. If it fired Click again, the Tag would move on from 2 to 0 at
    // once and the count would pass 3.
    box->SetChecked(box->Tag() != 0);
  };
  box->UserClick();
  EXPECT_EQ(box->Tag(), 1);
  EXPECT_TRUE(box->Checked());
  box->UserClick();  // checked -> unchecked by the click, back to checked by the handler
  EXPECT_EQ(box->Tag(), 2);
  EXPECT_TRUE(box->Checked());
  box->UserClick();
  EXPECT_EQ(box->Tag(), 0);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 3);
}

TEST_F(ControlsTest, CheckBoxUserClickIsDroppedWhenExitTakesFocusBack) {
  auto* edit = Make<Edit>("edit");
  auto* box = Make<CheckBox>("box");
  edit->SetFocus();
  edit->OnExit = [&] { edit->SetFocus(); };
  // The focus move comes before the toggle, so a refused move leaves the box as it was, with no
  // state to undo.
  EXPECT_FALSE(box->UserClick());
  EXPECT_FALSE(box->Checked());
}

TEST_F(ControlsTest, RadioButtonsOfOneParentFormAGroup) {
  auto* group = Make<Panel>("group");
  auto* r1 = Make<RadioButton>("r1", group);
  auto* r2 = Make<RadioButton>("r2", group);
  auto* elsewhere = Make<RadioButton>("elsewhere");
  // Its parent is the form and not the panel, so checking the buttons in the group must leave it
  // alone.
  elsewhere->SetChecked(true);
  log.clear();
  r1->SetChecked(true);
  // Checking r2 unchecks r1 without a Click for r1. A handler learns only which button was chosen,
  // not which one lost its mark.
  r2->SetChecked(true);
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(r2->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  EXPECT_EQ(log, (Log{"click r1", "click r2"}));

  log.clear();
  r2->SetChecked(false);  // unchecking fires nothing
  r2->SetChecked(true);
  EXPECT_TRUE(r2->UserClick());  // clicking the checked one: focus, no click
  // Here the focus moves from r2 to r1 before the mark does, and r1's Click comes last.
  EXPECT_TRUE(r1->UserClick());
  EXPECT_EQ(log, (Log{"click r2", "enter r2", "exit r2", "enter r1", "click r1"}));
  EXPECT_FALSE(r2->Checked());
}

// ---- Combo boxes ----

class ComboTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    combo = Make<ComboBox>("combo");
    combo->Items().Assign({u"0:未設定", u"1:一般", u"2:寄贈"});
    // The line holds the text as the handler finds it, which shows that the new text is in place
    // before Change fires.
    combo->OnChange = [this] { log.push_back("change " + ToUtf8(combo->Text())); };
    // Filling the list is set-up, so each test starts with an empty log and no selected item.
    log.clear();
  }
  ComboBox* combo = nullptr;
};

TEST_F(ComboTest, ItemIndexFromCodeFiresNothing) {
  struct Case {
    // The index to start from, then the index to set. The items have indexes 0 to 2, so 3, 5 and
    // -7 are out of range.
    int start, set;
    int index;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {-1, 1, 1, u"1:一般"},
      {1, 2, 2, u"2:寄贈"},
      {1, -1, -1, u""},
      {1, 3, -1, u""},   // out of range: no selection, no text
      {-1, 5, -1, u""},
      {1, -7, -1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    // Puts the combo into the row's start state, so a row does not depend on the one before it.
    combo->SetItemIndex(c.start);
    log.clear();
    combo->SetItemIndex(c.set);
    EXPECT_EQ(combo->ItemIndex(), c.index);
    EXPECT_EQ(combo->Text(), c.text);
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(ComboTest, TextFromCodeFiresChangeAndKeepsTheSelection) {
  combo->SetItemIndex(1);
  // Setting the text by code leaves the index at 1 even though "1" is not the text of that item.
  // Index and text can disagree, and a reader must choose the one it means.
  combo->SetText(u"1");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(log, (Log{"change 1"}));
  // The same index again changes nothing, so the text stays.
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), u"1");
  // Takes the selection away first, so the last call sets the index that is already there and must
  // not wipe the typed text.
  combo->SetItemIndex(-1);
  combo->SetText(u"typed");
  combo->SetItemIndex(-1);
  EXPECT_EQ(combo->Text(), u"typed");
}

TEST_F(ComboTest, UserPickSetsTextAndFiresClickThenChange) {
  auto* edit = Make<Edit>("edit");
  edit->SetFocus();
  log.clear();
  // The focus moves first, then index and text are set, then Click and Change fire in this order;
  // both handlers can read the new item.
  EXPECT_TRUE(combo->UserPick(2));
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), u"2:寄贈");
  EXPECT_EQ(log, (Log{"exit edit", "enter combo", "click combo", "change 2:寄贈"}));
  log.clear();
  EXPECT_TRUE(combo->UserPick(2));  // the same item again: Click, no Change
  EXPECT_EQ(log, (Log{"click combo"}));
  // With three items the last index is 2, so 3 is refused.
  EXPECT_FALSE(combo->UserPick(3));
}

TEST_F(ComboTest, ArrowKeysInTheFieldArePicks) {
  combo->SetFocus();
  log.clear();
  // The index runs from -1 to 0, 1 and back to 0. The fourth key has nowhere to go and fires
  // neither Click nor Change, which leaves three pairs in the log.
  combo->UserKeyDown(kVkDown);  // no selection: the first item
  combo->UserKeyDown(kVkDown);
  combo->UserKeyDown(kVkUp);
  combo->UserKeyDown(kVkUp);  // at the top: no pick
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(log, (Log{"click combo", "change 0:未設定", "click combo", "change 1:一般",
                      "click combo", "change 0:未設定"}));
  log.clear();
  combo->OnKeyDown = [](int& vk, ShiftState) { vk = 0; };
  combo->UserKeyDown(kVkDown);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(ComboTest, TypingLeavesNoSelection) {
  combo->SetItemIndex(1);
  combo->SetFocus();
  log.clear();
  // The letter is appended, so the focus from code did not select the combo's text as it does in a
  // plain edit. The selection is lost although the text still begins with an item's text.
  combo->UserKey(u'x');
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), u"1:一般x");
  EXPECT_EQ(log, (Log{"change 1:一般x"}));
  combo->UserKey(u'\r');  // Enter is no text
  EXPECT_EQ(combo->Text(), u"1:一般x");
}

TEST_F(ComboTest, ClearingItemsClearsSelectionAndText) {
  combo->SetItemIndex(2);
  log.clear();
  // Refilling a list therefore loses the choice without telling any handler; a caller that wants
  // to keep it must save the index before and set it again afterwards.
  combo->Items().Clear();
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), u"");
  EXPECT_EQ(combo->Items().Count(), 0);
  combo->Items().Add(u"0:未設定");
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_TRUE(log.empty());

  combo->Items().Assign({u"a", u"b", u"c"});
  combo->SetItemIndex(1);
  // The selection follows its item and not its number: "b" moves from 1 to 2 when a line goes in
  // before it, and back to 1 when that line is deleted.
  combo->Items().Insert(0, u"first");
  EXPECT_EQ(combo->ItemIndex(), 2);
  combo->Items().Delete(0);
  EXPECT_EQ(combo->ItemIndex(), 1);
  // Deleting the selected item drops the index but keeps "b" in the field, unlike the clearing
  // above. Replacing the whole list afterwards empties the text.
  combo->Items().Delete(1);  // the selected item
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), u"b");
  combo->Items().SetCommaText(u"x,y");
  EXPECT_EQ(combo->Text(), u"");
}

TEST_F(ComboTest, DropDownFiresItsEventAndTakesFocusFirst) {
  auto* edit = Make<Edit>("edit");
  int drops = 0, closes = 0;
  combo->OnDropDown = [&] { ++drops; };
  combo->OnCloseUp = [&] { ++closes; };
  edit->SetFocus();
  log.clear();
  EXPECT_TRUE(combo->UserDropDown());
  EXPECT_TRUE(combo->DroppedDown());
  EXPECT_EQ(log, (Log{"exit edit", "enter combo"}));
  // The pick closes the open list by itself, so OnCloseUp fires once without a call to
  // UserCloseUp.
  EXPECT_TRUE(combo->UserPick(1));
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_FALSE(app.PopupOpen());
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(closes, 1);

  // A click elsewhere closes the list before the focus moves.
  combo->UserDropDown();
  log.clear();
  // The close event has its own counter and is not in the log, which therefore holds the focus
  // move alone.
  edit->UserFocus();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(log, (Log{"exit combo", "enter edit"}));
}

TEST_F(ComboTest, DropDownListTakesNoTypingAndSelectsByText) {
  combo->SetDropDownList(true);
  // In this mode the text can only be that of an item, so setting it selects the item that
  // matches.
  combo->SetText(u"1:一般");
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetFocus();
  log.clear();
  combo->UserKey(u'x');
  EXPECT_EQ(combo->Text(), u"1:一般");
  // No item matches, so both index and text are emptied. Unlike in the editable mode, setting the
  // text fires no Change.
  combo->SetText(u"nothing");
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), u"");
  EXPECT_TRUE(log.empty());
}

// ---- List boxes ----

TEST_F(ControlsTest, SortedListBoxKeepsItemsInOrder) {
  auto* sorted = Make<ListBox>("sorted");
  auto* plain = Make<ListBox>("plain");
  sorted->SetSorted(true);
  // The items "A" and "a" are there on purpose: the test compares neighbours with CompareListText
  // and does not lay down which of the two stands first.
  for (const char16_t* s : {u"b", u"A", u"c", u"a"}) {
    sorted->Items().Add(s);
    plain->Items().Add(s);
  }
  ASSERT_EQ(sorted->Items().Count(), 4);
  EXPECT_EQ(CompareListText(sorted->Items()[0], sorted->Items()[1]) <= 0, true);
  for (int i = 0; i + 1 < sorted->Items().Count(); ++i) {
    EXPECT_LE(CompareListText(sorted->Items()[i], sorted->Items()[i + 1]), 0) << i;
  }
  EXPECT_EQ(sorted->Items()[3], u"c");
  EXPECT_EQ(plain->Items().Items(), (std::vector<std::u16string>{u"b", u"A", u"c", u"a"}));

  // Switching an unsorted list to sorted sorts what it holds.
  plain->SetSorted(true);
  // Sorting afterwards has to give the same order as inserting into a sorted list, for "A" and "a"
  // too.
  EXPECT_EQ(plain->Items().Items(), sorted->Items().Items());
}

TEST_F(ControlsTest, ListBoxSelection) {
  auto* list = Make<ListBox>("list");
  list->Items().Assign({u"x", u"y", u"z"});
  list->SetItemIndex(1);
  EXPECT_TRUE(log.empty());  // from code: nothing
  // An index past the end clears the selection; it is not clamped to the last item.
  list->SetItemIndex(9);
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(2);
  list->Items().Insert(0, u"w");
  EXPECT_EQ(list->ItemIndex(), 3);
  // Changes made through Raw are not noticed by the list box. Changed makes it look again, and
  // without that call the index would still point at 3 in an empty list.
  list->Items().Raw().Clear();  // behind its back, then told
  list->Items().Changed();
  EXPECT_EQ(list->ItemIndex(), -1);

  list->Items().Assign({u"x", u"y", u"z"});
  EXPECT_TRUE(list->UserSelect(1));
  EXPECT_EQ(log, (Log{"enter list", "click list"}));
  list->UserKeyDown(kVkDown);
  list->UserKeyDown(kVkDown);  // at the end: no click
  EXPECT_EQ(list->ItemIndex(), 2);
  // The three lines are the Enter, the Click of the selection and the Click of the first Down from
  // 1 to 2; the second Down adds none.
  EXPECT_EQ(log.size(), 3u);
  list->Items().Clear();
  EXPECT_EQ(list->ItemIndex(), -1);
}

// ---- Rule 5: up-down ----

class UpDownTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    edit = Make<Edit>("Ewari");
    upDown = Make<UpDown>("UDwari");
    // The edit becomes the field that shows the position. The clear follows, so the tests see only
    // what their own steps fire.
    upDown->SetAssociate(edit);
    log.clear();
  }
  Edit* edit = nullptr;
  UpDown* upDown = nullptr;
};

TEST_F(UpDownTest, PositionFromCodeIsClampedAndWrittenIntoTheAssociate) {
  struct Case {
    int set, position;
    std::u16string text;
  };
  for (const Case& c : std::vector<Case>{{50, 50, u"50"}, {150, 100, u"100"}, {-5, 0, u"0"},
                                         {100, 100, u"100"}}) {
    SCOPED_TRACE(c.set);
    // No range was set, and the results show limits of 0 and 100: 150 becomes 100 and -5 becomes
    // 0. The field gets the clamped value, not the one asked for.
    upDown->SetPosition(c.set);
    EXPECT_EQ(upDown->Position(), c.position);
    EXPECT_EQ(edit->Text(), c.text);
  }
  // Also when the position stays: the field shows it again.
  edit->SetText(u"");
  upDown->SetPosition(100);
  EXPECT_EQ(edit->Text(), u"100");
  // A field that already reads as the position keeps its text.
  edit->SetText(u"100%");
  upDown->SetPosition(100);
  EXPECT_EQ(edit->Text(), u"100%");
  // An empty field counts as 0. It therefore keeps its empty text at position 0, whereas at
  // position 100 above it was filled again.
  upDown->SetPosition(0);
  edit->SetText(u"");
  upDown->SetPosition(0);
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_TRUE(log.empty());  // no Click from code
}

TEST_F(UpDownTest, AssociateKeyPressMovesThePositionWithoutRewritingTheText) {
  std::vector<int> positions;
  edit->OnKeyPress = [&](char16_t&) {
    // KeyPress runs before the character goes in, so the position lags one key behind: "1" is
    // typed when the text is empty and gives 0, "5" gives 1, and Enter gives 15. During the key
    // press the position must not be written back, or it would overwrite the text being typed.
    upDown->SetPosition(static_cast<int>(LeadingInt(edit->Text())));
    positions.push_back(upDown->Position());
  };
  edit->OnExit = [&] { upDown->SetPosition(static_cast<int>(LeadingInt(edit->Text()))); };
  edit->SetText(u"");
  edit->SetFocus();
  edit->UserKey(u'1');
  EXPECT_EQ(edit->Text(), u"1");
  edit->UserKey(u'5');
  EXPECT_EQ(edit->Text(), u"15");
  edit->UserKey(u'\r');
  EXPECT_EQ(edit->Text(), u"15");
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 15}));

  // Outside the key press the associate follows again (the exit).
  edit->SetText(u"150");
  auto* other = Make<Edit>("other");
  // Leaving the field runs its Exit, where 150 is clamped to 100 and, with no key press under way,
  // written back into the edit.
  other->SetFocus();
  EXPECT_EQ(upDown->Position(), 100);
  EXPECT_EQ(edit->Text(), u"100");
}

TEST_F(UpDownTest, ArrowClickStepsFromTheAssociateAndFiresClick) {
  upDown->OnClick = [&] { log.push_back("click " + std::to_string(upDown->Position())); };
  // The step starts from the number in the field and not from the stale position, so 15 gives 16
  // and not 1.
  edit->SetText(u"15");  // typed, position still 0
  EXPECT_TRUE(upDown->UserClickButton(UpDownButton::kUp));
  EXPECT_EQ(edit->Text(), u"16");
  EXPECT_EQ(upDown->LastButton(), UpDownButton::kUp);
  upDown->SetPosition(100);
  // Already at the upper limit: the value stays, yet Click fires. A handler cannot take a Click as
  // a sign that the position moved.
  upDown->UserClickButton(UpDownButton::kUp);
  edit->SetText(u"abc");  // no number: the position is the start
  // Without a number in the field the step starts from the position, which is 100, and gives 99.
  upDown->UserClickButton(UpDownButton::kDown);
  EXPECT_EQ(edit->Text(), u"99");
  upDown->SetPosition(0);
  upDown->UserClickButton(UpDownButton::kDown);
  EXPECT_EQ(edit->Text(), u"0");
  EXPECT_EQ(log, (Log{"click 16", "click 100", "click 99", "click 0"}));
  upDown->SetEnabled(false);
  EXPECT_FALSE(upDown->UserClickButton(UpDownButton::kUp));
}

TEST_F(UpDownTest, AssociateChangeFiresWhenTheWrittenTextChanges) {
  int changes = 0;
  edit->OnChange = [&] { ++changes; };
  // The first call turns the empty text into "8" and fires; the second writes nothing new.
  upDown->SetPosition(8);
  upDown->SetPosition(8);
  EXPECT_EQ(changes, 1);
  upDown->SetRange(10, 20);  // clamps the position, writes nothing
  EXPECT_EQ(upDown->Position(), 10);
  // After a new range the field can show a number outside it, here 8 against a position of 10,
  // until the next SetPosition.
  EXPECT_EQ(edit->Text(), u"8");
}

// ---- Page controls ----

TEST_F(ControlsTest, PageChangeFromCodeFiresNothingAndUserTabClickTakesFocus) {
  auto* pages = Make<PageControl>("pages");
  auto* s1 = Make<TabSheet>("s1", pages);
  auto* s2 = Make<TabSheet>("s2", pages);
  auto* field = Make<Edit>("field", s1);
  int changes = 0;
  pages->OnChange = [&] { ++changes; };
  EXPECT_TRUE(pages->SetActivePage(s2));
  EXPECT_TRUE(pages->SetActivePageIndex(0));
  // An index without a sheet is refused and the current page stays.
  EXPECT_FALSE(pages->SetActivePageIndex(5));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(pages->ActivePage(), s1);

  field->SetFocus();
  log.clear();
  bool allow = false;
  // The handler vetoes a tab change through its reference; the test switches the answer by way of
  // the local flag.
  pages->OnChanging = [&](bool& ok) { ok = allow; };
  // The focus moves to the page control before the question is asked, so the field's Exit has run
  // although the page stays.
  EXPECT_FALSE(pages->UserSelectTab(1));
  EXPECT_EQ(pages->ActivePage(), s1);
  EXPECT_EQ(log, (Log{"exit field", "enter pages"}));

  allow = true;
  EXPECT_TRUE(pages->UserSelectTab(1));
  EXPECT_EQ(pages->ActivePage(), s2);
  EXPECT_EQ(changes, 1);

  // An Exit that takes the focus back keeps the page.
  pages->SetActivePage(s1);
  field->SetFocus();
  field->OnExit = [&] { field->SetFocus(); };
  // The focus is the first step here as well. An Exit that keeps it stops the tab change, so a
  // field with refused content stays on view.
  EXPECT_FALSE(pages->UserSelectTab(1));
  EXPECT_EQ(pages->ActivePage(), s1);
}

// ---- Menus ----

TEST_F(ControlsTest, MenuPickFiresClickAndKeepsTheFocus) {
  auto* edit = Make<Edit>("edit");
  auto* menu = Make<MainMenu>("MainMenu1");
  auto* top = Make<MenuItem>("N1", menu);
  auto* command = Make<MenuItem>("N31", top);
  auto* disabled = Make<MenuItem>("N10", menu);
  auto* separator = Make<MenuItem>("Nsep", top);
  auto* hiddenParent = Make<MenuItem>("WEB3", top);
  // Its own flags are untouched; only its parent is hidden. The pick must fail all the same, so
  // the state of the parents counts in a menu too.
  auto* underHidden = Make<MenuItem>("N15", hiddenParent);
  disabled->SetEnabled(false);
  // A caption of a single "-" makes the item a separator, which cannot be picked even though it is
  // enabled.
  separator->SetCaption(u"-");
  hiddenParent->Hide();
  edit->SetFocus();
  log.clear();
  EXPECT_TRUE(command->UserClick());
  EXPECT_FALSE(disabled->UserClick());
  EXPECT_FALSE(separator->UserClick());
  EXPECT_FALSE(underHidden->UserClick());
  EXPECT_EQ(log, (Log{"click N31"}));
  EXPECT_TRUE(edit->Focused());
  // Items lists direct children only, hidden and disabled ones included: N1 and N10 under the
  // menu, and three under N1, since N15 belongs to WEB3.
  EXPECT_EQ(menu->Items().size(), 2u);
  EXPECT_EQ(top->Items().size(), 3u);
  EXPECT_TRUE(separator->IsSeparator());
}

TEST_F(ControlsTest, RadioMenuItemsOfOneGroupExcludeEachOther) {
  auto* menu = Make<MainMenu>("menu");
  auto* sub = Make<MenuItem>("sub", menu);
  auto* n15 = Make<MenuItem>("N15", sub);
  auto* n16 = Make<MenuItem>("N16", sub);
  auto* n21 = Make<MenuItem>("N21", sub);
  auto* other = Make<MenuItem>("other", sub);
  // Only these three are radio items; n15 and n16 keep the default group, while n21 is moved to
  // group 1.
  for (MenuItem* m : {n15, n16, n21}) m->SetRadioItem(true);
  n21->SetGroupIndex(1);
  other->SetChecked(true);
  n15->SetChecked(true);
  n21->SetChecked(true);
  // Unchecks n15 as the one radio item of the same group under the same parent. None of these
  // settings fires a Click, unlike with radio buttons.
  n16->SetChecked(true);
  EXPECT_FALSE(n15->Checked());
  EXPECT_TRUE(n16->Checked());
  EXPECT_TRUE(n21->Checked());   // another group
  EXPECT_TRUE(other->Checked()); // not a radio item
  EXPECT_TRUE(log.empty());
}

// ---- The application object ----

TEST_F(ControlsTest, HourglassCursorRestoresOnEveryPath) {
  EXPECT_EQ(app.Cursor(), CursorShape::kNormal);
  {
    HourglassCursor busy(app);
    EXPECT_EQ(app.Cursor(), CursorShape::kHourglass);
    {
      HourglassCursor nested(app);
      // The inner guard puts back the cursor it found, which is the hourglass, and not the normal
      // one. Nested slow steps can thus use guards freely without ending the outer hourglass.
      app.SetCursor(CursorShape::kNormal);  // a step that shows the normal cursor
    }
    EXPECT_EQ(app.Cursor(), CursorShape::kHourglass);
  }
  EXPECT_EQ(app.Cursor(), CursorShape::kNormal);
  try {
    HourglassCursor busy(app);
    // The guard is destroyed while the exception unwinds the block, so the cursor is back before
    // the handler is entered.
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(app.Cursor(), CursorShape::kNormal);
}

TEST_F(ControlsTest, HintTimesAndHintParts) {
  app.SetHintHidePauseMs(10000);
  EXPECT_EQ(app.HintHidePauseMs(), 10000);
  // A negative pause is taken as 0.
  app.SetHintPauseMs(-1);
  EXPECT_EQ(app.HintPauseMs(), 0);
  struct Case {
    std::u16string hint, shortPart, longPart;
  };
  // The text is split at the first bar, so "a|b|c" gives "a" and "b|c". Without a bar the whole
  // text serves as both parts, while a leading bar leaves the short one empty.
  for (const Case& c : std::vector<Case>{{u"短い|長い説明", u"短い", u"長い説明"},
                                         {u"一つだけ", u"一つだけ", u"一つだけ"},
                                         {u"|長い", u"", u"長い"},
                                         {u"a|b|c", u"a", u"b|c"},
                                         {u"", u"", u""}}) {
    EXPECT_EQ(ShortHint(c.hint), c.shortPart);
    EXPECT_EQ(LongHint(c.hint), c.longPart);
  }
  auto* edit = Make<Edit>("edit");
  edit->SetHint(u"登録番号|バーコードを読み取ります");
  EXPECT_EQ(edit->LongHint(), u"バーコードを読み取ります");
}

// ---- Observers ----

class Recorder final : public ControlObserver, public ApplicationObserver {
 public:
  void OnChanged(Control& control, ControlProperty property) override {
    // The name is copied with the property, so the record can be searched without touching the
    // control again.
    changes.emplace_back(control.Name(), property);
  }
  void OnApplicationChanged(AppProperty property) override { app.push_back(property); }
  bool Saw(const std::string& name, ControlProperty property) const {
    for (const auto& [n, p] : changes) {
      if (n == name && p == property) return true;
    }
    return false;
  }
  std::vector<std::pair<std::string, ControlProperty>> changes;
  std::vector<AppProperty> app;
};

TEST_F(ControlsTest, ObserverSeesEveryChangeBeforeTheEventFires) {
  auto* edit = Make<Edit>("edit");
  auto* list = Make<ListBox>("list");
  auto* box = Make<CheckBox>("box");
  Recorder recorder;
  // Attached after the controls were made, so their creation is not in the record.
  form.AddObserver(&recorder);
  app.AddObserver(&recorder);
  bool seenBeforeChange = false;
  // Looked up inside the handler: the observer has to be told first, so that a view already shows
  // the new text when program code reacts to it.
  edit->OnChange = [&] { seenBeforeChange = recorder.Saw("edit", ControlProperty::kText); };
  edit->SetText(u"x");
  EXPECT_TRUE(seenBeforeChange);
  edit->Hide();
  edit->Show();
  edit->SetTag(3);
  edit->SetColor(0xFF0000);
  list->Items().Add(u"a");
  box->SetChecked(true);
  edit->SetFocus();
  app.SetCursor(CursorShape::kHourglass);
  for (ControlProperty p : {ControlProperty::kVisible, ControlProperty::kTag,
                            ControlProperty::kColor, ControlProperty::kFocus}) {
    EXPECT_TRUE(recorder.Saw("edit", p)) << static_cast<int>(p);
  }
  EXPECT_TRUE(recorder.Saw("list", ControlProperty::kItems));
  EXPECT_TRUE(recorder.Saw("box", ControlProperty::kChecked));
  // The application's observer hears of the focus and the cursor only; the changes to the controls
  // go to the form's observer.
  EXPECT_EQ(recorder.app, (std::vector<AppProperty>{AppProperty::kFocus, AppProperty::kCursor}));
  // The recorder is a local that dies with the test body, while form and application are fixture
  // members that live longer. It must be taken off both, or they would keep a pointer to a dead
  // object.
  form.RemoveObserver(&recorder);
  app.RemoveObserver(&recorder);
  size_t before = recorder.changes.size();
  edit->SetText(u"y");
  EXPECT_EQ(recorder.changes.size(), before);
}

// A follower that shows the text when it changes also shows the selection
// then: the selection it reads must lie inside the new text, on every path
// that changes a text control's text.
TEST_F(ControlsTest, SelectionLiesInsideTheTextWhenTheTextChangeIsSeen) {
  auto* edit = Make<Edit>("edit");
  auto* combo = Make<ComboBox>("combo");
  combo->Items().Add(u"3:みどり図書販売");
  combo->Items().Add(u"1:購入");
  class Checker final : public ControlObserver {
   public:
    void OnChanged(Control& control, ControlProperty property) override {
      // Other controls also report changes through this call; those without a text selection are
      // passed over.
      auto* t = dynamic_cast<TextControl*>(&control);
      if (t == nullptr || property != ControlProperty::kText) return;
      const int len = static_cast<int>(t->Text().size());
      // For example, ten selected characters replaced by a text of three would read as "0+10 of 3"
      // if the text changed before the selection was brought in line.
      if (t->SelStart() < 0 || t->SelLength() < 0 || t->SelStart() + t->SelLength() > len) {
        bad.push_back(control.Name() + " " + std::to_string(t->SelStart()) + "+" +
                      std::to_string(t->SelLength()) + " of " + std::to_string(len));
      }
    }
    std::vector<std::string> bad;
  } checker;
  form.AddObserver(&checker);

  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"program sets a shorter text over a selection",
       [&] {
         edit->SetText(u"吾輩は猫である（改）");
         edit->SelectAll();
         edit->SetText(u"こころ");
       }},
      {"program empties a text with the caret at its end",
       [&] {
         edit->SetText(u"吾輩は猫である");
         // Position 7 is the end of this seven-character text, so emptying it leaves no room even
         // for a bare caret.
         edit->SetSelStart(7);
         edit->SetText(u"");
       }},
      {"user types over a selection",
       [&] {
         edit->SetText(u"吾輩は猫である");
         edit->SetFocus();
         edit->SelectAll();
         edit->UserKey(u'x');
       }},
      {"user deletes a selection",
       [&] {
         edit->SetText(u"吾輩は猫である");
         edit->SetFocus();
         edit->SelectAll();
         edit->UserKeyDown(kVkDelete);
       }},
      {"program picks a shorter item",
       [&] {
         // The first item's text has nine characters and the second's four, so a selection kept
         // from the first would reach past the end.
         combo->SetItemIndex(0);
         combo->SelectAll();
         combo->SetItemIndex(1);
       }},
      {"program clears the item",
       [&] {
         combo->SetItemIndex(0);
         combo->SetItemIndex(-1);
       }},
      {"items reset",
       [&] {
         combo->SetItemIndex(0);
         combo->SelectAll();
         combo->Items().Clear();
       }},
  };
  for (const Case& c : cases) {
    checker.bad.clear();
    c.act();
    // The streamed part is evaluated only when the check fails, and then there is an entry;
    // calling front on an empty vector would be undefined.
    EXPECT_TRUE(checker.bad.empty()) << c.what << ": " << checker.bad.front();
  }
  form.RemoveObserver(&checker);
}

// ---- Form, grid, status bar, gestures ----

TEST_F(ControlsTest, CloseQueryCanRefuseAndAClosedFormTakesNoInput) {
  auto* edit = Make<Edit>("edit");
  edit->SetFocus();
  bool allow = false;
  int closes = 0;
  form.OnCloseQuery = [&](bool& canClose) { canClose = allow; };
  form.OnClose = [&] { ++closes; };
  // The query says no, so OnClose is not run; the count of one below belongs to the close that
  // succeeds.
  EXPECT_FALSE(form.UserClose());
  EXPECT_FALSE(form.Closed());
  allow = true;
  EXPECT_TRUE(form.Close());
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(closes, 1);
  // A closed form refuses both the key and the focus, so late events cannot reach handlers whose
  // work is over.
  EXPECT_FALSE(edit->UserKey(u'a'));
  EXPECT_FALSE(edit->SetFocus());
}

TEST_F(ControlsTest, GestureGoesUpToTheFirstHandler) {
  auto* strip = Make<Panel>("Pgesture2");
  auto* image = Make<Image>("Image2", strip);
  std::vector<std::string> seen;
  strip->OnGesture = [&](Gesture g, bool& handled) {
    seen.push_back("strip");
    // Leaving handled false passes the gesture on. The image has no handler, so both gestures
    // reach the strip first; kRight stops there, while kCheck goes on to the form.
    handled = g == Gesture::kLeft || g == Gesture::kRight;
  };
  form.OnGesture = [&](Gesture, bool& handled) {
    seen.push_back("form");
    handled = true;
  };
  image->UserGesture(Gesture::kRight);
  image->UserGesture(Gesture::kCheck);
  EXPECT_EQ(seen, (std::vector<std::string>{"strip", "strip", "form"}));
}

TEST_F(ControlsTest, GridCellsAndStatusPanels) {
  auto* grid = Make<StringGrid>("grid");
  grid->SetColCount(2);
  grid->SetRowCount(3);
  grid->SetCell(1, 2, u"z1");
  // Cells may be written before the grid is large enough and are read back, while a negative index
  // is dropped and reads as empty.
  grid->SetCell(7, 9, u"beyond");  // kept, as on the platform
  grid->SetCell(-1, 0, u"never");
  EXPECT_EQ(grid->Cell(1, 2), u"z1");
  EXPECT_EQ(grid->Cell(7, 9), u"beyond");
  EXPECT_EQ(grid->Cell(0, 0), u"");
  EXPECT_EQ(grid->Cell(-1, 0), u"");

  auto* bar = Make<StatusBar>("bar");
  bar->AddPanel(780);
  bar->AddPanel(200);
  bar->SetPanelText(1, u"仮登録");
  // There are only panels 0 and 1, so this text is dropped and no panel is added for it.
  bar->SetPanelText(5, u"lost");
  EXPECT_EQ(bar->PanelCount(), 2);
  EXPECT_EQ(bar->PanelText(1), u"仮登録");
  EXPECT_EQ(bar->PanelText(5), u"");
  EXPECT_EQ(bar->Panels()[0].width, 780);
}

TEST_F(ControlsTest, MouseEventsCarryButtonAndPosition) {
  auto* panel = Make<Panel>("Psai");
  std::vector<std::string> seen;
  panel->OnMouseDown = [&](MouseButton b, ShiftState, int x, int y) {
    seen.push_back("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) +
                   "," + std::to_string(y));
  };
  panel->OnMouseMove = [&](ShiftState, int, int) {
    seen.push_back("move " + std::to_string(app.CursorPos().x));
  };
  panel->UserMouseDown(MouseButton::kLeft, kNoShift, 3, 4);
  // The application's cursor position is set on its own: the move handler reads 120 from it and
  // not the 5 passed with the mouse event.
  app.UserMoveCursor({120, 80});
  panel->UserMouseMove(kNoShift, 5, 6);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 0 3,4", "move 120"}));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A closed window is gone: activating it again (as a window system may do
// while the process winds down) runs no activation handler.
TEST(ApplicationWindowTest, AClosedFormIsNotActivatedAgain) {
  Application app;
  Form form(&app);
  int activations = 0, deactivations = 0;
  form.OnActivate = [&] { ++activations; };
  form.OnDeactivate = [&] { ++deactivations; };
  app.UserActivateWindow();
  // The one activation counted below came before this close. Neither the close nor the window
  // events after it run OnActivate or OnDeactivate.
  ASSERT_TRUE(form.Close());
  app.UserDeactivateWindow();
  app.UserActivateWindow();
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(deactivations, 0);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The platform's single-line edit selects its whole text when the focus
// arrives from the keyboard or from code, so typing replaces it; a mouse
// press leaves the caret where the click put it. A memo never does.
TEST(EditAutoSelectTest, FocusFromCodeSelectsAllAMouseFocusDoesNot) {
  Application app;
  Form form(&app);
  app.UserActivateWindow();
  auto* first = form.Create<Edit>("first");
  auto* second = form.Create<Edit>("second");
  auto* memo = form.Create<Memo>("memo");
  second->SetText(u"10");
  memo->SetText(u"note");

  ASSERT_TRUE(second->SetFocus());
  EXPECT_EQ(second->SelStart(), 0);
  EXPECT_EQ(second->SelLength(), 2);
  // The two characters are selected, so the key replaces them and gives "8" and not "108".
  second->UserKey(u'8');
  EXPECT_EQ(second->Text(), u"8");

  // The focus has to leave the edit first, as a request for a control that already has it does
  // nothing.
  ASSERT_TRUE(first->SetFocus());
  second->SetText(u"10");
  // Setting the text puts the caret at the end, so this follows it; the 1 that is still there
  // after the mouse focus shows that the caret was left alone.
  second->SetSelStart(1);
  ASSERT_TRUE(second->UserFocus());  // a mouse press
  EXPECT_EQ(second->SelLength(), 0);
  EXPECT_EQ(second->SelStart(), 1);

  ASSERT_TRUE(memo->SetFocus());
  EXPECT_EQ(memo->SelLength(), 0);

  // With the flag off, focus from code selects nothing either. The memo above already had the
  // focus taken from this edit, so a real arrival is tested.
  second->SetAutoSelect(false);
  ASSERT_TRUE(second->SetFocus());
  EXPECT_EQ(second->SelLength(), 0);
}

// A focus move that an Exit handler makes while a mouse press is under way
// is the program's own, and selects as one.
TEST(EditAutoSelectTest, AMoveMadeByAnExitHandlerSelectsAll) {
  Application app;
  Form form(&app);
  app.UserActivateWindow();
  auto* a = form.Create<Edit>("a");
  auto* b = form.Create<Edit>("b");
  auto* c = form.Create<Edit>("c");
  c->SetText(u"xyz");
  ASSERT_TRUE(a->SetFocus());
  // The nested move counts by its own origin: it runs inside a mouse press on b, but a handler
  // asked for it, so all three characters of c are selected.
  a->OnExit = [&] { c->SetFocus(); };
  b->UserFocus();
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(c->SelLength(), 3);
}

}  // namespace
}  // namespace kv
