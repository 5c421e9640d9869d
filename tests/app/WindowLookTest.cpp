// The window as it looks: every caption fully visible with the installed fonts, and PNG
// pictures of the window (offscreen) for anyone to look at. The pictures go to
// PENNARO_SCREENSHOT_DIR, else to this test's build directory.
#include "AppTestSupport.h"
#include "TestDatabase.h"

#include "app/HotLinkLabel.h"
#include "app/LookupComboBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <iostream>

namespace pennaro::test {
namespace {

// An unset variable and an empty one both lead to the build directory. The result of mkpath is not
// looked at here; a directory that cannot be made shows up in Save, when writing the picture
// fails.
QString ScreenshotPath(const char* name) {
  QString dir = qEnvironmentVariable("PENNARO_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QStringLiteral(PENNARO_APP_TEST_OUTPUT_DIR);
  QDir().mkpath(dir);
  return QDir(dir).filePath(QString::fromLatin1(name));
}

// The window is shown and pending events are processed before the grab, so that layout and
// polishing are done by then. The picture is measured in device pixels, so the expected 589 x 466
// also needs a scale factor of 1. The ASSERT leaves only this function; the calling test runs on.
void Save(QWidget& window, const char* name) {
  window.show();
  QApplication::processEvents();
  const QImage image = window.grab().toImage();
  EXPECT_EQ(image.size(), QSize(589, 466));
  const QString path = ScreenshotPath(name);
  ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
  std::cout << "window picture: " << path.toStdString() << "\n";
}

// Sibling controls of one group never cover each other.
void ExpectNoOverlaps(const QWidget& group) {
  const QList<QWidget*> children = group.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // Starting j at i + 1 compares each pair once and never a widget with itself.
  for (qsizetype i = 0; i < children.size(); ++i) {
    for (qsizetype j = i + 1; j < children.size(); ++j) {
      const QWidget* a = children[i];
      const QWidget* b = children[j];
      // Children without an object name are left out of the comparison. isHidden() is about being
      // hidden explicitly, so the check does not need the window to be on screen. Neighbours that
      // merely touch pass: x 0 with width 10 covers pixels 0 to 9 and does not intersect a widget
      // at x 10.
      if (a->isHidden() || b->isHidden() || a->objectName().isEmpty() || b->objectName().isEmpty()) continue;
      EXPECT_FALSE(a->geometry().intersects(b->geometry()))
          << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
    }
  }
}

// Measures with each widget's own font metrics, so the result depends on the font really in use.
// The checks are EXPECTs, so one run reports every caption that does not fit, and the traces name
// the widget.
void ExpectCaptionsFit(const MainWindow& form) {
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
    // A wrapping label may be narrower than its text, so only its height is checked, against what
    // the text needs at the current width. Other labels must hold the text on one line.
    if (label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    } else {
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
      EXPECT_GE(label->height(), label->fontMetrics().height());
    }
    // A label's geometry is in its parent's coordinates, hence the comparison with the parent's
    // own rect.
    const QWidget* parent = label->parentWidget();
    EXPECT_TRUE(parent->rect().contains(label->geometry())) << "outside its group";
  }
  for (const QGroupBox* group : form.findChildren<QGroupBox*>()) {
    SCOPED_TRACE(group->objectName().toStdString());
    // The title needs 16 pixels beyond its text: a title 100 pixels wide asks for a group of at
    // least 116. The next check compares the group's geometry with the form's rect, which makes
    // sense for groups placed directly on the form.
    EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()) + 16, group->width());
    EXPECT_TRUE(form.rect().contains(group->geometry()));
    ExpectNoOverlaps(*group);
    // Everything inside sits below the caption, but for the Web HTML box, which stands in the
    // top edge to the right of it.
    if (!group->title().isEmpty()) {
      for (const QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == form.webHtmlBox) {
          // With a title 50 pixels wide the box has to start beyond 6 + 50 + 4 = 60, so at x 61 or
          // further right. It is exempt from the height rule below.
          EXPECT_GT(child->x(), 6 + group->fontMetrics().horizontalAdvance(group->title()) + 4);
          continue;
        }
        EXPECT_GE(child->y(), group->fontMetrics().height()) << child->objectName().toStdString();
      }
    }
  }
  for (const QPushButton* button : form.findChildren<QPushButton*>()) {
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 12, button->width());
    EXPECT_LE(button->fontMetrics().height() + 4, button->height());
  }
  for (const QLineEdit* edit : form.findChildren<QLineEdit*>()) {
    SCOPED_TRACE(edit->objectName().toStdString());
    EXPECT_LE(edit->fontMetrics().height() + 4, edit->height());
  }
  for (const QComboBox* box : form.findChildren<QComboBox*>()) {
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_LE(box->fontMetrics().height() + 4, box->height());
  }
}

TEST(WindowLook, CaptionsFitAndPicture) {
  FormUnderTest f;
  // QFontInfo describes the font that was actually matched, not the one asked for. A substitute
  // font therefore fails here, which explains any failing pixel positions further down.
  const QFontInfo font(f->font());
  std::cout << "window font: " << font.family().toStdString() << ", " << font.pixelSize() << " px\n";
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans"));
  ExpectCaptionsFit(*f.form);
  // The font is narrow enough for the layout's own places: every instruction step at its top,
  // the longest connection caption clear of its box.
  EXPECT_EQ(f->instructionStep1->y(), 24);
  EXPECT_EQ(f->instructionStep2->y(), 56);
  EXPECT_EQ(f->instructionStep3->y(), 88);
  EXPECT_EQ(f->instructionStep4->y(), 120);
  // right() is the last pixel inside the label, so a label ending at pixel 76 needs the edit at x
  // 80 or more, leaving three free pixels between them.
  EXPECT_LE(f->databaseLabel->geometry().right() + 4, f->databaseEdit->x());
  // The longest connection text and the hot link in its hot state still fit.
  for (const char* state : {"Error connecting", "Connected", "Not connected"}) {
    f->connectionStateLabel->setText(QString::fromLatin1(state));
    // setText alone need not resize the label; adjustSize makes its right edge follow the text
    // before it is compared with the button. The last state, "Not connected", stays set and is the
    // one in the picture.
    f->connectionStateLabel->adjustSize();
    EXPECT_LT(f->connectionStateLabel->geometry().right(), f->connectButton->x()) << state;
  }
  // The events are sent by hand, as no real pointer moves here, and sendEvent returns after they
  // are handled, so the width can be checked at once. The leave event goes out before Save, so the
  // picture is not taken while the link still counts as entered.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(f->hotLink, &enter);
  EXPECT_GE(f->hotLink->width(), f->hotLink->fontMetrics().horizontalAdvance(f->hotLink->text()));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f->hotLink, &leave);
  Save(*f.form, "pennaro-window.png");
}

using WindowLookConnected = DatabaseTest;

TEST_F(WindowLookConnected, PictureInUse) {
  // Declared before the form, so the form is destroyed first and the directory is removed only
  // after that.
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  for (const char* name : {"UK-Annual report (2008).rtf", "my FILE.txt", "Dossier UK-D-2009.rtf"})
    WriteFile(tmp.filePath(QString::fromUtf8(name)).toStdString());
  FormUnderTest f;
  f->serverEdit->setText(server().host + QLatin1Char(':') + QString::number(server().port));
  f->databaseEdit->setText(server().database);
  f->userEdit->setText(server().user);
  f->passwordEdit->setText(server().password);
  f->connectButton->click();
  // Stops before the boxes are used if connecting brought up a dialog, and prints its texts.
  ASSERT_TRUE(f.dialogs->Shown.empty()) << f.ShownTexts();
  f->sectionBox->setCurrentIndex(0);
  f->categoryBox->setCurrentIndex(1);
  f->authorBox->setCurrentIndex(0);
  // The answer must be in place before the click, because click() runs the connected slots before
  // it returns.
  f.dialogs->DirectoryAnswers = {tmp.path()};
  f->browseDirectoryButton->click();
  f->openButton->click();
  // One record for each file written above; the number has to change along with that list.
  ASSERT_EQ(f->articleFiles.RecordCount(), 3u);
  // Checked again because the form now holds real data.
  ExpectCaptionsFit(*f.form);
  Save(*f.form, "pennaro-window-in-use.png");
}

}  // namespace
}  // namespace pennaro::test
