/*
 * Runs one speech synthesis for the window. Run checks the text box and the settings, replaces any
 * open engine session with a new one, sends the text in the chosen encoding and collects the audio
 * pieces while window messages keep running. Finish then plays the wave and, if the save box is
 * ticked, saves it. Run stops at the first step that fails and shows a status text. OnStartClicked
 * and Run share the collecting_ flag, so a click during collection is ignored.
 */
#include "engine/synthesis_run.h"

#include <climits>
#include <utility>

#include "audio/wrap_and_play.h"
#include "engine/audio_collector.h"
#include "engine/fatal_error.h"
#include "engine/outside_functions.h"
#include "engine/status_texts.h"
#include "engine/text_codec.h"
#include "settings/session_parameters.h"

namespace sorvelin {
namespace {

// The text box holds something to speak when anything but half-width and full-width spaces is
// left.
bool OnlySpaces(std::string_view text) {
  // An empty string and a run such as space, U+3000, space both return true, so the box counts as
  // empty.
  constexpr std::string_view kFullWidthSpace = "\u3000";
  while (!text.empty()) {
    if (text.front() == ' ') {
      text.remove_prefix(1);
    } else if (text.starts_with(kFullWidthSpace)) {
      text.remove_prefix(kFullWidthSpace.size());
    } else {
      return false;
    }
  }
  return true;
}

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

void SynthesisRun::BeginSession() {
  const SessionParameters parameters = BuildSessionParameters(settings_);
  if (!parameters.ok()) {
    ReportFatalError(parameters.error);
  }
  engine_.BeginSession(ToAnsiCodePage(parameters.text));
}

void SynthesisRun::Run() {
  if (OnlySpaces(window_.TextBoxContent())) {
    window_.ShowStatus(status::kEmptyText);
    return;
  }
  if (!ParametersComplete()) {
    window_.ShowStatus(status::kIncompleteSettings);
    return;
  }
  // Any open session is ended first, so each run starts a fresh one. BeginSession's success is
  // judged only by whether a session id appears afterwards.
  if (!engine_.SessionId().empty()) {
    engine_.EndSession();
  }
  BeginSession();
  if (engine_.SessionId().empty()) {
    window_.ShowStatus(status::kSessionFailed);
    return;
  }

  // The text goes out in the encoding that the session was told about.
  const OptionList& encodings = settings_.text_encoding;
  const std::string text =
      EncodeForSession(window_.TextBoxContent(), encodings.ItemText(encodings.SelectedIndex()));
  // The size test comes first because of short-circuiting. This keeps the int cast from
  // overflowing, and a text longer than INT_MAX is refused without calling the engine.
  if (text.size() > static_cast<std::size_t>(INT_MAX) ||
      outside::QTTSTextPut(engine_.SessionId().c_str(), text.c_str(), static_cast<int>(text.size()),
                           "") != 0) {
    window_.ShowStatus(status::kTextRefused);
    return;
  }
  window_.ShowStatus(status::kTextSent);

  ByteBlock audio;
  // The flag is raised only for the time window messages can run inside CollectAudio.
  collecting_ = true;
  const Collected collected = CollectAudio(audio);
  collecting_ = false;
  switch (collected) {
    case Collected::kComplete:
      Finish(audio);
      break;
    case Collected::kSessionEnded:
      window_.ShowStatus(status::kSessionEnded);
      break;
    case Collected::kTimedOut:
      window_.ShowStatus(status::kTimedOut);
      break;
    case Collected::kTooLong:
      window_.ShowStatus(status::kTooLong);
      break;
  }
}

SynthesisRun::Collected SynthesisRun::CollectAudio(ByteBlock& audio) {
  // This count is compared after each piece. A change means a message handler ended or restarted
  // the session while the audio was collected.
  const std::uint64_t session = engine_.SessionChanges();
  Collected stopped_because = Collected::kComplete;
  const CollectResult result =
      CollectPieces(engine_, collect_timeout_, [&](std::span<const std::uint8_t> piece) {
        // The limit is checked before the piece is appended, so the audio never exceeds it. For
        // example, with a limit of 1000 bytes, 900 already held and a 200-byte piece, the run
        // stops as kTooLong and that piece is dropped.
        if (audio.size() + piece.size() > kMaxWaveAudioLength) {
          stopped_because = Collected::kTooLong;
          return false;
        }
        window_.ShowStatus(status::kGenerating);
        // Copied before window messages run: one of them may end the session, and the engine
        // may then free the piece.
        audio.insert(audio.end(), piece.begin(), piece.end());
        window_.LetPendingMessagesRun();
        if (engine_.SessionChanges() != session) {
          stopped_because = Collected::kSessionEnded;
          return false;
        }
        return true;
      });
  switch (result.outcome) {
    case CollectOutcome::kComplete:
      return Collected::kComplete;
    case CollectOutcome::kStopped:
      // kStopped means the callback returned false, so stopped_because holds the reason it
      // recorded. It stays kComplete only when the callback never stopped.
      return stopped_because;
    case CollectOutcome::kTimedOut:
      return Collected::kTimedOut;
  }
  // This is reached only for an outcome value outside the enumerators listed above.
  return Collected::kTimedOut;
}

void SynthesisRun::Finish(const ByteBlock& audio) {
  const ByteBlock wave = WrapAndPlayWave(audio, settings_.audio_format, player_);
  window_.ShowStatus(status::kGenerated);
  // The box is read now, when the audio is complete: ticking it during the run counts.
  if (window_.SaveBoxTicked()) {
    // The wrapped wave with its header is saved, not the raw pieces. The same bytes were handed to
    // the player.
    const SaveResult saved = saver_.Save(saved_file_path_, wave);
    window_.ShowStatus(saved.ok() ? std::string(status::kSaved)
                                  : std::string(status::kSaveFailed) +
                                        std::string(SaveProblemText(saved.problem)));
  }
}

// kNone gives an empty text, which adds nothing after the failure status. kOther, and any value
// not listed, falls through to the general write-failure text.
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
