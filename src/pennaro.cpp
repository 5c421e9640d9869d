// Program start: the application, the one window, the event loop until the window closes.
// Nothing is read from the command line, the environment or a settings file.
#include "app/QuitOnSignals.h"
#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  pennaro::TQuitOnSignals quitOnSignals;
  pennaro::MainWindow form;
  form.show();
  return app.exec();
}
