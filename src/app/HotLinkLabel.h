#pragma once
// A label that is a link: hand cursor, blue and underlined while the pointer is over it,
// a click asks for its address to be opened.
#include <QLabel>
#include <QString>

namespace pennaro {

class THotLinkLabel final : public QLabel {
  Q_OBJECT
 public:
  explicit THotLinkLabel(QWidget* parent = nullptr);

  void SetUrl(const QString& url) { url_ = url; }
  const QString& Url() const { return url_; }
  bool Hot() const { return hot_; }

 signals:
  void clicked();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SetHot(bool hot);

  QString url_;
  bool hot_ = false;
};

}  // namespace pennaro
