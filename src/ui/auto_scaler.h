#pragma once
// The form's auto-scaling: every control's rectangle and the font follow
// the window's client size in proportion to the design client size, so a
// window of twice the design size shows everything twice as large. There
// is no minimum or maximum size.
#include <QPoint>
#include <QRect>
#include <QSize>

#include "controls/control.h"

namespace kv {

class AutoScaler {
 public:
  explicit AutoScaler(QSize design = QSize(915, 650));

  QSize DesignSize() const { return design_; }
  QSize ClientSize() const { return client_; }
  // Both return true when the scale changed. An empty size counts as the
  // design size (a window not laid out yet, or minimised).
  bool SetDesignSize(QSize design);
  bool SetClientSize(QSize client);

  double ScaleX() const { return sx_; }
  double ScaleY() const { return sy_; }
  // Fonts follow the smaller of the two scales, so text fits both ways.
  double FontScale() const { return sx_ < sy_ ? sx_ : sy_; }

  // A design rectangle (relative to its parent) in window pixels. Edges are
  // rounded, not sizes, so neighbours stay flush at every scale.
  QRect Map(const Rect& design) const;
  int MapX(int designX) const;
  int MapY(int designY) const;
  // A design font height in pixels, at least 1.
  int FontPixels(int designPixels) const;
  // A window point (pixels) in design units, for the model's mouse events.
  Point ToDesign(QPoint pixels) const;

 private:
  void Recompute();

  QSize design_;
  QSize client_;
  double sx_ = 1.0;
  double sy_ = 1.0;
};

// Where the window starts: the client area at the design size, centred in
// the screen's work area; a work area too small for it gets the largest
// client of the design's proportions that fits. DECORATION is what the
// window adds around its client area (frame, title, menu bar). The result
// is the frame's top-left corner and the client size.
struct StartPlacement {
  QPoint frameTopLeft;
  QSize client;
};
StartPlacement PlaceInWorkArea(QSize design, QSize decoration, QRect workArea);

}  // namespace kv
