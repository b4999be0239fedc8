/*
 * Owns the controls of one form and builds them from a ControlTable. Build sends every control row
 * through CreateControl, so table rows meet the same name and parent checks as controls made
 * directly. It then applies items, combo texts, up-downs, grids and status panels, looking
 * controls up by name. CreateControl leaves its reason for a refusal in lastCreateError_, which
 * Build copies into the report before going on to the next row. Focus, menus and drop-downs belong
 * to the Application, to which the form stays attached for its whole life.
 */
#include "controls/form.h"

#include <algorithm>

#include "controls/buttons.h"
#include "controls/containers.h"
#include "controls/edits.h"
#include "controls/lists.h"
#include "controls/menus.h"
#include "controls/up_down.h"

namespace kv {

// A null app gives the form an Application of its own. The initializer of app_ reads ownedApp_, so
// ownedApp_ must be initialized first. An Application passed in must outlive the form, since the
// destructor still calls it.
Form::Form(Application* app, std::string name)
    : Control(ControlInit(*this, ControlKind::kForm, std::move(name), nullptr)),
      ownedApp_(app != nullptr ? nullptr : std::make_unique<Application>()),
      app_(app != nullptr ? app : ownedApp_.get()) {
  app_->AttachForm(this);
}

// The body runs before the members are destroyed, so the controls and an owned Application still
// exist during the detach.
Form::~Form() { app_->DetachForm(this); }

namespace {

bool IsContainer(ControlKind kind) {
  return kind == ControlKind::kForm || kind == ControlKind::kPanel ||
         kind == ControlKind::kGroupBox || kind == ControlKind::kTabSheet;
}

bool IsMenu(ControlKind kind) {
  return kind == ControlKind::kMainMenu || kind == ControlKind::kMenuItem;
}

template <class T>
std::unique_ptr<Control> Make(const ControlInit& init) {
  return std::make_unique<T>(init);
}

}  // namespace

// Writes the reason to why only when it refuses; on success the string is left as it was.
bool Form::ParentAccepts(ControlKind kind, const Control& parent, std::string* why) const {
  ControlKind pk = parent.Kind();
  switch (kind) {
    case ControlKind::kForm:
      *why = "a form is not a control of another form";
      return false;
    case ControlKind::kTabSheet:
      if (pk == ControlKind::kPageControl) return true;
      *why = "a tab sheet needs a page control as its parent";
      return false;
    case ControlKind::kMenuItem:
      if (IsMenu(pk)) return true;
      *why = "a menu item needs a main menu or menu item as its parent";
      return false;
    case ControlKind::kMainMenu:
      if (pk == ControlKind::kForm) return true;
      *why = "a main menu belongs to the form";
      return false;
    default:
      // A page control is not a container here: ordinary controls must go on one of its tab
      // sheets.
      if (IsContainer(pk)) return true;
      *why = "parent '" + parent.Name() + "' cannot hold controls of this kind";
      return false;
  }
}

// A null parent means the form itself. The form keeps ownership and the returned pointer is
// borrowed; on null, lastCreateError_ holds the reason until the next call clears it.
Control* Form::CreateControl(ControlKind kind, std::string name, Control* parent) {
  lastCreateError_.clear();
  Control* p = parent != nullptr ? parent : this;
  if (&p->OwnerForm() != this) {
    lastCreateError_ = "the parent belongs to another form";
    return nullptr;
  }
  // Unnamed controls may repeat. They are left out of byName_, so FindControl cannot reach them.
  if (!name.empty() && byName_.count(name) != 0) {
    lastCreateError_ = "the name '" + name + "' is taken";
    return nullptr;
  }
  if (!ParentAccepts(kind, *p, &lastCreateError_)) return nullptr;

  // The name is not moved here because byName_ still needs it below.
  ControlInit init(*this, kind, name, p);
  std::unique_ptr<Control> c;
  switch (kind) {
    case ControlKind::kLabel: c = Make<Label>(init); break;
    case ControlKind::kButton: c = Make<Button>(init); break;
    case ControlKind::kBitBtn: c = Make<BitBtn>(init); break;
    case ControlKind::kEdit: c = Make<Edit>(init); break;
    case ControlKind::kMemo: c = Make<Memo>(init); break;
    case ControlKind::kListBox: c = Make<ListBox>(init); break;
    case ControlKind::kComboBox: c = Make<ComboBox>(init); break;
    case ControlKind::kCheckBox: c = Make<CheckBox>(init); break;
    case ControlKind::kRadioButton: c = Make<RadioButton>(init); break;
    case ControlKind::kPanel: c = Make<Panel>(init); break;
    case ControlKind::kGroupBox: c = Make<GroupBox>(init); break;
    case ControlKind::kBevel: c = Make<Bevel>(init); break;
    case ControlKind::kPageControl: c = Make<PageControl>(init); break;
    case ControlKind::kTabSheet: c = Make<TabSheet>(init); break;
    case ControlKind::kStringGrid: c = Make<StringGrid>(init); break;
    case ControlKind::kUpDown: c = Make<UpDown>(init); break;
    case ControlKind::kStatusBar: c = Make<StatusBar>(init); break;
    case ControlKind::kImage: c = Make<Image>(init); break;
    case ControlKind::kMainMenu: c = Make<MainMenu>(init); break;
    case ControlKind::kMenuItem: c = Make<MenuItem>(init); break;
    case ControlKind::kForm: return nullptr;
  }
  if (c == nullptr) {
    lastCreateError_ = "unknown control kind";
    return nullptr;
  }
  Control* raw = c.get();
  owned_.push_back(std::move(c));
  // Since a parent must exist before its child is created, this order always has parents first.
  order_.push_back(raw);
  p->children_.push_back(raw);
  if (!name.empty()) byName_.emplace(std::move(name), raw);
  if (kind == ControlKind::kTabSheet) {
    // The cast holds because ParentAccepts lets a tab sheet through only under a page control. The
    // sheet is already owned and linked to its parent when the page control hears of it.
    static_cast<PageControl*>(p)->PageAdded(static_cast<TabSheet*>(raw));
  }
  return raw;
}

Control* Form::FindControl(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

// The focus is kept per Application, so a focused control on another form gives null here.
Control* Form::ActiveControl() const {
  Control* f = app_->Focused();
  return f != nullptr && &f->OwnerForm() == this ? f : nullptr;
}

void Form::SetFont(std::u16string name, int heightPx) {
  if (fontName_ == name && fontHeight_ == heightPx) return;
  fontName_ = std::move(name);
  fontHeight_ = heightPx;
  Changed(ControlProperty::kFont);
}

// Asks OnCloseQuery first, and a veto leaves the form untouched. OnClose runs while closed_ is
// still false; the flag is set before the popups close and the focus is rechecked, so those steps
// see a closed form. Closing again returns true and fires nothing.
bool Form::Close() {
  if (closed_) return true;
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  if (!canClose) return false;
  if (OnClose) OnClose();
  closed_ = true;
  app_->CloseDroppedCombo(false);
  app_->UserCloseMenu();
  Changed(ControlProperty::kClosed);
  app_->RecheckFocus();
  return true;
}

Rect Form::WindowFrame() const {
  // Until a frame has been set or reported, the client size at the origin stands in for it.
  return windowFrameKnown_ ? windowFrame_ : Rect{0, 0, ClientWidth(), ClientHeight()};
}

void Form::SetWindowFrame(const Rect& frame) {
  windowFrame_ = frame;
  windowFrameKnown_ = true;
  Changed(ControlProperty::kWindowFrame);
}

// Stores the frame like SetWindowFrame but notifies no one, so a window reporting its own move
// gets no echo of it.
void Form::UserWindowFrame(const Rect& frame) {
  windowFrame_ = frame;
  windowFrameKnown_ = true;
}

bool Form::UserClose() {
  // An open modal box blocks the user's close, while Close called from code does not check for
  // one.
  if (app_->ModalOpen() || closed_) return false;
  return Close();
}

void Form::AddObserver(ControlObserver* observer) {
  if (observer == nullptr) return;
  // Adding an observer twice still gives it one call per change. Observers are not owned and must
  // be removed before they are destroyed.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void Form::RemoveObserver(ControlObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Form::NotifyChanged(Control& control, ControlProperty property) {
  if (observers_.empty()) return;
  // Iterating over a copy lets OnChanged add or remove observers without upsetting the loop. One
  // added now hears the next change first; one removed now may still get this call, so it must
  // stay alive until the round ends.
  std::vector<ControlObserver*> copy = observers_;
  for (ControlObserver* o : copy) o->OnChanged(control, property);
}

// ---- Building from a table ----

namespace {

// A flag that does not fit the kind is reported, but the control stays and its other flags still
// apply.
void ApplyFlags(Control& c, uint32_t flags, BuildReport& report) {
  auto misplaced = [&](const char* flag) {
    report.errors.push_back(c.Name() + ": flag " + flag + " does not apply to this kind");
  };
  if (flags & kHidden) c.SetVisible(false);
  if (flags & kDisabled) c.SetEnabled(false);
  if (flags & kBold) c.SetBold(true);
  // Build assigns the items later, so the list is already marked sorted when they arrive.
  if (flags & kSorted) {
    if (auto* list = dynamic_cast<ListBox*>(&c)) {
      list->SetSorted(true);
    } else if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
      combo->Items().SetSorted(true);
    } else {
      misplaced("kSorted");
    }
  }
  if (flags & kReadOnly) {
    if (auto* text = dynamic_cast<TextControl*>(&c)) {
      text->SetReadOnly(true);
    } else {
      misplaced("kReadOnly");
    }
  }
  if (flags & kDropDownList) {
    if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
      combo->SetDropDownList(true);
    } else {
      misplaced("kDropDownList");
    }
  }
  auto* item = dynamic_cast<MenuItem*>(&c);
  if (flags & kSeparator) {
    if (item != nullptr) {
      // Runs after Build has set the row's caption, so the separator mark replaces whatever
      // caption the row gave.
      item->SetCaption(u"-");
    } else {
      misplaced("kSeparator");
    }
  }
  if (flags & kRadioItem) {
    if (item != nullptr) {
      item->SetRadioItem(true);
    } else {
      misplaced("kRadioItem");
    }
  }
  if (flags & kMenuBarItem) {
    if (item != nullptr) {
      item->SetInMenuBar(true);
    } else {
      misplaced("kMenuBarItem");
    }
  }
  // Comes after kRadioItem, so a menu item carrying both flags is already a radio item when it
  // gets checked.
  if (flags & kChecked) {
    if (auto* box = dynamic_cast<CheckBox*>(&c)) {
      box->SetChecked(true);
    } else if (auto* radio = dynamic_cast<RadioButton*>(&c)) {
      radio->SetChecked(true);
    } else if (item != nullptr) {
      item->SetChecked(true);
    } else {
      misplaced("kChecked");
    }
  }
}

}  // namespace

// Adds to whatever the form already holds: building the same table twice reports the names as
// taken. Rows may also refer to controls that existed before the call.
BuildReport Form::Build(const ControlTable& table) {
  BuildReport report;
  std::unordered_map<std::string, std::string> identToName;
  // An empty name or the form's own name gives the form. A control's name wins over another row's
  // ident, and idents are known only within this one call.
  auto lookup = [&](std::string_view name) -> Control* {
    if (name.empty() || name == Name()) return this;
    if (Control* c = FindControl(name)) return c;
    auto it = identToName.find(std::string(name));
    return it == identToName.end() ? nullptr : FindControl(it->second);
  };

  // A combo's design text is set once its items are there (a drop-down
  // list selects by text).
  std::vector<std::pair<ComboBox*, std::u16string_view>> comboTexts;
  for (const ControlSpec& row : table.controls) {
    std::string name(row.name);
    if (!row.ident.empty() && row.ident != row.name) {
      // If two rows share an ident, emplace keeps the first.
      identToName.emplace(std::string(row.ident), name);
    }
    Control* parent = lookup(row.parent);
    // Parents are sought among the controls made so far, so a child listed before its parent is
    // skipped. A skipped parent makes its children fail as well, each with its own error.
    if (parent == nullptr) {
      report.errors.push_back(name + ": unknown parent '" + std::string(row.parent) + "'");
      continue;
    }
    Control* c = CreateControl(row.kind, name, parent);
    if (c == nullptr) {
      report.errors.push_back(name + ": " + lastCreateError_);
      continue;
    }
    c->SetBounds({row.left, row.top, row.width, row.height});
    if (auto* combo = dynamic_cast<ComboBox*>(c)) {
      comboTexts.emplace_back(combo, row.caption);
    } else {
      c->SetText(std::u16string(row.caption));
    }
    c->SetTag(row.tag);
    c->SetHint(std::u16string(row.hint));
    ApplyFlags(*c, row.flags, report);
  }

  for (const ItemsSpec& row : table.items) {
    Control* c = lookup(row.name);
    std::vector<std::u16string> lines(row.items.begin(), row.items.end());
    // A dynamic_cast of null gives null, so an unknown name ends in the same error as a control of
    // the wrong kind. The later row types rely on this too.
    if (auto* list = dynamic_cast<ListBox*>(c)) {
      list->Items().Assign(lines);
    } else if (auto* combo = dynamic_cast<ComboBox*>(c)) {
      combo->Items().Assign(lines);
    } else {
      report.errors.push_back(std::string(row.name) + ": items for a control that has none");
    }
  }
  for (auto& [combo, text] : comboTexts) {
    // A design text that is one of the items starts with that item chosen.
    int index = -1;
    // The comparison is exact and the first match wins: items "A", "B", "B" with the text "B" give
    // index 1. The search runs after Assign, so the index fits the order the combo really holds.
    for (int i = 0; i < combo->Items().Count(); ++i) {
      if (combo->Items().Get(i) == text) {
        index = i;
        break;
      }
    }
    if (index >= 0) {
      combo->SetItemIndex(index);
    } else {
      combo->SetText(std::u16string(text));
    }
  }

  for (const UpDownSpec& row : table.upDowns) {
    auto* upDown = dynamic_cast<UpDown*>(lookup(row.name));
    if (upDown == nullptr) {
      report.errors.push_back(std::string(row.name) + ": not an up-down");
      continue;
    }
    // The order matters: SetPosition clamps to the range and writes the result into the associate,
    // so both must be in place first. With range 1 to 5 and position 9, the edit shows 5.
    upDown->SetRange(row.min, row.max);
    if (!row.associate.empty()) {
      auto* edit = dynamic_cast<Edit*>(lookup(row.associate));
      // A bad associate is reported without skipping the row, so the position below is still set.
      if (edit == nullptr) {
        report.errors.push_back(std::string(row.name) + ": associate '" +
                                std::string(row.associate) + "' is not an edit");
      } else {
        upDown->SetAssociate(edit);
      }
    }
    upDown->SetPosition(row.position);
  }

  for (const GridSpec& row : table.grids) {
    auto* grid = dynamic_cast<StringGrid*>(lookup(row.name));
    if (grid == nullptr) {
      report.errors.push_back(std::string(row.name) + ": not a string grid");
      continue;
    }
    grid->SetColCount(row.colCount);
    grid->SetRowCount(row.rowCount);
  }

  for (const StatusPanelsSpec& row : table.statusPanels) {
    auto* bar = dynamic_cast<StatusBar*>(lookup(row.name));
    if (bar == nullptr) {
      report.errors.push_back(std::string(row.name) + ": not a status bar");
      continue;
    }
    // The row's widths replace any panels the bar already has instead of adding to them.
    bar->ClearPanels();
    for (int width : row.widths) bar->AddPanel(width);
  }
  return report;
}

}  // namespace kv
