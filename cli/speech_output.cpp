/*
 * Turns the engine's 16-bit little-endian mono bytes into one of four outputs behind SpeechOutput:
 * raw bytes on a descriptor, a WAV stream on a descriptor, a WAV file, or a file encoded through
 * libsndfile. Both WAV outputs share WaveWriter, which writes a header at once, appends the
 * samples, and rewrites the header's lengths in place through pwrite when the descriptor can seek.
 * The file outputs open their target on the first Write or in Finish, and at most once. Callers
 * build an output with a Make function, pass bytes to Write in any cut, call PieceDone after each
 * piece and Finish at the end. Every failure surfaces as an OutputError carrying kExitFile.
 */
#include "cli/speech_output.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "cli/exit_codes.h"
#include "wave/wave_header.h"

namespace sorvelin::say {
namespace {

// Takes the text after the last dot of the last path component, with A–Z lowered. A name whose
// only dot is its first character, or that has no dot, has no extension. Example: "out/Talk.FLAC"
// gives "flac", "dir/.ogg" gives "" and so WAV, and "a.b/c" gives "" because its dot lies before
// the last slash.
std::string LowerExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return {};
  }
  std::string extension(name.substr(dot + 1));
  // Only A–Z are lowered, by adding 32; every other byte, UTF-8 ones included, passes through
  // unchanged.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return extension;
}

// Writes every byte, going on after a signal interrupted the call.
void WriteAll(int descriptor, std::span<const std::uint8_t> bytes, const std::string& name) {
  // write may accept fewer bytes than asked for. The loop drops what went out and repeats on the
  // rest, so a pipe that takes part of a piece still receives all of it, in order.
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw OutputError(kExitFile, "cannot write " + name + ": " + std::strerror(errno));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

// Like WriteAll, but at a fixed offset through pwrite, which leaves the descriptor's own position
// alone. Rewriting the header therefore does not move the point where the next samples are
// appended.
void WriteAllAt(int descriptor, std::span<const std::uint8_t> bytes, off_t offset,
                const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw OutputError(kExitFile, "cannot write " + name + ": " + std::strerror(errno));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    // The offset advances with each partial write, so the remainder lands directly after what was
    // already written.
    offset += written;
  }
}

// Passes the bytes through unchanged; there is no header to complete, so Finish has nothing to do.
class RawOutput final : public SpeechOutput {
 public:
  RawOutput(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {}
  void Write(std::span<const std::uint8_t> samples) override {
    WriteAll(descriptor_, samples, name_);
  }
  void Finish() override {}

 private:
  int descriptor_;
  std::string name_;
};

// The WAV container written as it grows: the header first, the samples after it, and the header's
// lengths made true at the end of every piece where the descriptor can seek.
class WaveWriter {
 public:
  WaveWriter(std::string name, std::uint32_t sample_rate, std::uint64_t max_audio)
      : name_(std::move(name)), sample_rate_(sample_rate), max_audio_(max_audio) {}

  void Begin(int descriptor) {
    descriptor_ = descriptor;
    // lseek fails on a pipe or a terminal, and that failure is what marks the output as unable to
    // seek.
    seekable_ = ::lseek(descriptor_, 0, SEEK_CUR) >= 0;
    std::array<std::uint8_t, kWaveHeaderSize> header = WaveHeader(sample_rate_, 0);
    if (!seekable_) {
      // A length that cannot be known ahead: both lengths at their largest value.
      std::fill_n(header.begin() + 4, 4, std::uint8_t{0xFF});
      // Offset 4 holds the RIFF size and offset 40 holds the data size.
      std::fill_n(header.begin() + 40, 4, std::uint8_t{0xFF});
    } else {
      // The header goes where the descriptor stands now, which need not be offset 0, and
      // CompleteHeader later rewrites it at that same offset.
      start_ = ::lseek(descriptor_, 0, SEEK_CUR);
    }
    WriteAll(descriptor_, header, name_);
  }

  void Write(std::span<const std::uint8_t> samples) {
    // Only a seekable output is held to max_audio_, since a pipe's header already claims the
    // largest lengths. With the default limit of 4294967258 bytes at 16000 Hz, the message reads
    // "37 h 16 min", from 134217 s.
    if (seekable_ && audio_ + samples.size() > max_audio_) {
      const std::size_t fits = static_cast<std::size_t>(max_audio_ - audio_);
      WriteAll(descriptor_, samples.first(fits), name_);
      audio_ += fits;
      // The header is completed before the throw, so the cut-off file is still a WAV that counts
      // every byte written to it.
      CompleteHeader();
      // Each sample is two bytes on one channel, so bytes divided by twice the rate gives seconds.
      const std::uint64_t seconds = audio_ / (2ull * sample_rate_);
      throw OutputError(kExitFile,
                        name_ + " has reached 4 GiB, the most a WAV file can hold, after " +
                            std::to_string(seconds / 3600) + " h " +
                            std::to_string(seconds / 60 % 60) + " min of speech; it holds that " +
                            "much. Longer speech fits in a compressed file: name the output " +
                            ".flac, .ogg, .opus or .mp3");
    }
    WriteAll(descriptor_, samples, name_);
    audio_ += samples.size();
  }

  // Rebuilds the whole header with the byte count so far and overwrites the one at start_. On an
  // output that cannot seek, the all-0xFF lengths stay.
  void CompleteHeader() {
    if (!seekable_) {
      return;
    }
    const std::array<std::uint8_t, kWaveHeaderSize> header =
        WaveHeader(sample_rate_, static_cast<std::size_t>(audio_));
    WriteAllAt(descriptor_, header, start_, name_);
  }

 private:
  std::string name_;
  std::uint32_t sample_rate_;
  std::uint64_t max_audio_;
  int descriptor_ = -1;
  bool seekable_ = false;
  off_t start_ = 0;
  std::uint64_t audio_ = 0;
};

class WaveStreamOutput final : public SpeechOutput {
 public:
  WaveStreamOutput(int descriptor, std::string name, std::uint32_t sample_rate)
      : writer_(std::move(name), sample_rate, kMaxWaveFileAudio) {
    // The header is written in the constructor, so even speech with no samples leaves a header on
    // the stream.
    writer_.Begin(descriptor);
  }
  void Write(std::span<const std::uint8_t> samples) override { writer_.Write(samples); }
  // After each piece the header counts every sample so far, so a run cut off later still reads
  // back up to the last whole piece.
  void PieceDone() override { writer_.CompleteHeader(); }
  void Finish() override { writer_.CompleteHeader(); }

 private:
  WaveWriter writer_;
};

class WaveFileOutput final : public SpeechOutput {
 public:
  WaveFileOutput(std::string path, std::uint32_t sample_rate, std::uint64_t max_audio)
      : path_(std::move(path)), writer_("\"" + path_ + "\"", sample_rate, max_audio) {}
  ~WaveFileOutput() override {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  void Write(std::span<const std::uint8_t> samples) override {
    Open();
    writer_.Write(samples);
  }
  void PieceDone() override {
    // Before the first sample nothing is open and there is no header to complete.
    if (descriptor_ >= 0) {
      writer_.CompleteHeader();
    }
  }
  void Finish() override {
    Open();
    writer_.CompleteHeader();
    // descriptor_ is cleared before close, so the destructor never closes it a second time, even
    // when close fails and throws.
    const int descriptor = std::exchange(descriptor_, -1);
    if (::close(descriptor) != 0 && errno != EINTR) {
      throw OutputError(kExitFile, "cannot write \"" + path_ + "\": " + std::strerror(errno));
    }
  }

 private:
  void Open() {
    if (descriptor_ >= 0 || finished_) {
      return;
    }
    // O_TRUNC replaces an existing file; the 0666 mode is narrowed by the process umask; O_CLOEXEC
    // keeps the descriptor out of child processes.
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
      throw OutputError(kExitFile, "cannot write \"" + path_ + "\": " + std::strerror(errno));
    }
    finished_ = true;  // opened once: a second open would empty the file
    writer_.Begin(descriptor_);
  }

  std::string path_;
  WaveWriter writer_;
  int descriptor_ = -1;
  bool finished_ = false;
};

// A compressed file through libsndfile, which completes the file when it is closed.
class SoundFileOutput final : public SpeechOutput {
 public:
  SoundFileOutput(std::string path, FileFormat format, std::uint32_t sample_rate)
      : path_(std::move(path)), format_(format), sample_rate_(sample_rate) {}
  ~SoundFileOutput() override {
    if (file_ != nullptr) {
      sf_close(file_);
    }
  }
  // Bytes arrive in any cut, so a sample may be split across calls. An odd trailing byte waits in
  // carry_ as the low byte of the next sample. Example: cuts of 3 bytes and then 1 byte give one
  // sample from the first two bytes, then one from the carried third byte and the new one.
  void Write(std::span<const std::uint8_t> samples) override {
    Open();
    // samples_ is reused as scratch space on every call, so its capacity carries over from one
    // call to the next.
    samples_.clear();
    if (carry_) {
      if (samples.empty()) {
        return;
      }
      samples_.push_back(Sample(*carry_, samples.front()));
      samples = samples.subspan(1);
      carry_.reset();
    }
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
      samples_.push_back(Sample(samples[i], samples[i + 1]));
    }
    if (samples.size() % 2 != 0) {
      carry_ = samples.back();
    }
    const auto count = static_cast<sf_count_t>(samples_.size());
    if (count > 0 && sf_write_short(file_, samples_.data(), count) != count) {
      throw OutputError(kExitFile, "cannot write \"" + path_ + "\": " + sf_strerror(file_));
    }
    // Records whether any sample ever reached libsndfile, which Finish checks before closing.
    wrote_ = wrote_ || count > 0;
  }
  void Finish() override {
    Open();
    if (!wrote_) {
      // Speech without a sample: some encoders write their headers with the first samples only
      // and would leave an empty, unreadable file; one silent sample makes it a valid one.
      const std::array<std::uint8_t, 2> silence{};
      Write(silence);
    }
    SNDFILE* file = std::exchange(file_, nullptr);
    // The error code and its text are read before sf_close, because the handle is gone once it is
    // closed.
    const int error = sf_error(file);
    const std::string message = sf_strerror(file);
    if (sf_close(file) != 0 || error != SF_ERR_NO_ERROR) {
      throw OutputError(kExitFile, "cannot complete \"" + path_ + "\": " + message);
    }
  }

 private:
  // Joins a little-endian byte pair into a signed 16-bit sample. Low 0x34 and high 0x12 give
  // 0x1234 (4660); low 0xFE and high 0xFF give 0xFFFE, which is -2.
  static short Sample(std::uint8_t low, std::uint8_t high) {
    return static_cast<short>(static_cast<std::uint16_t>(low | (high << 8)));
  }

  // Maps each compressed format to its libsndfile container and encoding. kWave, and any value
  // outside the enumerators, falls through to 16-bit PCM WAV.
  int SoundFileFormat() const {
    switch (format_) {
      case FileFormat::kFlac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
      case FileFormat::kOggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
      case FileFormat::kOpus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
      case FileFormat::kMp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
      case FileFormat::kWave:
        break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  }

  void Open() {
    if (file_ != nullptr || opened_) {
      return;
    }
    // opened_ is set before sf_open, so an open that failed or a file that was already closed is
    // never opened again, and never emptied again.
    opened_ = true;
    SF_INFO info{};
    info.samplerate = static_cast<int>(sample_rate_);
    info.channels = 1;
    info.format = SoundFileFormat();
    file_ = sf_open(path_.c_str(), SFM_WRITE, &info);
    if (file_ == nullptr) {
      throw OutputError(kExitFile, "cannot write \"" + path_ + "\" as " +
                                       std::string(FormatName(format_)) + ": " +
                                       sf_strerror(nullptr));
    }
  }

  std::string path_;
  FileFormat format_;
  std::uint32_t sample_rate_;
  SNDFILE* file_ = nullptr;
  bool opened_ = false;
  bool wrote_ = false;
  std::optional<std::uint8_t> carry_;
  std::vector<short> samples_;
};

}  // namespace

FileFormat FormatOfPath(std::string_view path) {
  const std::string extension = LowerExtension(path);
  if (extension == "flac") {
    return FileFormat::kFlac;
  }
  if (extension == "ogg" || extension == "oga") {
    return FileFormat::kOggVorbis;
  }
  if (extension == "opus") {
    return FileFormat::kOpus;
  }
  if (extension == "mp3") {
    return FileFormat::kMp3;
  }
  return FileFormat::kWave;
}

std::string_view FormatName(FileFormat format) {
  switch (format) {
    case FileFormat::kWave:
      return "WAV";
    case FileFormat::kFlac:
      return "FLAC";
    case FileFormat::kOggVorbis:
      return "Ogg Vorbis";
    case FileFormat::kOpus:
      return "Opus";
    case FileFormat::kMp3:
      return "MP3";
  }
  // A value outside the enumerators still gets a name.
  return "WAV";
}

std::unique_ptr<SpeechOutput> MakeRawOutput(int descriptor, std::string name) {
  return std::make_unique<RawOutput>(descriptor, std::move(name));
}

std::unique_ptr<SpeechOutput> MakeWaveStreamOutput(int descriptor, std::string name,
                                                   std::uint32_t sample_rate) {
  return std::make_unique<WaveStreamOutput>(descriptor, std::move(name), sample_rate);
}

std::unique_ptr<SpeechOutput> MakeFileOutput(std::string path, FileFormat format,
                                             std::uint32_t sample_rate,
                                             std::uint64_t max_wave_audio) {
  // max_wave_audio matters only to WAV; the compressed outputs here have no byte limit.
  if (format == FileFormat::kWave) {
    return std::make_unique<WaveFileOutput>(std::move(path), sample_rate, max_wave_audio);
  }
  return std::make_unique<SoundFileOutput>(std::move(path), format, sample_rate);
}

}  // namespace sorvelin::say
