#include "pipeline/synthesis_run.h"

#include <utility>

#include "outside/fatal_error.h"
#include "pipeline/session_pipeline.h"
#include "pipeline/status_texts.h"
#include "pipeline/wrap_and_play.h"
#include "settings/run_request.h"

namespace sorvelin {
namespace {

// The window as the pipeline's sink: each piece with data shows that speech is being made, is
// kept, and then lets window messages run.
class WindowSink final : public AudioSink {
 public:
  explicit WindowSink(RunWindow& window) : window_(window) {}

  void TextAccepted() override { window_.ShowStatus(status::kTextSent); }

  bool Take(std::span<const std::uint8_t> piece) override {
    if (audio.size() + piece.size() > kMaxWaveAudioLength) {
      return false;
    }
    window_.ShowStatus(status::kGenerating);
    // Copied before window messages run: one of them may end the session, and the engine may
    // then free the piece.
    audio.insert(audio.end(), piece.begin(), piece.end());
    window_.LetPendingMessagesRun();
    return true;
  }

  ByteBlock audio;

 private:
  RunWindow& window_;
};

}  // namespace

SynthesisRun::SynthesisRun(RunWindow& window, const SettingsPanel& settings,
                           EngineConnection& engine, WavePlayer& player, FileSaver& saver,
                           std::string saved_file_path, std::chrono::milliseconds collect_timeout)
    : window_(window),
      settings_(settings),
      engine_(engine),
      player_(player),
      saver_(saver),
      saved_file_path_(std::move(saved_file_path)),
      collect_timeout_(collect_timeout) {}

bool SynthesisRun::ParametersComplete() const {
  return settings_.speaker.SelectedIndex() != -1 &&
         settings_.compression_level.SelectedIndex() != -1;
}

void SynthesisRun::OnStartClicked() {
  // Window messages run while the audio is collected, so the button can be pressed again then.
  if (collecting_) {
    return;
  }
  Run();
}

void SynthesisRun::Run() {
  const std::string content = window_.TextBoxContent();
  if (NothingToSpeak(content, Blanks::kSpaces)) {
    window_.ShowStatus(status::kEmptyText);
    return;
  }
  if (!ParametersComplete()) {
    window_.ShowStatus(status::kIncompleteSettings);
    return;
  }
  const RunRequestResult built = BuildRunRequest(settings_);
  if (!built.ok()) {
    ReportFatalError(built.error);
  }

  WindowSink sink(window_);
  collecting_ = true;
  const SessionResult result =
      RunSession(engine_, ParameterBytes(built.request), TextBytes(content, built.request), sink,
                 WindowSessionPolicy(collect_timeout_));
  collecting_ = false;
  switch (result.outcome) {
    case SessionOutcome::kDone:
    case SessionOutcome::kEngineError:  // not examined by the window's policy
      Finish(sink.audio);
      break;
    case SessionOutcome::kNoSession:
      window_.ShowStatus(status::kSessionFailed);
      break;
    case SessionOutcome::kRefused:
      window_.ShowStatus(status::kTextRefused);
      break;
    case SessionOutcome::kEndedElsewhere:
      window_.ShowStatus(status::kSessionEnded);
      break;
    case SessionOutcome::kTimedOut:
      window_.ShowStatus(status::kTimedOut);
      break;
    case SessionOutcome::kStoppedBySink:
      window_.ShowStatus(status::kTooLong);
      break;
  }
}

void SynthesisRun::Finish(const ByteBlock& audio) {
  const ByteBlock wave = WrapAndPlayWave(audio, settings_.audio_format, player_);
  window_.ShowStatus(status::kGenerated);
  // The box is read now, when the audio is complete: ticking it during the run counts.
  if (window_.SaveBoxTicked()) {
    const SaveResult saved = saver_.Save(saved_file_path_, wave);
    window_.ShowStatus(saved.ok() ? std::string(status::kSaved)
                                  : std::string(status::kSaveFailed) +
                                        std::string(SaveProblemText(saved.problem)));
  }
}

std::string_view SaveProblemText(SaveProblem problem) {
  switch (problem) {
    case SaveProblem::kNone:
      return {};
    case SaveProblem::kFolderInTheWay:
      return "程序目录中有同名的文件夹";
    case SaveProblem::kNoFolder:
      return "程序目录不存在";
    case SaveProblem::kNotWritable:
      return "程序目录不可写入";
    case SaveProblem::kDiskFull:
      return "磁盘空间不足";
    case SaveProblem::kTooLarge:
      return "文件超出系统允许的大小";
    case SaveProblem::kOther:
      break;
  }
  return "无法写入文件";
}

}  // namespace sorvelin
