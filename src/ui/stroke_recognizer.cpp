/*
 * Sorts a stroke by shape alone, using positions and no timing. The bounding box rules out short
 * strokes, the end points then decide a flat one, and what is left must be two nearly straight
 * legs meeting at the lowest point. Each test returns at once, so their order matters.
 */
#include "ui/stroke_recognizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kv {
namespace {

double Distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The largest distance of the points FROM..TO from the straight line
// between their ends.
double Bulge(const std::vector<Point>& pts, size_t from, size_t to) {
  const Point a = pts[from], b = pts[to];
  const double length = Distance(a, b);
  double most = 0;
  for (size_t i = from; i <= to; ++i) {
    // Ends that coincide give no line, so the distance from that point is used and nothing is
    // divided by zero.
    const double d = length == 0 ? Distance(a, pts[i])
                                 : std::abs((b.x - a.x) * (a.y - pts[i].y) -
                                            (a.x - pts[i].x) * (b.y - a.y)) /
                                       length;
    most = std::max(most, d);
  }
  return most;
}

}  // namespace

Gesture RecognizeStroke(const std::vector<Point>& points) {
  if (points.size() < 2) return Gesture::kOther;
  int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  size_t lowest = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    minX = std::min(minX, points[i].x);
    maxX = std::max(maxX, points[i].x);
    minY = std::min(minY, points[i].y);
    maxY = std::max(maxY, points[i].y);
    if (points[i].y > points[lowest].y) lowest = i;
  }
  const int width = maxX - minX, height = maxY - minY;
  if (std::max(width, height) < kMinStrokeLength) return Gesture::kOther;
  const Point start = points.front(), end = points.back(), low = points[lowest];

  // Flat: little height, and ending far from where it began.
  const int dx = end.x - start.x;
  // In whole numbers: a stroke 100 wide may be 30 high at most and must end at least 80 away.
  if (height * 10 <= width * 3 && std::abs(dx) * 10 >= width * 8) {
    return dx > 0 ? Gesture::kRight : Gesture::kLeft;
  }

  // Two legs meeting at the lowest point, going right all the way.
  if (lowest == 0 || lowest + 1 == points.size()) return Gesture::kOther;
  if (!(start.x < low.x && low.x < end.x)) return Gesture::kOther;
  const double leg1 = Distance(start, low), leg2 = Distance(low, end);
  const int fall = low.y - start.y, rise = low.y - end.y;
  if (fall * 3 < height || rise * 3 < height || fall * 4 < kMinStrokeLength) {
    return Gesture::kOther;
  }
  if (Bulge(points, 0, lowest) > leg1 / 4 || Bulge(points, lowest, points.size() - 1) > leg2 / 4) {
    return Gesture::kOther;
  }
  // Legs of 20 and 30 make a check, 20 and 29 a chevron; a first leg of 1.5 times the second or
  // more is neither.
  if (leg2 >= leg1 * 1.5) return Gesture::kCheck;
  if (leg1 < leg2 * 1.5) return Gesture::kChevronDown;
  return Gesture::kOther;
}

}  // namespace kv
