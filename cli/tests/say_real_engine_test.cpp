// sorvelin-say with the real speech engine in the build's run directory: what each setting does
// to the speech itself. Skipped while the run directory holds no engine library.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "cli/exit_codes.h"
#include "say_process.h"
#include "wave/wave_image_reader.h"

namespace sorvelin::say {
namespace {

// Samples decoded from a WAV file as signed 16-bit values, with their sample rate.
struct Speech {
  std::uint32_t rate = 0;
  std::vector<std::int16_t> samples;

  // The length in seconds: 32000 samples at 16000 Hz give 2.0. A rate of 0, from a file that could
  // not be read, gives 0.
  double Seconds() const { return rate == 0 ? 0 : static_cast<double>(samples.size()) / rate; }
  // The root mean square of all samples. It is 0 when there are none.
  double Rms() const {
    double sum = 0;
    for (const std::int16_t s : samples)
      sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
  }
  // The level of the quietest tenth of a second: the floor that a background sound raises.
  double QuietestWindowRms() const {
    // 1600 samples at 16000 Hz. Only whole windows are measured, so a shorter tail at the end is
    // ignored.
    const std::size_t window = rate / 10;
    // If not even one whole window fits, this value is returned unchanged.
    double quietest = 1e9;
    for (std::size_t start = 0; window > 0 && start + window <= samples.size(); start += window) {
      double sum = 0;
      for (std::size_t i = start; i < start + window; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
      }
      quietest = std::min(quietest, std::sqrt(sum / static_cast<double>(window)));
    }
    return quietest;
  }
};

// Uses the program and engine library already in the build's run directory, not copies of them.
class RealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_dir_ = qEnvironmentVariable("SORVELIN_RUN_DIR");
    if (!QFile::exists(QDir(run_dir_).filePath("msc.dll"))) {
      // GTEST_SKIP in SetUp skips the test body, so a build without the engine reports skipped
      // instead of failed.
      GTEST_SKIP() << "no speech engine library in " << run_dir_.toStdString()
                   << "; these cases need the real engine (msc.dll)";
    }
    ASSERT_TRUE(work_dir_.isValid());
  }

  // Each call writes speech.wav in the work folder and decodes it into 16-bit samples.
  Speech Speak(const QStringList& arguments, const QString& text) {
    const QString file = QDir(work_dir_.path()).filePath("speech.wav");
    // Removed first, so a file left by an earlier call cannot pass for this call's output.
    QFile::remove(file);
    const testing::Outcome outcome = testing::RunProgram(
        QDir(run_dir_).filePath("sorvelin-say"),
        QStringList{"-o", file} + arguments + QStringList{"--", text}, work_dir_.path());
    // EXPECT, not ASSERT, so the file is still read and the failure report shows what came out.
    EXPECT_EQ(outcome.exit_code, kExitOk) << outcome;
    const QByteArray image = testing::ReadAll(file);
    WaveContents contents;
    Speech speech;
    if (ReadWave(std::span(reinterpret_cast<const std::uint8_t*>(image.data()),
                           static_cast<std::size_t>(image.size())),
                 contents) != WaveStatus::kOk) {
      ADD_FAILURE() << "not a wave file: " << file.toStdString();
      // On failure the Speech comes back empty with rate 0, and the caller's checks fail on it.
      return speech;
    }
    speech.rate = contents.format.sample_rate;
    // An odd trailing byte is dropped by the division.
    speech.samples.resize(contents.samples.size() / 2);
    for (std::size_t i = 0; i < speech.samples.size(); ++i) {
      speech.samples[i] =
          static_cast<std::int16_t>(contents.samples[2 * i] | (contents.samples[2 * i + 1] << 8));
    }
    return speech;
  }

  QString run_dir_;
  QTemporaryDir work_dir_;
};

const QString kChinese = QString::fromUtf8("今天天气很好，我们一起去公园散步吧。");
const QString kEnglish =
    QStringLiteral("The weather is fine today, let us take a walk in the park.");

// Each case speaks twice, once with the defaults (or a stated baseline) and once with the setting,
// and compares what came out.
struct EffectCase {
  const char* name;
  QStringList baseline;
  QStringList changed;
  QString text;
  // Called with the baseline reading first and the changed reading second.
  std::function<void(const Speech& baseline, const Speech& changed)> check;
};

void PrintTo(const EffectCase& c, std::ostream* out) {
  *out << c.name;
}

void Differ(const Speech& a, const Speech& b) {
  EXPECT_FALSE(a.samples.empty());
  EXPECT_FALSE(b.samples.empty());
  // Compared sample by sample: any single difference is enough.
  EXPECT_NE(a.samples, b.samples);
}

// The same words: the speech engine carries a little state (pitch flutter, echo) from one
// utterance to the next, so two readings of one text match in length and level, not sample by
// sample.
void Same(const Speech& a, const Speech& b) {
  EXPECT_FALSE(a.samples.empty());
  // Within 3% of the length: for 2.0 s, between 1.94 and 2.06 s.
  EXPECT_NEAR(b.Seconds(), a.Seconds(), 0.03 * a.Seconds());
  // Within 15% of the level.
  EXPECT_NEAR(b.Rms(), a.Rms(), 0.15 * a.Rms());
}

class SettingEffectOnSpeechTest : public RealEngineTest,
                                  public ::testing::WithParamInterface<EffectCase> {};

TEST_P(SettingEffectOnSpeechTest, ChangesTheSpeech) {
  const EffectCase& c = GetParam();
  // The two readings come from two separate runs of the program.
  const Speech baseline = Speak(c.baseline, c.text);
  const Speech changed = Speak(c.changed, c.text);
  c.check(baseline, changed);
}

INSTANTIATE_TEST_SUITE_P(
    EachSetting, SettingEffectOnSpeechTest,
    ::testing::Values(
        EffectCase{"Engine", {}, {"--engine", "intp65_en"}, kEnglish, Differ},
        EffectCase{"Speaker", {}, {"--speaker", "xiaoyu"}, kChinese, Differ},
        EffectCase{"FasterIsShorter",
                   {},
                   {"--speed", "10"},
                   kChinese,
                   [](const Speech& normal, const Speech& fast) {
                     // At least 10% shorter than the default speed.
                     EXPECT_LT(fast.Seconds(), 0.9 * normal.Seconds());
                   }},
        EffectCase{"SlowerIsLonger",
                   {},
                   {"--speed", "0"},
                   kChinese,
                   [](const Speech& normal, const Speech& slow) {
                     EXPECT_GT(slow.Seconds(), 1.1 * normal.Seconds());
                   }},
        EffectCase{"VolumeZeroIsSilent",
                   {},
                   {"--volume", "0"},
                   kChinese,
                   [](const Speech& normal, const Speech& silent) {
                     // Below 1% of the normal level, plus 1: for a normal RMS of 3000, below 31.
                     EXPECT_LT(silent.Rms(), 0.01 * normal.Rms() + 1);
                   }},
        EffectCase{"LouderVolume",
                   {},
                   {"--volume", "10"},
                   kChinese,
                   [](const Speech& normal, const Speech& loud) {
                     EXPECT_GT(loud.Rms(), 1.1 * normal.Rms());
                   }},
        EffectCase{"SsmlMarkupIsReadAsMarkup",
                   {},
                   {"--text-type", "ssml"},
                   QString::fromUtf8("<speak>你好<break time=\"1000ms\"/>世界</speak>"),
                   Differ},
        EffectCase{"Utf8CarriesTheSameText", {}, {"--encoding", "UTF8"}, kChinese, Same},
        EffectCase{"UnicodeCarriesTheSameText", {}, {"--encoding", "UNICODE"}, kChinese, Same},
        EffectCase{"Gb18030CarriesTheSameText", {}, {"--encoding", "GB18030"}, kChinese, Same},
        EffectCase{"Big5CarriesTheSameText",
                   {},
                   {"--encoding", "BIG5"},
                   QString::fromUtf8("你好世界。"),
                   Same},
        EffectCase{"BackgroundSoundFillsThePauses",
                   {},
                   {"--background", "1"},
                   kChinese,
                   [](const Speech& plain, const Speech& background) {
                     EXPECT_GT(background.QuietestWindowRms(), plain.QuietestWindowRms() + 10);
                   }},
        EffectCase{"AudioEncodingRoundTrip",
                   {"--audio-encoding", "raw"},
                   {},
                   kChinese,
                   [](const Speech& raw, const Speech& speex) {
                     Differ(raw, speex);
                     EXPECT_NEAR(speex.Seconds(), raw.Seconds(), 0.2 * raw.Seconds());
                   }},
        EffectCase{"CompressionLevel", {"--level", "0"}, {"--level", "10"}, kChinese, Differ},
        EffectCase{"FormatSampleRate",
                   {},
                   {"--format", "8000"},
                   kChinese,
                   [](const Speech& wide, const Speech& narrow) {
                     // The rate comes from the decoded header: 8000 Hz must hold about the same
                     // duration, so it has half as many samples.
                     EXPECT_EQ(wide.rate, 16000u);
                     EXPECT_EQ(narrow.rate, 8000u);
                     EXPECT_NEAR(narrow.Seconds(), wide.Seconds(), 0.1 * wide.Seconds());
                   }}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

// One process or several: the pieces come out in the same order, each as long as the other
// reading of it (the engine's own state from one utterance to the next keeps them from matching
// sample by sample).
TEST_F(RealEngineTest, ALongTextIsSpokenWholeIntoOneFileByOneOrTwoWorkers) {
  // One reading of a single sentence, the unit against which the chapter's length is judged.
  const Speech sentence = Speak({}, kChinese);
  QString chapter;
  for (int i = 0; i < 80; ++i)
    chapter += kChinese;  // about 4 KB in GB2312: several pieces
  const Speech here = Speak({"--jobs", "1"}, chapter);
  // For a sentence of 4 s, the chapter must last more than 80 × 0.8 × 4 = 256 s, so no piece went
  // missing.
  EXPECT_GT(here.Seconds(), 80 * 0.8 * sentence.Seconds());
  const Speech workers = Speak({"--jobs", "2"}, chapter);
  // One worker and two give readings that match in length and level.
  Same(here, workers);
}

// A compressed file holds as much speech as the WAV file.
TEST_F(RealEngineTest, ACompressedFileHoldsTheWholeSpeech) {
  const Speech wave = Speak({}, kChinese);
  // Only the extension differs between runs, so the program must pick the output format from it.
  for (const char* name : {"speech.flac", "speech.ogg", "speech.opus", "speech.mp3"}) {
    const QString file = QDir(work_dir_.path()).filePath(name);
    const testing::Outcome outcome = testing::RunProgram(
        QDir(run_dir_).filePath("sorvelin-say"), {"-o", file, "--", kChinese}, work_dir_.path());
    ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.toLocal8Bit().constData(), SFM_READ, &info);
    // With a null handle, sf_strerror reports why the last sf_open failed.
    ASSERT_NE(sound, nullptr) << name << ": " << sf_strerror(nullptr);
    sf_close(sound);
    // The duration comes from libsndfile's frame count and rate. It must match the WAV reading
    // within 3%.
    EXPECT_NEAR(static_cast<double>(info.frames) / info.samplerate, wave.Seconds(),
                0.03 * wave.Seconds())
        << name;
  }
}

}  // namespace
}  // namespace sorvelin::say
