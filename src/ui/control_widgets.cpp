/*
 * Adapts Qt's stock widgets so that the form's model, not the widget, decides captions, tab
 * heights, drop-downs and panel widths. Sizes arrive already scaled to pixels, and the widgets
 * store or apply them without knowing the scale. A user's click on a combo goes through showPopup
 * and its question, while the model's own requests take the direct ShowListNow and HideListNow.
 * Child widgets are parented to their owner, which deletes them with itself.
 */
#include "ui/control_widgets.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>

namespace kv {

// ---- PanelWidget ----

PanelWidget::PanelWidget(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  // Panels float over one another (the reference and terminal panels):
  // each paints its own background.
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
}

void PanelWidget::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void PanelWidget::paintEvent(QPaintEvent* event) {
  // The frame and background come first, or they would cover the caption.
  QFrame::paintEvent(event);
  if (caption_.isEmpty()) return;
  QPainter painter(this);
  painter.setFont(font());
  // The pen follows the enabled state, so a disabled panel greys its caption as well.
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
  painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

// ---- ScaledTabBar / PageControlWidget ----

ScaledTabBar::ScaledTabBar(QWidget* parent) : QTabBar(parent) {
  setDrawBase(true);
  setExpanding(false);
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideNone);
}

void ScaledTabBar::SetTabHeight(int pixels) {
  if (pixels == tabHeight_) return;
  tabHeight_ = pixels;
  updateGeometry();
  // The tab widget lays its pages out again from the new hint.
  QEvent e(QEvent::LayoutRequest);
  // Sending instead of posting makes the tab widget handle the request before this method returns.
  if (parentWidget() != nullptr) QCoreApplication::sendEvent(parentWidget(), &e);
}

QSize ScaledTabBar::tabSizeHint(int index) const {
  QSize s = QTabBar::tabSizeHint(index);
  // Height 0 means that none has been set yet, and the style's own hint stands.
  if (tabHeight_ > 0) s.setHeight(tabHeight_);
  return s;
}

QSize ScaledTabBar::minimumTabSizeHint(int index) const {
  QSize s = QTabBar::minimumTabSizeHint(index);
  if (tabHeight_ > 0) s.setHeight(tabHeight_);
  return s;
}

PageControlWidget::PageControlWidget(QWidget* parent)
    : QTabWidget(parent), bar_(new ScaledTabBar(this)) {
  // Qt wants its tab bar replaced before any page is added, hence in the constructor.
  setTabBar(bar_);
  setDocumentMode(false);
}

void PageControlWidget::SetTabHeight(int pixels) {
  bar_->SetTabHeight(pixels);
  // QTabWidget takes the bar's height on its next layout; a resize event
  // makes it lay out now.
  QResizeEvent e(size(), size());
  QCoreApplication::sendEvent(this, &e);
}

// ---- ComboWidget ----

ComboWidget::ComboWidget(QWidget* parent) : QComboBox(parent) {
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  setFocusPolicy(Qt::StrongFocus);
}

void ComboWidget::showPopup() {
  // A false answer leaves the list closed; with no function set, the list opens as in plain Qt.
  if (beforeDropDown && !beforeDropDown()) return;
  // The model's drop-down may have shown the list already.
  if (!ListShown()) QComboBox::showPopup();
}

void ComboWidget::ShowListNow() {
  // This calls the base class, because the override would put the question to the model again.
  if (!ListShown()) QComboBox::showPopup();
}

void ComboWidget::HideListNow() {
  if (ListShown()) QComboBox::hidePopup();
}

bool ComboWidget::ListShown() const {
  QWidget* list = ListWindow();
  return list != nullptr && list->isVisible();
}

QWidget* ComboWidget::ListWindow() const {
  QAbstractItemView* v = view();
  // The view sits inside a popup container of Qt's, so its window is that container and not the
  // form.
  return v != nullptr ? v->window() : nullptr;
}

// ---- UpDownWidget ----

UpDownWidget::UpDownWidget(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  setFocusPolicy(Qt::NoFocus);
  for (QToolButton* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setAutoRaise(false);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
}

void UpDownWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  int h = height() / 2;
  up_->setGeometry(0, 0, width(), h);
  // The lower arrow takes the odd pixel: a height of 21 gives 10 and 11, leaving no gap.
  down_->setGeometry(0, h, width(), height() - h);
}

// ---- StatusBarWidget ----

StatusBarWidget::StatusBarWidget(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  setFocusPolicy(Qt::NoFocus);
  setContentsMargins(0, 0, 0, 0);
}

void StatusBarWidget::SetPanelCount(int count) {
  while (PanelCount() > count) {
    QLabel* last = panels_.back();
    panels_.pop_back();
    // removeWidget only takes the label out of the bar's layout; the label still has to be
    // deleted.
    removeWidget(last);
    delete last;
  }
  while (PanelCount() < count) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
    addWidget(label);
    panels_.push_back(label);
  }
}

QLabel* StatusBarWidget::Panel(int index) const {
  return index >= 0 && index < PanelCount() ? panels_[index] : nullptr;
}

void StatusBarWidget::SetPanelWidth(int index, int pixels) {
  // An index without a panel is ignored, and a negative width counts as 0.
  if (QLabel* p = Panel(index)) p->setFixedWidth(std::max(pixels, 0));
}

}  // namespace kv
