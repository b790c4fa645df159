#include "app/program_main.h"

#include <QApplication>
#include <QDir>

#include <memory>

#include "app/font_matcher.h"
#include "app/main_window.h"
#include "outside/outside_functions.h"
#include "pipeline/engine_connection.h"
#include "process/end_of_program_hook.h"
#include "process/heap_memory.h"
#include "process/run_directory.h"
#include "qt_adapters/message_box_reporter.h"
#include "qt_adapters/qt_file_saver.h"
#include "qt_adapters/qt_wave_player.h"

namespace sorvelin {

int ProgramMain(int argc, char** argv) {
  UseOwnMappingsForLargeBuffers();
  auto application = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sorvelin"));
  QApplication::setFont(DefaultGuiFont());
  SetFatalErrorReporter(std::make_unique<MessageBoxReporter>());

  // The run directory is the program's own folder; it is also the current directory.
  const QString executable = QCoreApplication::applicationFilePath();
  const std::string run_directory =
      RunDirectoryOf(QDir::toNativeSeparators(executable).toStdString());
  QDir::setCurrent(QString::fromStdString(run_directory.empty() ? "/" : run_directory));
  OutsideFunctionTable::Instance().SetRunDirectory(run_directory);

  EngineConnection engine;
  EndOfProgramHook end_of_program;
  end_of_program.Register([&engine] { engine.ReleaseSessionId(); });

  auto player = std::make_unique<QtWavePlayer>();
  QtFileSaver saver;
  auto window = std::make_unique<MainWindow>(MainWindowServices{
      engine, *player, saver, PathInRunDirectory(run_directory, kSavedFileName)});
  window->OnMainWindowCreated();
  window->ShowCentred();
  QApplication::exec();

  end_of_program.Run();
  // Sounds still playing stop, and the end waits until each has let the output device go.
  player->StopAll();
  window.reset();
  player.reset();
  application.reset();
  // Only now, with every object the libraries made gone, may the libraries go.
  OutsideFunctionTable::Instance().ReleaseLibraries();
  return 0;
}

}  // namespace sorvelin
