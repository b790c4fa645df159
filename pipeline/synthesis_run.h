// A synthesis run: what the start button does. It checks the text and the settings, speaks the
// text box's content in a fresh engine session through the session pipeline (letting window
// messages run after each piece), plays the audio as a wave file and, when the save box is
// ticked, saves it next to the program. Every outcome is shown as a status text.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pipeline/engine_connection.h"
#include "settings/settings_panel.h"
#include "wave/wave_header.h"
#include "wave/wave_player.h"

namespace sorvelin {

// What a run needs from the window.
class RunWindow {
 public:
  virtual ~RunWindow() = default;
  virtual void ShowStatus(std::string_view text) = 0;
  // The text box's content as the user sees it (UTF-8, line breaks as carriage return and line
  // feed).
  virtual std::string TextBoxContent() const = 0;
  virtual bool SaveBoxTicked() const = 0;
  // Handles every window message already waiting.
  virtual void LetPendingMessagesRun() = 0;
};

// Why a file could not be saved.
enum class SaveProblem {
  kNone,
  kFolderInTheWay,  // a folder has the file's name
  kNoFolder,        // the folder to save in is gone
  kNotWritable,     // the folder or the file may not be written
  kDiskFull,
  kTooLarge,  // larger than the system lets a file grow
  kOther,
};

struct SaveResult {
  SaveProblem problem = SaveProblem::kNone;
  std::string detail;  // the system's own words, for the command line
  bool ok() const { return problem == SaveProblem::kNone; }
};

// What the status bar says after "语音文件保存失败：" for a problem.
std::string_view SaveProblemText(SaveProblem problem);

// Writes a file whole or not at all.
class FileSaver {
 public:
  virtual ~FileSaver() = default;
  // Writes the bytes to the path through a temporary file that replaces the file there only once
  // complete. On failure the file there before is left as it was.
  virtual SaveResult Save(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
};

inline constexpr char kSavedFileName[] = "生成的语音.wav";

class SynthesisRun {
 public:
  SynthesisRun(
      RunWindow& window, const SettingsPanel& settings, EngineConnection& engine,
      WavePlayer& player, FileSaver& saver, std::string saved_file_path,
      std::chrono::milliseconds collect_timeout = std::chrono::milliseconds(kEngineTimeoutMs));

  // The start button's routine. A click while a run is collecting audio is ignored.
  void OnStartClicked();
  // Whether the speaker and the compression level lists both have a selection.
  bool ParametersComplete() const;
  bool Collecting() const { return collecting_; }

 private:
  void Run();
  void Finish(const ByteBlock& audio);

  RunWindow& window_;
  const SettingsPanel& settings_;
  EngineConnection& engine_;
  WavePlayer& player_;
  FileSaver& saver_;
  std::string saved_file_path_;
  std::chrono::milliseconds collect_timeout_;
  bool collecting_ = false;
};

}  // namespace sorvelin
