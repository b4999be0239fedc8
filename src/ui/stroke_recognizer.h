#pragma once
// The four strokes the form reacts to, recognised from the points of one
// touch stroke or mouse drag (screen coordinates in design units, y down):
//   kRight, kLeft    a flat stroke to the right or to the left
//   kCheck           a check mark: a short stroke down and to the right, then
//                    a longer one up and to the right
//   kChevronDown     a "V": down and to the right, then up and to the right,
//                    both legs of about one length
// Anything else, and a stroke shorter than kMinStrokeLength, is kOther (a
// click is no gesture).
#include <vector>

#include "controls/control.h"

namespace kv {

inline constexpr int kMinStrokeLength = 40;

Gesture RecognizeStroke(const std::vector<Point>& points);

}  // namespace kv
