#pragma once
// TMainForm, the program's one window; the program owns its one instance.
// The form is data: main_form_controls.def lists every control (kind,
// parent, rectangle, caption, flags, Tag, hint, items, up-down associates,
// grid sizes, status panels). The same table gives the typed members, so
// that code reads form.Eznum (a kv::Edit*).
#include <string_view>

#include "controls/controls.h"

#if __has_include("form/main_form_controls.def")
#define KV_MAIN_FORM_HAS_TABLE 1
#else
#define KV_MAIN_FORM_HAS_TABLE 0
#endif

namespace kv {

// The rows of main_form_controls.def (empty while the file is absent).
const ControlTable& MainFormControlTable();

class TMainForm : public Form {
 public:
  // The designed form.
  explicit TMainForm(Application* app = nullptr);
  // The same form class built from another table (tests); the typed
  // members of controls that TABLE lacks stay null.
  explicit TMainForm(const ControlTable& table, Application* app = nullptr);
  ~TMainForm() override;

  // Rows that could not be built, and typed members whose control has
  // another kind; empty for a sound table.
  const BuildReport& Report() const { return report_; }

#if KV_MAIN_FORM_HAS_TABLE
#define KV_CONTROL(Kind, Name, ...) kv::Kind* Name = nullptr;
#define KV_CONTROL_NAMED(Kind, Ident, ...) kv::Kind* Ident = nullptr;
#include "form/main_form_controls.def"
#endif

 private:
  void BindMembers();
  template <class T>
  T* BindMember(std::string_view name);

  BuildReport report_;
};

}  // namespace kv
