/*
 * Switches the label's font and colour as the pointer enters and leaves, and emits clicked for a
 * left-button release. Opening the address is left to the receiver.
 */
#include "app/HotLinkLabel.h"

#include <QMouseEvent>
#include <QPalette>

namespace pennaro {

THotLinkLabel::THotLinkLabel(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  // Without this, QLabel would guess the format and could render markup in the text.
  setTextFormat(Qt::PlainText);
}

void THotLinkLabel::SetHot(bool hot) {
  if (hot == hot_) return;
  hot_ = hot;
  QFont f = font();
  f.setUnderline(hot);
  setFont(f);
  if (hot) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(p);
  } else {
    setPalette(QPalette());  // back to the window's colours
  }
}

void THotLinkLabel::enterEvent(QEnterEvent* event) {
  SetHot(true);
  QLabel::enterEvent(event);
}

void THotLinkLabel::leaveEvent(QEvent* event) {
  SetHot(false);
  QLabel::leaveEvent(event);
}

void THotLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Qt sends the release to the pressed widget even when the pointer has left it, so dragging off
  // the label cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace pennaro
