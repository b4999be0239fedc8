#pragma once
// The widgets some control kinds need beyond Qt's own: the panel with its
// caption, the page control whose tab row follows the form's scale, the
// combo box that asks the model before its list drops down, the up-down
// arrow pair and the status bar with its panels.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <vector>

namespace kv {

// A raised panel. Its caption is painted centred, under its children (the
// panels that only say something, "個別館データなし", have no others).
class PanelWidget final : public QFrame {
  Q_OBJECT

 public:
  explicit PanelWidget(QWidget* parent);
  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// A tab bar whose tab height is set from the design's tab row, not from the
// font, so that the pages below it stay where the design puts them.
class ScaledTabBar final : public QTabBar {
  Q_OBJECT

 public:
  explicit ScaledTabBar(QWidget* parent);
  void SetTabHeight(int pixels);
  int TabHeight() const { return tabHeight_; }

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;

 private:
  int tabHeight_ = 0;
};

class PageControlWidget final : public QTabWidget {
  Q_OBJECT

 public:
  explicit PageControlWidget(QWidget* parent);
  ScaledTabBar* Bar() const { return bar_; }
  void SetTabHeight(int pixels);

 private:
  ScaledTabBar* bar_;
};

// A combo box whose list drops down only when BEFORE_DROP_DOWN agrees (the
// model's drop-down, which takes the focus first and fires OnDropDown).
class ComboWidget final : public QComboBox {
  Q_OBJECT

 public:
  explicit ComboWidget(QWidget* parent);
  std::function<bool()> beforeDropDown;
  // Open or close the list without asking (the model did it).
  void ShowListNow();
  void HideListNow();
  bool ListShown() const;
  // The window the list drops down in.
  QWidget* ListWindow() const;

  void showPopup() override;
};

// The two arrows of an up-down, stacked; neither takes the focus.
class UpDownWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit UpDownWidget(QWidget* parent);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};

// The status bar: panels of given widths, each a plain-text label.
class StatusBarWidget final : public QStatusBar {
  Q_OBJECT

 public:
  explicit StatusBarWidget(QWidget* parent);
  // One label per width; existing labels are reused.
  void SetPanelCount(int count);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QLabel* Panel(int index) const;
  void SetPanelWidth(int index, int pixels);

 private:
  std::vector<QLabel*> panels_;
};

}  // namespace kv
