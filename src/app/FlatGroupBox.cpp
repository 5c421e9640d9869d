/*
 * Paints the group box without the style's help: the frame first, then the caption on a patch of
 * window colour that interrupts the top line.
 */
#include "app/FlatGroupBox.h"

#include <QPainter>

namespace pennaro {

void TFlatGroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  const bool captioned = !title().isEmpty();
  const int frameTop = captioned ? metrics.height() / 2 : 0;
  painter.setPen(QColor(0xa0, 0xa0, 0xa0));  // button shadow
  // The one-pixel pen draws one pixel beyond the given width and height, hence the -1.
  painter.drawRect(0, frameTop, width() - 1, height() - 1 - frameTop);
  if (!captioned) return;
  const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
  painter.fillRect(caption, palette().window());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}

}  // namespace pennaro
