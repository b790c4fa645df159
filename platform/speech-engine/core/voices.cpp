#include "core/voices.h"

#include <algorithm>
#include <array>

namespace msc {
namespace {

constexpr std::string_view kMandarinVoice = "cmn-latn-pinyin";
constexpr std::string_view kCantoneseVoice = "yue";
constexpr std::string_view kBritishVoice = "en";  // British English
constexpr std::string_view kAmericanVoice = "en-us";

using enum Language;
using enum Gender;
using enum Age;

// No two voices of one engine share language, variant and pitch. Dialect speakers without an
// eSpeak NG dialect speak Mandarin, each with a timbre of their own. The second line of a voice
// is how it speaks Mandarin, Cantonese and English: eSpeak NG's amplitude, which puts its peaks
// about 6 dB under full scale on the loudness benchmark's sentences, and the stage's gain that
// puts the speech at -18 dBFS active level at volume 5. The languages peak differently
// (Mandarin's tones highest), so one voice needs a different amplitude for each.
// clang-format off
constexpr std::array<Voice, 19> kVoices = {{
    {kChineseEngine, "xiaoyan", "Xiaoyan, young woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f2", 56, 60, 100,
     {{{37, +8.4}, {47, +6.0}, {53, +6.3}}}},
    {kChineseEngine, "xiaoyu", "Xiaoyu, young man", kMandarin, kMale, kYoung, kMandarinVoice, "m3", 48, 50, 100,
     {{{43, +9.6}, {43, +9.7}, {60, +7.9}}}},
    {kEnglishEngine, "Catherine", "Catherine, young woman", kEnglish, kFemale, kYoung, kBritishVoice, "f4", 55, 60, 100,
     {{{37, +9.3}, {46, +6.4}, {61, +4.7}}}},
    {kEnglishEngine, "henry", "Henry, young man", kEnglish, kMale, kYoung, kBritishVoice, "m1", 48, 50, 100,
     {{{39, +11.9}, {47, +10.4}, {61, +8.4}}}},
    {kPersonalisedEngine, "vixm", "Xiaomei, Cantonese woman", kCantonese, kFemale, kYoung, kCantoneseVoice, "f2", 55, 60, 100,
     {{{38, +8.4}, {48, +5.7}, {48, +7.3}}}},
    {kPersonalisedEngine, "vixl", "Xiaoli, Taiwanese Mandarin woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f4", 58, 70, 96,
     {{{37, +9.2}, {48, +5.9}, {53, +6.0}}}},
    {kPersonalisedEngine, "vixr", "Xiaorong, Sichuanese woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f1", 54, 65, 104,
     {{{36, +9.5}, {50, +6.0}, {54, +7.1}}}},
    {kPersonalisedEngine, "vixyun", "Xiaoyun, Northeastern woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f3", 50, 75, 104,
     {{{43, +9.8}, {53, +7.3}, {58, +6.8}}}},
    {kPersonalisedEngine, "vixk", "Xiaokun, Henanese man", kMandarin, kMale, kYoung, kMandarinVoice, "m2", 46, 55, 100,
     {{{45, +11.3}, {45, +11.2}, {63, +9.5}}}},
    {kPersonalisedEngine, "vixqiang", "Xiaoqiang, Hunanese man", kMandarin, kMale, kYoung, kMandarinVoice, "m6", 50, 60, 104,
     {{{41, +10.2}, {41, +10.3}, {58, +8.6}}}},
    {kPersonalisedEngine, "vixying", "Xiaoying, Shaanxi woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f1", 60, 55, 98,
     {{{36, +9.0}, {49, +6.1}, {56, +6.6}}}},
    {kPersonalisedEngine, "vixq", "Xiaoqin, young woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f2", 56, 60, 100,
     {{{37, +8.4}, {48, +5.6}, {53, +6.3}}}},
    {kPersonalisedEngine, "vixf", "Xiaofeng, young man", kMandarin, kMale, kYoung, kMandarinVoice, "m3", 48, 50, 100,
     {{{43, +9.6}, {43, +9.7}, {61, +7.9}}}},
    {kPersonalisedEngine, "vinn", "Nannan, girl", kMandarin, kFemale, kChild, kMandarinVoice, "f5", 92, 70, 100,
     {{{45, +6.4}, {59, +3.6}, {65, +4.9}}}},
    {kPersonalisedEngine, "vixjia", "Xiaojia, teenage girl", kMandarin, kFemale, kTeen, kMandarinVoice, "f4", 88, 65, 102,
     {{{38, +7.9}, {53, +3.7}, {52, +5.3}}}},
    {kPersonalisedEngine, "vitch", "Tianchang, young woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f3", 58, 55, 100,
     {{{44, +8.9}, {50, +7.4}, {58, +6.9}}}},
    {kPersonalisedEngine, "vils", "Laosun, old man", kMandarin, kMale, kOld, kMandarinVoice, "m7", 18, 35, 88,
     {{{36, +11.4}, {51, +8.2}, {54, +8.9}}}},
    {kPersonalisedEngine, "viterry", "Terry, young woman, English", kEnglish, kFemale, kYoung, kAmericanVoice, "f3", 52, 60, 100,
     {{{42, +9.6}, {51, +7.3}, {63, +6.0}}}},
    {kPersonalisedEngine, "viyping", "Yanping, expressive woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f2", 60, 95, 100,
     {{{37, +8.2}, {46, +5.9}, {52, +6.0}}}},
}};
// clang-format on

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::span<const Voice> AllVoices() {
  return kVoices;
}

const Voice* FindVoice(std::string_view engine, std::string_view code) {
  const auto it = std::ranges::find_if(kVoices, [&](const Voice& v) {
    return v.engine == engine && EqualsIgnoringAsciiCase(v.code, code);
  });
  return it == kVoices.end() ? nullptr : &*it;
}

bool IsKnownEngine(std::string_view engine) {
  return engine == kChineseEngine || engine == kEnglishEngine || engine == kPersonalisedEngine;
}

}  // namespace msc
