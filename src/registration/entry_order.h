#pragma once
// Where Enter and the arrow keys take the focus from each entry field. The
// fields are filled from the keyboard, often with a barcode reader, so
// Enter follows the order of a book's data and Up and Down go to the
// neighbouring fields of the page's layout (not symmetric: a field's Down
// neighbour does not always lead back by Up). Left and Right stay with the
// field's caret. A move to a field on a page that is not showing brings
// that page to the front first.
#include <span>
#include <string_view>

namespace kv {

class TMainForm;

// One field's moves; an empty name is no move.
struct FieldOrder {
  std::string_view field;
  std::string_view enter;
  std::string_view up;
  std::string_view down;
};

// The base record's two pages ("基本書誌", "詳細基本書誌").
std::span<const FieldOrder> BaseFieldOrder();
// The holdings fields with a move of their own; the combos move only after
// their typed-code selection (holdings_fields.h).
std::span<const FieldOrder> HoldingsFieldOrder();
// The row of FIELD in either table, null when it has none.
const FieldOrder* FindFieldOrder(std::string_view field);

// Focuses the control NAME, bringing each tab sheet it lies on to the
// front. False when it cannot take the focus or an Exit kept it elsewhere.
bool MoveEntryFocus(TMainForm& form, std::string_view name);

// The arrow keys of a field: Up and Down go to the row's neighbours; every
// other key is left alone.
void MoveByArrowKey(TMainForm& form, const FieldOrder& order, int vk);

}  // namespace kv
