// Calls QTTSInit through the outside-function table with the run directory given as the first
// argument, so that a missing library or function brings up the fatal error box. A timer reads
// the box (title, icon, text) to standard output and presses its button, as a user would.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "outside/outside_functions.h"
#include "qt_adapters/message_box_reporter.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: fatal_box_probe <run directory>\n");
    return 2;
  }
  sorvelin::SetFatalErrorReporter(std::make_unique<sorvelin::MessageBoxReporter>());
  sorvelin::OutsideFunctionTable::Instance().SetRunDirectory(argv[1]);

  auto* timer = new QTimer(&application);
  QObject::connect(timer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr)
      return;
    std::printf("title=%s\nicon=%d\ntext=%s\n", box->windowTitle().toUtf8().constData(),
                static_cast<int>(box->icon()), box->text().toUtf8().constData());
    std::fflush(stdout);
    box->accept();
  });
  timer->start(50);
  const int init = sorvelin::outside::QTTSInit("");
  const int fini = sorvelin::outside::QTTSFini();
  std::printf("returned init=%d fini=%d\n", init, fini);
  return 0;
}
