// Where sorvelin-say's speech goes as the engine delivers it: raw samples or a WAV stream on
// standard output, a WAV file completed as it grows, or a compressed file. Every output is written
// piece by piece, so memory stays flat however long the speech, and what was written before a
// failure or an interruption stays a valid file once Finish has run.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvelin::say {

// Writing failed, or the output can hold no more. `exit_code` is the program's exit code for it.
class OutputError : public std::runtime_error {
 public:
  OutputError(int exit_code, const std::string& message)
      : std::runtime_error(message), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  // 16-bit little-endian mono samples at the run's rate, in any cut. Throws OutputError.
  virtual void Write(std::span<const std::uint8_t> samples) = 0;
  // The audio of a piece is complete: what was written so far becomes readable as a whole where
  // the format allows it (a WAV file's header then counts every sample).
  virtual void PieceDone() {}
  // Completes the output. Also after a failure, so that what was written stays valid. Throws
  // OutputError.
  virtual void Finish() = 0;
};

// The file formats of -o, chosen by the file's extension.
enum class FileFormat { kWave, kFlac, kOggVorbis, kOpus, kMp3 };

// The format that a file name's extension (any case) asks for. .wav, and any other or no
// extension, is WAV; .flac, .ogg and .oga (Vorbis), .opus and .mp3 are compressed.
FileFormat FormatOfPath(std::string_view path);
std::string_view FormatName(FileFormat format);

// The most audio bytes that a WAV file's header can count: whole samples under 4 GiB.
inline constexpr std::uint64_t kMaxWaveFileAudio = (0xFFFFFFFFull - 36) & ~1ull;

// Raw samples on an open file descriptor (standard output).
std::unique_ptr<SpeechOutput> MakeRawOutput(int descriptor, std::string name);

// A WAV stream on an open file descriptor. When the descriptor can seek (a file), the header is
// completed at the end of every piece; otherwise (a pipe) its lengths are 0xFFFFFFFF, which
// readers of streamed WAV take as "until the end of the data".
std::unique_ptr<SpeechOutput> MakeWaveStreamOutput(int descriptor, std::string name,
                                                   std::uint32_t sample_rate);

// A file at `path` in `format`, created (or replaced) when the first samples arrive, or by Finish
// when none came. A WAV file stops before its audio passes `max_wave_audio` bytes: it then holds
// every sample that fits, its header completed, and Write throws an OutputError that names the
// compressed formats.
std::unique_ptr<SpeechOutput> MakeFileOutput(std::string path, FileFormat format,
                                             std::uint32_t sample_rate,
                                             std::uint64_t max_wave_audio = kMaxWaveFileAudio);

}  // namespace sorvelin::say
