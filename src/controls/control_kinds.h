#pragma once
// The kinds and design flags of the form's controls, shared by the control
// table (main_form_controls.def), the form model and the window.
#include <cstdint>

namespace kv {

enum class ControlKind : uint8_t {
  kForm, kLabel, kButton, kBitBtn, kEdit, kMemo, kListBox, kComboBox, kCheckBox,
  kRadioButton, kPanel, kGroupBox, kBevel, kPageControl, kTabSheet, kStringGrid,
  kUpDown, kStatusBar, kImage, kMainMenu, kMenuItem,
};

// Design flags of one control in the table.
enum ControlFlag : uint32_t {
  kNoFlags = 0,
  kHidden = 1u << 0,     // not visible at design
  kDisabled = 1u << 1,   // not enabled at design
  kSorted = 1u << 2,     // a list box kept sorted
  kChecked = 1u << 3,    // a check box, radio button or menu item checked
  kSeparator = 1u << 4,  // a menu separator ("-")
  kRadioItem = 1u << 5,  // a menu item of a radio group
  kReadOnly = 1u << 6,   // an edit or memo the user cannot type into
  kBold = 1u << 7,       // bold caption
  kDropDownList = 1u << 8,  // a combo box whose text is only its items
  kMenuBarItem = 1u << 9,   // a menu item that stands directly in the menu bar
};

}  // namespace kv
