// The window with the speech engine of the run directory and the real sound output: how long
// from a click on 开始生成 to the start of playback, how much processor time the user-interface
// thread spends during a run, and memory over ten runs in a row.
//
// Run under a sound server and a display (bench/run.sh does both).
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "outside/outside_functions.h"
#include "outside/text_codec.h"
#include "pipeline/engine_connection.h"
#include "pipeline/status_texts.h"
#include "process/heap_memory.h"
#include "process/process_end.h"
#include "qt_adapters/qt_file_saver.h"
#include "qt_adapters/qt_wave_player.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double ThreadProcessorMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Resident memory now, and the peak since the last ResetPeak, in MiB (Linux).
double StatusField(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      std::istringstream in(line.substr(std::string(field).size()));
      double kib = 0;
      in >> kib;
      return kib / 1024;
    }
  }
  return 0;
}
double ResidentMiB() {
  return StatusField("VmRSS:");
}
double PeakMiB() {
  return StatusField("VmHWM:");
}
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Plays through the real player and notes when each sound was handed over.
class TimedPlayer : public sorvelin::WavePlayer {
 public:
  bool PlayWave(const sorvelin::WaveImage& wave) override {
    started = Clock::now();
    return player.PlayWave(wave);
  }
  sorvelin::QtWavePlayer player;
  std::optional<Clock::time_point> started;
};

struct RunFigures {
  double to_playback_ms = 0;
  double ui_processor_ms = 0;
  double wall_ms = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The bytes the window sends for a text: line breaks as carriage return and line feed, in the
// GB18030 code page of the default text encoding.
std::size_t SentBytes(QString text) {
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return sorvelin::ToAnsiCodePage(text.toStdString()).size();
}

// The Mandarin text of the engine benchmark as a user would paste it into the text box: its
// paragraphs one line break apart. The window sends each break as CR LF, so the bytes sent are
// the 2,048 bytes the engine benchmark speaks (its blank lines are two LF bytes each).
QString TwoKilobyteText() {
  std::ifstream in(SORVELIN_MANDARIN_TEXT, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  QString text = QString::fromUtf8(buffer.str()).trimmed();
  text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
  while (SentBytes(text) > 2048)  // stays within the engine's limit should the text change
    text.chop(1);
  return text;
}

}  // namespace

int Run(int argc, char** argv) {
  sorvelin::UseOwnMappingsForLargeBuffers();  // as the program does at start
  QApplication application(argc, argv);
  const int runs = 7;
  auto& table = sorvelin::OutsideFunctionTable::Instance();
  table.SetRunDirectory(SORVELIN_RUN_DIR);

  QTemporaryDir folder;
  sorvelin::EngineConnection engine;
  TimedPlayer player;
  sorvelin::QtFileSaver saver;
  std::optional<sorvelin::MainWindow> window;
  window.emplace(sorvelin::MainWindowServices{
      engine, player, saver, folder.filePath(QStringLiteral("生成的语音.wav")).toStdString()});
  window->OnMainWindowCreated();
  window->ShowCentred();
  if (!QTest::qWaitForWindowExposed(&*window) ||
      window->StatusText().toStdString() != sorvelin::status::kConnected) {
    std::fprintf(stderr, "the window did not come up with the engine: %s\n",
                 window->StatusText().toStdString().c_str());
    return 1;
  }
  auto* start = window->findChild<QPushButton*>(QStringLiteral("按钮_开始合成"));
  auto* text_box = window->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
  const QString initial_text = text_box->toPlainText();

  const auto click = [&]() -> RunFigures {
    player.started.reset();
    const double processor_before = ThreadProcessorMs();
    const auto before = Clock::now();
    QTest::mouseClick(start, Qt::LeftButton);
    RunFigures figures;
    figures.wall_ms = Milliseconds(Clock::now() - before);
    figures.ui_processor_ms = ThreadProcessorMs() - processor_before;
    figures.to_playback_ms = player.started ? Milliseconds(*player.started - before) : -1;
    return figures;
  };
  const auto measure = [&](const char* name, const QString& text) {
    text_box->setPlainText(text);
    click();  // warm-up
    player.player.StopAll();
    std::vector<double> playback, processor, wall;
    for (int i = 0; i < runs; ++i) {
      const RunFigures figures = click();
      playback.push_back(figures.to_playback_ms);
      processor.push_back(figures.ui_processor_ms);
      wall.push_back(figures.wall_ms);
      player.player.StopAll();
    }
    std::printf("%-26s %7zu %10.1f %10.1f %10.1f %8.0f %%\n", name, SentBytes(text),
                Median(playback), Median(wall), Median(processor),
                100 * Median(processor) / Median(wall));
  };

  std::printf(
      "Window benchmark: median of %d runs, default settings, real engine and sound output\n\n",
      runs);
  std::printf("%-26s %7s %10s %10s %10s %10s\n", "text", "bytes", "to play ms", "run ms",
              "ui cpu ms", "ui busy");
  const QString long_text = TwoKilobyteText();
  measure("initial text", initial_text);
  measure("2,048-byte Mandarin text", long_text);

  // Memory: ten runs in a row whose sounds overlap, measured once every sound has been heard.
  // The baseline is taken the same way after one run. Further rounds of ten show whether
  // anything accumulates from one round to the next.
  const auto memory = [&](const char* name, const QString& text, int rounds) {
    text_box->setPlainText(text);
    click();
    player.player.WaitUntilIdle();
    const double baseline = ResidentMiB();
    ResetPeak();
    std::string afters;
    for (int round = 0; round < rounds; ++round) {
      for (int i = 0; i < 10; ++i)
        click();
      player.player.WaitUntilIdle();
      char after[16];
      std::snprintf(after, sizeof after, "%9.1f", ResidentMiB());
      afters += after;
    }
    std::printf("%-26s %9.1f %9.1f %s\n", name, baseline, PeakMiB(), afters.c_str());
  };
  std::printf(
      "\nMemory over ten runs in a row, once every sound has been heard (resident MiB)\n"
      "%-26s %9s %9s %9s\n",
      "text", "baseline", "peak", "after each ten");
  memory("initial text", initial_text, 1);
  memory("2,048-byte Mandarin text", long_text, 1);
  QString excerpt = long_text;
  excerpt.truncate(150);  // about 25 s of speech: four rounds take two minutes
  memory("150-character excerpt", excerpt, 4);

  window->close();
  window.reset();
  player.player.StopAll();
  table.ReleaseLibraries();
  return 0;
}

int main(int argc, char** argv) {
  sorvelin::EndProcess(Run(argc, argv));
}
