#pragma once
// A group box drawn flat: one thin line with the caption set into its top edge. The controls'
// positions count from the group's top, just below the caption, so a layout places them without
// knowing the caption's height.
#include <QGroupBox>

namespace pennaro {

class TFlatGroupBox final : public QGroupBox {
  Q_OBJECT
 public:
  explicit TFlatGroupBox(const QString& caption, QWidget* parent = nullptr) : QGroupBox(caption, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pennaro
