#pragma once
// A form as data: the rows a form is built from. The main form's rows come
// from main_form_controls.def (through MainFormControlTable); tests and
// other producers fill a ControlTable directly.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control_kinds.h"

namespace kv {

struct ControlSpec {
  ControlKind kind;
  std::string_view name;    // the control's name
  std::string_view ident;   // its member name; empty when it is the name
  std::string_view parent;  // a control's name or ident, or the form's name
  int left = 0, top = 0, width = 0, height = 0;
  std::u16string_view caption;  // caption, or the initial text of an edit
  uint32_t flags = kNoFlags;    // ControlFlag values
  int tag = 0;
  std::u16string_view hint;     // "short|long" allowed
};

// Design items of a list or combo box.
struct ItemsSpec {
  std::string_view name;
  std::vector<std::u16string_view> items;
};

struct UpDownSpec {
  std::string_view name;
  std::string_view associate;  // an edit's name
  int min = 0, max = 100, position = 0;
};

struct GridSpec {
  std::string_view name;
  int colCount = 5, rowCount = 5;
};

struct StatusPanelsSpec {
  std::string_view name;
  std::vector<int> widths;
};

// Rows in creation order: a parent before its children, tab sheets in page
// order, menu items in menu order. The extra rows may come in any order.
struct ControlTable {
  std::vector<ControlSpec> controls;
  std::vector<ItemsSpec> items;
  std::vector<UpDownSpec> upDowns;
  std::vector<GridSpec> grids;
  std::vector<StatusPanelsSpec> statusPanels;
};

// What went wrong while building; a bad row is skipped and reported, the
// rest of the form is still built.
struct BuildReport {
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

// The name strings of the control table: plain or u8 literals.
inline std::string_view SpecName(const char* name) { return name; }
inline std::string_view SpecName(const char8_t* name) {
  return reinterpret_cast<const char*>(name);
}

}  // namespace kv
