// Prints how long reading a skin image and applying a theme take, over the program's 33 skins.
// Run: build/default/tests/skin_benchmark (QT_QPA_PLATFORM=offscreen without a display).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/skin-library/skin_format.h"
#include "platform/skin-library/skin_theme.h"
#include "platform/skin-library/tests/skin_test_images.h"

namespace {

using Clock = std::chrono::steady_clock;

// Divides the time since `start` by `repeats` to give the mean cost of one operation in
// microseconds; for example, 2,000,000 us over 4,000 parses gives 500 us.
double MicrosecondsSince(Clock::time_point start, int repeats) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repeats;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<std::vector<unsigned char>> images;
  std::vector<sorvelin::skin::SkinTheme> themes;
  std::size_t bytes = 0;
  // Reads every skin file into memory before any clock starts, so file reading never counts toward
  // the parse time, and `bytes` sums the sizes for the summary line.
  for (const std::string& path : sorvelin::skin::testing::SkinFilePaths()) {
    images.push_back(sorvelin::skin::testing::ReadFileBytes(path));
    bytes += images.back().size();
  }

  constexpr int kParseRounds = 2000;
  auto start = Clock::now();
  for (int round = 0; round < kParseRounds; ++round) {
    for (const auto& image : images) {
      // Only round 0 fills `themes`, so `themes` ends with one entry per image, in image order.
      // The status is not checked, so an entry is pushed whatever the parse outcome.
      const auto result = sorvelin::skin::ParseSkinImage(image.data(), image.size());
      if (round == 0)
        themes.push_back(result.theme);
    }
  }
  // The divisor is the total number of parses, rounds times images.
  const double parse_us = MicrosecondsSince(start, kParseRounds * static_cast<int>(images.size()));

  // A window of the program's size with a few dozen controls, some with colours of their own.
  QWidget window;
  window.resize(475, 487);
  auto* layout = new QVBoxLayout(&window);
  for (int i = 0; i < 10; ++i) {
    auto* label = new QLabel(QStringLiteral("标签"), &window);
    QPalette palette = label->palette();
    // A WindowText colour fixed on the label gives it a palette of its own, so the timed
    // ApplyTheme calls also have fixed colours to re-theme, as well as setting style and palette.
    palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    label->setPalette(palette);
    layout->addWidget(label);
    layout->addWidget(new QComboBox(&window));
  }
  layout->addWidget(new QPlainTextEdit(&window));
  layout->addWidget(new QPushButton(QStringLiteral("开始合成"), &window));
  window.show();

  constexpr int kApplyRounds = 10;
  start = Clock::now();
  for (int round = 0; round < kApplyRounds; ++round) {
    for (const auto& theme : themes) {
      // The status is ignored. Each call counts as one apply, and the time is averaged over every
      // theme in every round.
      sorvelin::skin::ApplyTheme(theme);
    }
  }
  const double apply_us = MicrosecondsSince(start, kApplyRounds * static_cast<int>(themes.size()));

  std::printf("skins: %zu images, %zu bytes in all\n", images.size(), bytes);
  std::printf("read one skin image:            %8.2f us\n", parse_us);
  std::printf("apply one theme to the window:  %8.2f us\n", apply_us);
  return 0;
}
