// The fixed choices of the ten settings lists, their defaults, and what each choice means: the
// engine and voice codes, whether a text type is SSML, the encoding a text goes out in, the sample
// rate of an audio format. A choice's list text and its meaning sit in one row, so the list that
// the user sees and what reaches the engine cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "settings/text_encoding.h"

namespace sorvelin {

struct Speaker {
  std::string_view text;
  std::string_view voice_code;
};

struct EngineType {
  std::string_view text;
  std::string_view code;
  std::span<const Speaker> speakers;
  std::string_view default_speaker;
};

// The Chinese engine's two speakers are written with ASCII parentheses; every other speaker
// uses the full-width "（" and "）".
inline constexpr std::array<Speaker, 2> kChineseSpeakers = {{
    {"小妍(青年女声)", "xiaoyan"},
    {"小宇(青年男声)", "xiaoyu"},
}};

inline constexpr std::array<Speaker, 2> kEnglishSpeakers = {{
    {"Catherine（英文女声）", "Catherine"},
    {"henry（英文男声）", "henry"},
}};

inline constexpr std::array<Speaker, 15> kPersonalisedSpeakers = {{
    {"小梅（粤语）", "vixm"},
    {"小莉（台湾普通话）", "vixl"},
    {"小蓉（四川话）", "vixr"},
    {"小芸（东北话）", "vixyun"},
    {"小坤（河南话）", "vixk"},
    {"小强（湖南话）", "vixqiang"},
    {"小莹（陕西话）", "vixying"},
    {"小芹（青年女声）", "vixq"},
    {"小峰（青年男声）", "vixf"},
    {"楠楠（童年女声）", "vinn"},
    {"小佳（少年女声）", "vixjia"},
    {"天畅（青年女声）", "vitch"},
    {"老孙（老年男声）", "vils"},
    {"Terry（青年女英文）", "viterry"},
    {"艳萍（带语气）", "viyping"},
}};

inline constexpr std::array<EngineType, 3> kEngineTypes = {{
    {"中文合成引擎", "intp65", kChineseSpeakers, "小妍(青年女声)"},
    {"英文合成引擎", "intp65_en", kEnglishSpeakers, "Catherine（英文女声）"},
    {"个性化语音引擎", "vivi21", kPersonalisedSpeakers, "小芹（青年女声）"},
}};

struct TextType {
  std::string_view text;
  std::string_view code;
  bool ssml;
};

inline constexpr std::array<TextType, 2> kTextTypes = {{
    {"普通格式文本", "text", false},
    {"ssml格式文本", "ssml", true},
}};

// Speed and volume offer the numerals "0" … "10", each at the index of its value.
inline constexpr int kSpeedVolumeMax = 10;

struct TextEncodingChoice {
  std::string_view text;
  TextEncoding encoding;  // how the text's bytes are written
  // The engine works the encoding out from the bytes (AUTO): a byte-order mark, else UTF-8 when
  // the bytes are valid UTF-8, else GB18030.
  bool detected_by_engine;
};

// GB2312, GBK and GB18030 go out in the ANSI code page, and so does AUTO.
inline constexpr std::array<TextEncodingChoice, 7> kTextEncodings = {{
    {"AUTO", TextEncoding::kAnsiCodePage, true},
    {"GB2312", TextEncoding::kAnsiCodePage, false},
    {"GBK", TextEncoding::kAnsiCodePage, false},
    {"BIG5", TextEncoding::kBig5, false},
    {"UNICODE", TextEncoding::kUtf16Le, false},
    {"GB18030", TextEncoding::kAnsiCodePage, false},
    {"UTF8", TextEncoding::kUtf8, false},
}};
inline constexpr std::array<std::string_view, 2> kBackgroundSounds = {"0", "1"};
// Index 0, "raw", is the one encoding without a compression level.
inline constexpr std::array<std::string_view, 7> kAudioEncodings = {
    "raw", "amr", "amr-fx", "amr-wb", "amr-wb-fx", "speex", "speex-wb"};

struct AudioFormat {
  std::string_view text;
  std::string_view rate_text;  // the rate alone, as the command line accepts it
  std::uint32_t sample_rate;
};

inline constexpr std::array<AudioFormat, 2> kAudioFormats = {{
    {"audio/L16;rate=8000", "8000", 8000},
    {"audio/L16;rate=16000", "16000", 16000},
}};
// The rate of the wave when the audio format list has no selection.
inline constexpr std::uint32_t kFallbackSampleRate = 16000;

// The compression levels offered for an audio encoding, decided by its first three characters.
struct CompressionLevels {
  std::string_view encoding_prefix;
  int max_level;  // levels "0" … max_level; -1 for the single item "无压缩"
  std::string_view default_level;
};

inline constexpr std::string_view kNoCompression = "无压缩";

inline constexpr std::array<CompressionLevels, 3> kCompressionLevels = {{
    {"raw", -1, kNoCompression},
    {"amr", 7, "5"},
    {"spe", 10, "7"},
}};

// The defaults, in the order in which they are selected.
inline constexpr std::string_view kDefaultEngineType = "中文合成引擎";
inline constexpr std::string_view kDefaultSpeed = "5";
inline constexpr std::string_view kDefaultVolume = "5";
inline constexpr std::string_view kDefaultTextType = "普通格式文本";
inline constexpr std::string_view kDefaultTextEncoding = "GB2312";
inline constexpr std::string_view kDefaultBackgroundSound = "0";
inline constexpr std::string_view kDefaultAudioEncoding = "speex";
inline constexpr std::string_view kDefaultAudioFormat = "audio/L16;rate=16000";

}  // namespace sorvelin
