/*
 * Keeps the ratio of client size to design size for each axis and converts rectangles, font
 * heights and mouse points with the two ratios. The size setters recompute both, and the mapping
 * methods only read them, so whoever calls a setter has to map its geometry again when it returns
 * true. PlaceInWorkArea uses none of this state: it picks the starting size and corner before any
 * scaling.
 */
#include "ui/auto_scaler.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

AutoScaler::AutoScaler(QSize design) : design_(design), client_(design) { Recompute(); }

bool AutoScaler::SetDesignSize(QSize design) {
  if (design.width() <= 0 || design.height() <= 0 || design == design_) return false;
  double sx = sx_, sy = sy_;
  design_ = design;
  Recompute();
  return sx != sx_ || sy != sy_;
}

bool AutoScaler::SetClientSize(QSize client) {
  if (client.width() <= 0 || client.height() <= 0) client = design_;
  if (client == client_) return false;
  double sx = sx_, sy = sy_;
  client_ = client;
  Recompute();
  return sx != sx_ || sy != sy_;
}

void AutoScaler::Recompute() {
  sx_ = design_.width() > 0 ? static_cast<double>(client_.width()) / design_.width() : 1.0;
  sy_ = design_.height() > 0 ? static_cast<double>(client_.height()) / design_.height() : 1.0;
}

int AutoScaler::MapX(int x) const { return Round(x * sx_); }

int AutoScaler::MapY(int y) const { return Round(y * sy_); }

// At a scale of 1.5, left 1 and width 1 give the edges 2 and 3; a neighbour whose left is 2 starts
// at 3 as well.
QRect AutoScaler::Map(const Rect& r) const {
  int left = MapX(r.left), top = MapY(r.top);
  int right = MapX(r.left + r.width), bottom = MapY(r.top + r.height);
  return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

int AutoScaler::FontPixels(int designPixels) const {
  return std::max(1, Round(designPixels * FontScale()));
}

Point AutoScaler::ToDesign(QPoint p) const {
  return Point{sx_ > 0 ? Round(p.x() / sx_) : p.x(), sy_ > 0 ? Round(p.y() / sy_) : p.y()};
}

StartPlacement PlaceInWorkArea(QSize design, QSize decoration, QRect workArea) {
  QSize client = design;
  int roomW = workArea.width() - decoration.width();
  int roomH = workArea.height() - decoration.height();
  if (roomW > 0 && roomH > 0 && (design.width() > roomW || design.height() > roomH)) {
    // The tighter axis decides: a 1000x500 design in a room of 500x400 takes min(0.5, 0.8) and
    // becomes 500x250.
    double s = std::min(static_cast<double>(roomW) / design.width(),
                        static_cast<double>(roomH) / design.height());
    client = QSize(std::max(1, static_cast<int>(design.width() * s)),
                   std::max(1, static_cast<int>(design.height() * s)));
  }
  QSize outer = client + decoration;
  int x = workArea.x() + std::max(0, (workArea.width() - outer.width()) / 2);
  int y = workArea.y() + std::max(0, (workArea.height() - outer.height()) / 2);
  return StartPlacement{QPoint(x, y), client};
}

}  // namespace kv
