// Hostile text through the window, pasted into the text box and spoken by the engine of the run
// directory: texts over and at the engine's size limit, texts with nothing to speak, characters
// that the sent encoding cannot hold, and every text encoding against text that does not fit it.
// Whatever comes in, the run ends with its status text, speech where there is something to speak,
// and the text box as the user left it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <functional>
#include <ostream>

#include "outside/text_codec.h"
#include "pipeline/status_texts.h"
#include "real_engine_fixture.h"
#include "window_fixture.h"

namespace sorvelin {
namespace {

// Plain Chinese with punctuation, every character two bytes as sent.
const QString kSentence = QStringLiteral("今天天气很好，我们一起去公园散步吧。");

// Lines of Chinese text that go out as exactly `bytes` bytes under the default encoding: each
// character counts 2, each line break 2 (carriage return and line feed); an odd count ends in "a".
QString ChineseOfSentBytes(int bytes) {
  QString text;
  int size = 0;
  int column = 0;
  while (size + 2 <= bytes) {
    if (column == 40 && size + 4 <= bytes) {
      text += QLatin1Char('\n');
      size += 2;
      column = 0;
      continue;
    }
    text += kSentence.at(column % kSentence.size());
    size += 2;
    ++column;
  }
  if (size < bytes) {
    text += QLatin1Char('a');
  }
  return text;
}

// A paste of random characters: any code point but NUL and the surrogates, the same every run.
QString BinaryPaste(int count) {
  QRandomGenerator random(20240611);
  QString text;
  while (count > 0) {
    const auto code = static_cast<char32_t>(random.bounded(1u, 0x110000u));
    if (code >= 0xD800 && code <= 0xDFFF) {
      continue;
    }
    text += QString::fromUcs4(&code, 1);
    --count;
  }
  return text;
}

enum class Heard {
  kNothing,     // the run ended before a wave was made
  kHeaderOnly,  // a wave of 44 bytes: the engine had nothing to speak
  kSilence,     // a wave with nothing audible in it
  kSpeech,      // a wave with audible speech
};

// Whether two waves of the engine hold the same speech. The engine's threads may cut the audio
// into blocks differently from one session to the next, which moves its length by a few samples,
// so the waves are compared by length and level, not byte for byte; a text read in the wrong
// encoding differs in both by far more.
::testing::AssertionResult SoundAlike(const std::vector<std::uint8_t>& a,
                                      const std::vector<std::uint8_t>& b) {
  const double length_a = static_cast<double>(a.size());
  const double length_b = static_cast<double>(b.size());
  const double level_a = testing::SpeechLevel(a);
  const double level_b = testing::SpeechLevel(b);
  if (std::abs(length_a - length_b) > 0.01 * std::max(length_a, length_b) + 1600 ||
      std::abs(level_a - level_b) > 0.1 * std::max(level_a, level_b)) {
    return ::testing::AssertionFailure() << a.size() << " bytes at level " << level_a << " against "
                                         << b.size() << " bytes at level " << level_b;
  }
  return ::testing::AssertionSuccess();
}

struct HostileCase {
  const char* name;
  std::function<QString()> text;
  const char* encoding;  // the 组合框_文本编码 choice
  const char* status;
  Heard heard;
  // When set: the same text, as the encoding can hold it, sent in UTF8, must sound the same.
  std::function<QString()> sounds_like;
  int sent_bytes = -1;  // when not -1, the length of the text put
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    if (!testing::RealEngine::Available()) {
      GTEST_SKIP() << "no speech engine library at " << testing::RealEngine::LibraryPath();
    }
    engine_ = std::make_unique<testing::RealEngine>();
    window_ = std::make_unique<testing::TestWindow>();
    window().OnMainWindowCreated();
    window().ShowCentred();
    ASSERT_EQ(window().StatusText().toStdString(), status::kConnected);
  }
  void TearDown() override {
    if (window_) {
      window().close();
    }
    window_.reset();
    engine_.reset();
  }

  MainWindow& window() { return window_->window; }
  QPlainTextEdit* TextBox() {
    return window().findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
  }

  // Pastes the text over the box's content, as a user would.
  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    TextBox()->selectAll();
    TextBox()->paste();
  }
  void ChooseEncoding(const char* encoding) {
    auto* list = window().findChild<QComboBox*>(QStringLiteral("组合框_文本编码"));
    list->setCurrentIndex(list->findText(QString::fromUtf8(encoding)));
    ASSERT_EQ(list->currentText(), QString::fromUtf8(encoding));
  }
  // Clicks the start button and returns the wave played by this run (empty when none).
  std::vector<std::uint8_t> Speak() {
    const std::size_t played = window_->player.played.size();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window().findChild<QPushButton*>(QStringLiteral("按钮_开始合成")),
                      Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 60000) << "a run must not hang";
    return window_->player.played.size() > played ? window_->player.played.back()
                                                  : std::vector<std::uint8_t>{};
  }

  std::unique_ptr<testing::RealEngine> engine_;
  std::unique_ptr<testing::TestWindow> window_;
};

TEST_P(HostileInputTest, EndsWithItsOutcomeAndKeepsTheText) {
  const HostileCase& c = GetParam();
  ChooseEncoding(c.encoding);
  Paste(c.text());
  const QString before = TextBox()->toPlainText();

  const std::vector<std::uint8_t> wave = Speak();

  EXPECT_EQ(window().StatusText().toStdString(), c.status);
  EXPECT_EQ(TextBox()->toPlainText(), before) << "the text box lost or changed text";
  if (c.sent_bytes != -1) {
    ASSERT_FALSE(engine_->Recorded().text_put_lengths.empty());
    EXPECT_EQ(engine_->Recorded().text_put_lengths.back(), c.sent_bytes);
  }
  switch (c.heard) {
    case Heard::kNothing:
      EXPECT_TRUE(wave.empty()) << wave.size() << " bytes played";
      break;
    case Heard::kHeaderOnly:
      EXPECT_EQ(wave.size(), 44u) << "level " << testing::SpeechLevel(wave);
      break;
    case Heard::kSilence:
      EXPECT_LT(testing::SpeechLevel(wave), 50.0);
      break;
    case Heard::kSpeech:
      EXPECT_GT(wave.size(), 44u + 16000u) << "less than half a second";
      EXPECT_GT(testing::SpeechLevel(wave), 300.0);
      break;
  }
  if (c.sounds_like) {
    ChooseEncoding("UTF8");
    Paste(c.sounds_like());
    const std::vector<std::uint8_t> reference = Speak();
    EXPECT_EQ(window().StatusText().toStdString(), status::kGenerated);
    EXPECT_TRUE(SoundAlike(wave, reference)) << "the engine did not read the text as it was sent";
  }
}

QString Of(const char* utf8) {
  return QString::fromUtf8(utf8);
}
std::function<QString()> Text(const char* utf8) {
  return [utf8] { return Of(utf8); };
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileInputTest,
    ::testing::Values(
        HostileCase{"a_hundred_thousand_characters",
                    [] {
                      QString text;
                      while (text.size() < 100000)
                        text += kSentence + QLatin1Char('\n');
                      return text.left(100000);
                    },
                    "GB2312", status::kTextRefused, Heard::kNothing, nullptr},
        HostileCase{"exactly_the_engine_limit", [] { return ChineseOfSentBytes(2048); }, "GB2312",
                    status::kGenerated, Heard::kSpeech, nullptr, 2048},
        HostileCase{"one_byte_over_the_engine_limit", [] { return ChineseOfSentBytes(2049); },
                    "GB2312", status::kTextRefused, Heard::kNothing, nullptr, 2049},
        HostileCase{"a_single_character", Text("好"), "GB2312", status::kGenerated, Heard::kSpeech,
                    nullptr, 2},
        HostileCase{"only_control_characters",
                    Text("\x01\x02\x03\x07\x08\x0B\x0C\x0E\x1B\x1F\x7F\xC2\x85\xC2\x9F"), "GB2312",
                    status::kGenerated, Heard::kHeaderOnly, nullptr},
        HostileCase{"only_line_breaks", Text("\n\n\n\n"), "GB2312", status::kGenerated,
                    Heard::kHeaderOnly, nullptr, 8},
        // Rare characters go out in four bytes each and are read out, as the engine does with
        // characters that it has no reading for.
        HostileCase{"beyond_gbk", Text("𠀀𠀁𠀂𪚥"), "GB2312", status::kGenerated, Heard::kSpeech,
                    nullptr, 16},
        // The engine's voices have no words for pictures.
        HostileCase{"emoji", Text("😀👍🎉"), "GB2312", status::kGenerated, Heard::kSilence, nullptr,
                    12},
        // GB2312 holds neither script: the engine gets question marks, which are punctuation, and
        // says nothing.
        HostileCase{"right_to_left", Text("مرحبا بالعالم שלום עולם"), "GB2312", status::kGenerated,
                    Heard::kHeaderOnly, nullptr},
        HostileCase{"a_binary_paste", [] { return BinaryPaste(400); }, "GB2312", status::kGenerated,
                    Heard::kSpeech, nullptr},
        // Each text encoding against text it cannot hold, or holds in bytes that read as
        // another encoding.
        HostileCase{"auto_with_gb_bytes_that_read_as_utf8", Text("一"), "AUTO", status::kGenerated,
                    Heard::kSpeech, Text("一")},
        HostileCase{"gb2312_beyond_its_table", Text("中文繁體😀𠀀"), "GB2312", status::kGenerated,
                    Heard::kSpeech, Text("中文繁體😀𠀀")},
        HostileCase{"gbk_beyond_its_table", Text("中文繁體😀𠀀"), "GBK", status::kGenerated,
                    Heard::kSpeech, Text("中文繁體😀𠀀")},
        HostileCase{"big5_with_simplified_characters_and_emoji", Text("中文这们是😀"), "BIG5",
                    status::kGenerated, Heard::kSpeech, Text("中文??是?")},
        HostileCase{"unicode_beyond_the_basic_plane", Text("中文😀𠀀"), "UNICODE",
                    status::kGenerated, Heard::kSpeech, Text("中文😀𠀀")},
        HostileCase{"gb18030_beyond_the_basic_plane", Text("中文😀𠀀"), "GB18030",
                    status::kGenerated, Heard::kSpeech, Text("中文😀𠀀")},
        HostileCase{"utf8_with_a_lone_surrogate",
                    [] { return Of("中文") + QChar(0xD800) + Of("好"); }, "UTF8",
                    status::kGenerated, Heard::kSpeech, Text("中文?好")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvelin
