#pragma once
#include <QLabel>

namespace ui {

// A one-line label whose text, when it is wider than the label, loses its middle ("…") and is
// shown whole in the tooltip, so both ends of a long address stay in view.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Elide();
  QString full_;
};

}  // namespace ui
