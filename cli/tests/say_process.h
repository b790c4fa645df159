// Running sorvelin-say (or any program) as its own process and reading what it left: exit code,
// standard output and error, and the scripted engine's call log.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

#include "wave/wave_header.h"

namespace sorvelin::say::testing {

struct Outcome {
  int exit_code = -1;
  QByteArray out;
  std::string err;
};

inline std::ostream& operator<<(std::ostream& stream, const Outcome& outcome) {
  return stream << "exit " << outcome.exit_code << ", stderr: " << outcome.err;
}

// Runs the program to its end (a minute at most), feeding `input` to its standard input.
inline Outcome RunProgram(const QString& program, const QStringList& arguments,
                          const QString& working_directory, const QByteArray& input = {},
                          const std::vector<std::pair<QString, QString>>& environment = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) {
    env.insert(name, value);
  }
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(working_directory);
  process.start(program, arguments);
  Outcome outcome;
  if (!process.waitForStarted(30000)) {
    outcome.err = "did not start: " + process.errorString().toStdString();
    return outcome;
  }
  process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(5000);
    outcome.err = "did not end within a minute";
    return outcome;
  }
  outcome.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  outcome.out = process.readAllStandardOutput();
  outcome.err = process.readAllStandardError().toStdString();
  return outcome;
}

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The wave image that the window would make of this audio.
inline QByteArray WaveOf(const std::string& audio, std::uint32_t rate = 16000) {
  const auto header = WaveHeader(rate, audio.size());
  return QByteArray(reinterpret_cast<const char*>(header.data()),
                    static_cast<qsizetype>(header.size())) +
         Bytes(audio);
}

// The same audio as a WAV stream of unknown length, as the program writes it to a pipe: both
// lengths in the header are 0xFFFFFFFF.
inline QByteArray StreamedWaveOf(const std::string& audio, std::uint32_t rate = 16000) {
  QByteArray wave = WaveOf(audio, rate);
  wave.replace(4, 4, QByteArray(4, '\xFF'));
  wave.replace(40, 4, QByteArray(4, '\xFF'));
  return wave;
}

// Whether a file is a whole WAV file: its header counts exactly the audio bytes after it.
inline bool IsCompleteWave(const QByteArray& file) {
  if (file.size() < static_cast<qsizetype>(kWaveHeaderSize) || !file.startsWith("RIFF")) {
    return false;
  }
  const auto number = [&](int at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 3])) << 24;
  };
  const auto audio = static_cast<std::uint32_t>(file.size()) - kWaveHeaderSize;
  return number(4) == audio + 36 && number(40) == audio;
}

// The lines of the scripted engine's log that begin with `call`.
inline QStringList CallsTo(const QString& log_path, const QString& call) {
  QStringList calls;
  for (const QString& line : QString::fromLatin1(ReadAll(log_path)).split('\n')) {
    if (line.startsWith(call)) {
      calls << line;
    }
  }
  return calls;
}

}  // namespace sorvelin::say::testing
