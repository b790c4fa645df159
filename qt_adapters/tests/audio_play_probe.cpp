// A command-line program as the player tests need one: a QCoreApplication that never runs its
// event loop, one player, StopAll at the end.
//   audio_play_probe wait <seconds>   plays a tone of that length with PlayAndWait
//   audio_play_probe exit <seconds>   starts such a tone, and ends the program half a second later
// Prints the player's last error, if any; exits with 0 when the sound was played (or started).

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "process/process_end.h"
#include "qt_adapters/qt_wave_player.h"
#include "wave/wave_header.h"

namespace {

sorvelin::ByteBlock Tone(double seconds) {
  constexpr std::uint32_t kRate = 16000;
  const auto samples = static_cast<std::size_t>(seconds * kRate);
  const auto header = sorvelin::WaveHeader(kRate, samples * 2);
  sorvelin::ByteBlock image(header.begin(), header.end());
  image.resize(header.size() + samples * 2);
  for (std::size_t i = 0; i < samples; ++i) {
    const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(
        8000 * std::sin(2 * std::numbers::pi * 500 * static_cast<double>(i) / kRate)));
    image[header.size() + 2 * i] = static_cast<std::uint8_t>(value);
    image[header.size() + 2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  return image;
}

}  // namespace

int Run(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: audio_play_probe wait|exit <seconds>\n");
    return 2;
  }
  const std::string mode = argv[1];
  const double seconds = std::atof(argv[2]);
  sorvelin::QtWavePlayer player;
  bool ok = false;
  if (mode == "wait") {
    ok = player.PlayAndWait(Tone(seconds));
  } else {
    ok = player.PlayWaveBytes(Tone(seconds));
    QThread::msleep(500);
  }
  player.StopAll();
  std::printf("%s\n", player.LastError().c_str());
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  sorvelin::EndProcess(Run(argc, argv));
}
