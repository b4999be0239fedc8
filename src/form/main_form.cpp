/*
 * Turns the rows of main_form_controls.def into a control table, builds the form from it and
 * points the typed members at the built controls. The rows are expanded twice here under different
 * macros, once as table data and once as member assignments, so both follow the same list.
 */
#include "form/main_form.h"

#include <string>

namespace kv {

const ControlTable& MainFormControlTable() {
  // The lambda runs at the first call only; every form built from the default table shares this
  // one.
  static const ControlTable table = [] {
    ControlTable t;
#if KV_MAIN_FORM_HAS_TABLE
#define KV_CONTROL(Kind, Name, Parent, Left, Top, Width, Height, Caption, Flags, Tag, Hint) \
  t.controls.push_back({ControlKind::k##Kind, #Name, {}, #Parent, Left, Top, Width, Height,  \
                        Caption, static_cast<uint32_t>(Flags), Tag, Hint});
#define KV_CONTROL_NAMED(Kind, Ident, NameText, Parent, Left, Top, Width, Height, Caption,  \
                         Flags, Tag, Hint)                                                  \
  t.controls.push_back({ControlKind::k##Kind, SpecName(NameText), #Ident, #Parent, Left,    \
                        Top, Width, Height, Caption, static_cast<uint32_t>(Flags), Tag, Hint});
#define KV_ITEMS(Name, ...) t.items.push_back({#Name, {__VA_ARGS__}});
#define KV_UPDOWN(Name, Associate, Min, Max, Position) \
  t.upDowns.push_back({#Name, #Associate, Min, Max, Position});
#define KV_GRID(Name, ColCount, RowCount) t.grids.push_back({#Name, ColCount, RowCount});
#define KV_STATUS_PANELS(Name, ...) t.statusPanels.push_back({#Name, {__VA_ARGS__}});
#include "form/main_form_controls.def"
#endif
    return t;
  }();
  return table;
}

TMainForm::TMainForm(Application* app) : TMainForm(MainFormControlTable(), app) {}

TMainForm::TMainForm(const ControlTable& table, Application* app) : Form(app, "MainForm") {
  SetCaption(u"Kuravel V4.1 書誌登録");
  SetClientSize(915, 650);
  SetFont(u"ＭＳ Ｐゴシック", 11);
  // Build comes first because binding looks up controls that must already exist, and because this
  // assignment would wipe out errors that BindMember had added to report_.
  report_ = Build(table);
  BindMembers();
}

TMainForm::~TMainForm() = default;

template <class T>
T* TMainForm::BindMember(std::string_view name) {
  Control* c = FindControl(name);
  if (c == nullptr) return nullptr;
  // The kind test is what makes the static_cast below valid. A mismatch is reported and leaves the
  // member null, whereas a control that is not found gives null without an error.
  if (c->Kind() != T::kKind) {
    report_.errors.push_back(std::string(name) + ": built with another kind than its member");
    return nullptr;
  }
  return static_cast<T*>(c);
}

void TMainForm::BindMembers() {
#if KV_MAIN_FORM_HAS_TABLE
#define KV_CONTROL(Kind, Name, ...) Name = BindMember<kv::Kind>(#Name);
#define KV_CONTROL_NAMED(Kind, Ident, NameText, ...) \
  Ident = BindMember<kv::Kind>(SpecName(NameText));
#include "form/main_form_controls.def"
#endif
}

}  // namespace kv
