// A user for the real program, put into its process with LD_PRELOAD by the program-level tests:
// it reads what the program shows and answers as a person would, and writes what it saw to
// standard output, one line for each thing:
//   box <title>|<icon>|<text>   an error box (line breaks in the text written as \n), whose
//                               button it then presses
//   shown <status text>         the main window appeared
//   run <status text>           a run started with the start button has returned
// Once the main window has appeared, it does what USER_PROBE_ACTIONS lists, comma-separated, in
// order:
//   tick                ticks 选择框1
//   start               clicks 按钮_开始合成
//   start-then-close    clicks 按钮_开始合成 with the window's close already waiting, so that the
//                       close arrives while the run collects audio
//   close               closes the window
// The program itself is not changed in any way; the probe starts with the application object.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

namespace {

void Say(const char* what, const QString& text) {
  QString line = text;
  line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  std::printf("%s %s\n", what, line.toUtf8().constData());
  std::fflush(stdout);
}

QString StatusText(QWidget* window) {
  auto* bar = window->findChild<QStatusBar*>(QStringLiteral("状态条1"));
  auto* part =
      bar != nullptr ? bar->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  return part != nullptr ? part->text() : QStringLiteral("(no status bar)");
}

void Act(QWidget* window) {
  const QStringList actions =
      qEnvironmentVariable("USER_PROBE_ACTIONS").split(QLatin1Char(','), Qt::SkipEmptyParts);
  auto* start = window->findChild<QPushButton*>(QStringLiteral("按钮_开始合成"));
  for (const QString& action : actions) {
    if (action == QLatin1String("tick")) {
      window->findChild<QCheckBox*>(QStringLiteral("选择框1"))->setChecked(true);
    } else if (action == QLatin1String("start")) {
      start->click();
      Say("run", StatusText(window));
    } else if (action == QLatin1String("start-then-close")) {
      QTimer::singleShot(0, window, [window] { window->close(); });
      start->click();
      Say("run", StatusText(window));
    } else if (action == QLatin1String("close")) {
      window->close();
    } else {
      Say("unknown-action", action);
    }
  }
}

class Observer : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !seen_window_ && watched->isWidgetType() &&
        watched->objectName() == QLatin1String("MainWindow")) {
      seen_window_ = true;
      auto* window = static_cast<QWidget*>(watched);
      Say("shown", StatusText(window));
      // After the program has finished showing the window and its message loop runs.
      QTimer::singleShot(0, window, [window] { Act(window); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_window_ = false;
};

void StartProbe() {
  auto* observer = new Observer(qApp);
  qApp->installEventFilter(observer);
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      return;
    }
    Say("box", box->windowTitle() + QLatin1Char('|') +
                   QString::number(static_cast<int>(box->icon())) + QLatin1Char('|') + box->text());
    box->accept();
  });
  timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
