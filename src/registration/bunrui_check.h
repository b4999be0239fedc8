#pragma once
// The part both classification fields share when they are left: an
// analysis that refuses the text shows its warning, a K without a number
// becomes "K***", and the field takes the focus back.
#include <string_view>

namespace kv {

class Control;
class Edit;

// The warning texts of one field.
struct BunruiWarnings {
  std::u16string_view needsNumber;  // "k"
  std::u16string_view point;        // "f1"
  std::u16string_view chars;        // "f2"
};

// Shows TEXT on WARNING (a label or a panel) and makes it visible.
void ShowBunruiWarning(Control& warning, std::u16string_view text);

// For an error RESULT of the analysis: the warning, the "K***" of a lone
// K, the focus back to FIELD; true. Any other result: nothing, false.
bool RefuseBunrui(Edit& field, Control& warning, std::u16string_view result,
                  const BunruiWarnings& warnings);

}  // namespace kv
