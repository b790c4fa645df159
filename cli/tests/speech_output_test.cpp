// The outputs of sorvelin-say, written piece by piece: a WAV file is complete after every piece
// and stops whole at its size limit, a pipe gets a WAV of unknown length, compressed files keep
// every sample however the bytes are cut.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/speech_output.h"
#include "wave/wave_header.h"

namespace sorvelin::say {
namespace {

// Returns `count` 16-bit little-endian samples, which is 2 × count bytes, so Samples(1000) is 2000
// bytes. The subtraction wraps in size_t, and the cast keeps the low 16 bits. For i = 1, 7919 −
// 10000 gives −2081 (0xF7DF), stored as DF F7. The values vary, so a byte that is dropped or
// shifted changes the decoded audio.
std::vector<std::uint8_t> Samples(std::size_t count) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    const auto sample = static_cast<std::int16_t>((i * 7919) % 20000 - 10000);
    bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
  }
  return bytes;
}

// Reads a 32-bit little-endian number, going from the fourth byte down and shifting each byte in.
// For example, bytes 10 00 00 00 give 16.
std::uint32_t NumberAt(const QByteArray& bytes, int at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

// Returns an empty array when the file cannot be opened, so a missing file fails the checks that
// follow instead of throwing.
QByteArray FileBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A WAV is complete when both size fields agree with the file's real length. For 2000 bytes of
// audio, the RIFF size must be 2036 and the data size 2000.
bool IsCompleteWave(const QByteArray& file) {
  const auto audio = static_cast<std::uint32_t>(file.size()) - kWaveHeaderSize;
  return file.startsWith("RIFF") && NumberAt(file, 4) == audio + 36 && NumberAt(file, 40) == audio;
}

class OutputTest : public ::testing::Test {
 protected:
  // Each test gets its own temporary folder, which QTemporaryDir deletes when the fixture is
  // destroyed.
  std::string Path(const char* name) const { return directory_.filePath(name).toStdString(); }
  QTemporaryDir directory_;
};

struct FormatCase {
  const char* path;
  FileFormat format;
};

class FormatOfPathTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatOfPathTest, TakesTheFormatFromTheExtension) {
  EXPECT_EQ(FormatOfPath(GetParam().path), GetParam().format);
}

// The extension is matched without regard to case. It is taken only from the last path component
// ("dir.mp3/speech"), and a name that is only ".mp3", or an unknown extension, falls back to WAV.
INSTANTIATE_TEST_SUITE_P(Paths, FormatOfPathTest,
                         ::testing::Values(FormatCase{"a.wav", FileFormat::kWave},
                                           FormatCase{"a.flac", FileFormat::kFlac},
                                           FormatCase{"A.FLAC", FileFormat::kFlac},
                                           FormatCase{"a.ogg", FileFormat::kOggVorbis},
                                           FormatCase{"a.oga", FileFormat::kOggVorbis},
                                           FormatCase{"a.opus", FileFormat::kOpus},
                                           FormatCase{"a.mp3", FileFormat::kMp3},
                                           FormatCase{"speech", FileFormat::kWave},
                                           FormatCase{"dir.mp3/speech", FileFormat::kWave},
                                           FormatCase{".mp3", FileFormat::kWave},
                                           FormatCase{"a.txt", FileFormat::kWave}),
                         [](const auto& info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so every other character becomes '_'. For example, "dir.mp3/speech"
                           // becomes "dir_mp3_speech", and "A.FLAC" and "a.flac" stay distinct as
                           // "A_FLAC" and "a_flac".
                           std::string name;
                           for (const char c : std::string(info.param.path)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST_F(OutputTest, AWaveFileIsCompleteAfterEveryPiece) {
  const std::string path = Path("out.wav");
  auto output = MakeFileOutput(path, FileFormat::kWave, 16000);
  const std::vector<std::uint8_t> samples = Samples(1000);
  // 600 of the 2000 bytes, then the remaining 1400, so a piece can arrive in more than one write.
  output->Write(std::span(samples).first(600));
  output->Write(std::span(samples).subspan(600));
  // After PieceDone the file on disk must already hold consistent headers, without waiting for
  // Finish.
  output->PieceDone();
  QByteArray file = FileBytes(path);
  EXPECT_TRUE(IsCompleteWave(file));
  EXPECT_EQ(file.size(), static_cast<qsizetype>(kWaveHeaderSize + samples.size()));
  // This second piece has no PieceDone; Finish alone must complete the headers for 4000 bytes of
  // audio.
  output->Write(samples);
  output->Finish();
  file = FileBytes(path);
  EXPECT_TRUE(IsCompleteWave(file));
  EXPECT_EQ(file.size(), static_cast<qsizetype>(kWaveHeaderSize + 2 * samples.size()));
}

TEST_F(OutputTest, AWaveFileStopsWholeAtItsLimitAndNamesTheCompressedFormats) {
  const std::string path = Path("out.wav");
  // The last argument caps the audio at 100 bytes. Samples(32) is 64 bytes, so the first write
  // fits, and the second would reach 128.
  auto output = MakeFileOutput(path, FileFormat::kWave, 16000, 100);
  const std::vector<std::uint8_t> samples = Samples(32);
  output->Write(samples);
  try {
    // Only 36 of these 64 bytes fit under the cap. The write must throw, yet the file still ends
    // with exactly 100 bytes of audio.
    output->Write(samples);
    ADD_FAILURE() << "no error at the limit";
  } catch (const OutputError& error) {
    EXPECT_EQ(error.exit_code(), kExitFile);
    EXPECT_NE(std::string(error.what()).find("4 GiB"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(".flac, .ogg, .opus or .mp3"), std::string::npos);
  }
  // Finish is still called after the error, and it must leave headers that agree with the 100
  // bytes.
  output->Finish();
  const QByteArray file = FileBytes(path);
  EXPECT_TRUE(IsCompleteWave(file));
  EXPECT_EQ(file.size(), static_cast<qsizetype>(kWaveHeaderSize + 100));
}

// Speech without a sample still gives a file that opens: empty, or one silent sample where the
// encoder writes nothing without samples.
TEST_F(OutputTest, NoSpeechGivesAFileThatOpens) {
  // Each format is finished without a single write. Only .wav must decode to no frames; the
  // compressed formats may decode to up to 1200.
  for (const char* name : {"empty.wav", "empty.flac", "empty.ogg", "empty.opus", "empty.mp3"}) {
    const std::string path = Path(name);
    // Even with no samples, the sample rate of 8000 must be recorded in the file.
    MakeFileOutput(path, FormatOfPath(path), 8000)->Finish();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << name << ": " << sf_strerror(nullptr);
    EXPECT_LE(info.frames, std::string_view(name).ends_with(".wav") ? 0 : 1200) << name;
    EXPECT_EQ(info.samplerate, 8000);
    sf_close(file);
  }
}

// Creating the output alone does not create the file. The file appears only at the first Write.
TEST_F(OutputTest, NothingIsMadeBeforeTheFirstSamples) {
  const std::string path = Path("out.wav");
  auto output = MakeFileOutput(path, FileFormat::kWave, 16000);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(OutputTest, AFileThatCannotBeMadeSaysWhichAndWhy) {
  // Because nothing is created until the first Write, the error for a missing folder comes from
  // that Write. It must name the full path, both for the WAV writer and for the Opus writer.
  for (const char* name : {"missing/out.wav", "missing/out.opus"}) {
    const std::string path = Path(name);
    auto output = MakeFileOutput(path, FormatOfPath(path), 16000);
    try {
      output->Write(Samples(10));
      ADD_FAILURE() << "no error for " << name;
    } catch (const OutputError& error) {
      EXPECT_EQ(error.exit_code(), kExitFile);
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
}

// FLAC keeps every sample, also when a write ends in the middle of one.
TEST_F(OutputTest, ACompressedFileKeepsSamplesCutBetweenWrites) {
  const std::string path = Path("out.flac");
  auto output = MakeFileOutput(path, FileFormat::kFlac, 16000);
  const std::vector<std::uint8_t> samples = Samples(5000);
  for (std::size_t at = 0; at < samples.size();) {
    // Writes alternate between 333 bytes and 1 byte: 333 at 0, 1 at 333, then 333 at 334, and so
    // on. Every write ends halfway through a sample, and the last one is cut short by the bytes
    // that remain.
    const std::size_t size = std::min<std::size_t>(at % 2 == 0 ? 333 : 1, samples.size() - at);
    output->Write(std::span(samples).subspan(at, size));
    at += size;
  }
  output->Finish();
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<short> decoded(static_cast<std::size_t>(info.frames));
  EXPECT_EQ(sf_read_short(file, decoded.data(), info.frames), info.frames);
  sf_close(file);
  // 10000 bytes must decode to exactly 5000 samples; none may be lost or added.
  ASSERT_EQ(decoded.size(), samples.size() / 2);
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    // Both sides are compared as uint16, so that the short from the decoder and the int rebuilt
    // from the byte pair match whatever their sign.
    ASSERT_EQ(static_cast<std::uint16_t>(decoded[i]),
              static_cast<std::uint16_t>(samples[2 * i] | samples[2 * i + 1] << 8))
        << "sample " << i;
  }
}

TEST_F(OutputTest, AWaveStreamOnAPipeHasAnUnknownLength) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  {
    // The text passed after the descriptor names the destination in error messages;
    // AClosedPipeIsAWriteError looks for it.
    auto output = MakeWaveStreamOutput(pipe_ends[1], "to the pipe", 16000);
    output->Write(Samples(10));
    output->PieceDone();
    output->Finish();
  }
  ::close(pipe_ends[1]);
  QByteArray read(1000, '\0');
  // The output was destroyed, and the write end closed, before this read, and 64 KB or less fits
  // in a pipe. One read therefore sees all of it: the header plus the 20 bytes of Samples(10).
  const ssize_t count = ::read(pipe_ends[0], read.data(), read.size());
  ::close(pipe_ends[0]);
  ASSERT_EQ(count, static_cast<ssize_t>(kWaveHeaderSize + 20));
  // A pipe cannot be rewound, so both size fields stay at the largest value as the marker for an
  // unknown length.
  EXPECT_EQ(NumberAt(read, 4), 0xFFFFFFFFu);
  EXPECT_EQ(NumberAt(read, 40), 0xFFFFFFFFu);
}

TEST_F(OutputTest, AWaveStreamIntoAFileIsCompletedAtTheEnd) {
  const std::string path = Path("redirected.wav");
  // Nothing is written through this FILE, so no buffered bytes get mixed with those written to its
  // descriptor.
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  {
    // On a regular file the stream output can finish the header with the real sizes, unlike on a
    // pipe.
    auto output = MakeWaveStreamOutput(fileno(file), "to standard output", 16000);
    output->Write(Samples(10));
    output->Finish();
  }
  std::fclose(file);
  const QByteArray bytes = FileBytes(path);
  EXPECT_TRUE(IsCompleteWave(bytes));
  EXPECT_EQ(bytes.size(), static_cast<qsizetype>(kWaveHeaderSize + 20));
}

TEST_F(OutputTest, AClosedPipeIsAWriteError) {
  // As in the program: a write error, not the end of the process.
  std::signal(SIGPIPE, SIG_IGN);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);
  // The read end is already closed, so the first Write finds no reader and must throw OutputError
  // with the file exit code.
  auto output = MakeRawOutput(pipe_ends[1], "to standard output");
  try {
    output->Write(Samples(10));
    ADD_FAILURE() << "no error";
  } catch (const OutputError& error) {
    EXPECT_EQ(error.exit_code(), kExitFile);
    EXPECT_NE(std::string(error.what()).find("cannot write to standard output"), std::string::npos);
  }
  ::close(pipe_ends[1]);
}

}  // namespace
}  // namespace sorvelin::say
