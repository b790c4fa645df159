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
// eSpeak NG dialect speak Mandarin, each with a timbre of their own.
// clang-format off
constexpr std::array<Voice, 19> kVoices = {{
    {kChineseEngine, "xiaoyan", "Xiaoyan, young woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f2", 56, 60, 100},
    {kChineseEngine, "xiaoyu", "Xiaoyu, young man", kMandarin, kMale, kYoung, kMandarinVoice, "m3", 48, 50, 100},
    {kEnglishEngine, "Catherine", "Catherine, young woman", kEnglish, kFemale, kYoung, kBritishVoice, "f4", 55, 60, 100},
    {kEnglishEngine, "henry", "Henry, young man", kEnglish, kMale, kYoung, kBritishVoice, "m1", 48, 50, 100},
    {kPersonalisedEngine, "vixm", "Xiaomei, Cantonese woman", kCantonese, kFemale, kYoung, kCantoneseVoice, "f2", 55, 60, 100},
    {kPersonalisedEngine, "vixl", "Xiaoli, Taiwanese Mandarin woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f4", 58, 70, 96},
    {kPersonalisedEngine, "vixr", "Xiaorong, Sichuanese woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f1", 54, 65, 104},
    {kPersonalisedEngine, "vixyun", "Xiaoyun, Northeastern woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f3", 50, 75, 104},
    {kPersonalisedEngine, "vixk", "Xiaokun, Henanese man", kMandarin, kMale, kYoung, kMandarinVoice, "m2", 46, 55, 100},
    {kPersonalisedEngine, "vixqiang", "Xiaoqiang, Hunanese man", kMandarin, kMale, kYoung, kMandarinVoice, "m6", 50, 60, 104},
    {kPersonalisedEngine, "vixying", "Xiaoying, Shaanxi woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f1", 60, 55, 98},
    {kPersonalisedEngine, "vixq", "Xiaoqin, young woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f2", 56, 60, 100},
    {kPersonalisedEngine, "vixf", "Xiaofeng, young man", kMandarin, kMale, kYoung, kMandarinVoice, "m3", 48, 50, 100},
    {kPersonalisedEngine, "vinn", "Nannan, girl", kMandarin, kFemale, kChild, kMandarinVoice, "f5", 92, 70, 100},
    {kPersonalisedEngine, "vixjia", "Xiaojia, teenage girl", kMandarin, kFemale, kTeen, kMandarinVoice, "f4", 88, 65, 102},
    {kPersonalisedEngine, "vitch", "Tianchang, young woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f3", 58, 55, 100},
    {kPersonalisedEngine, "vils", "Laosun, old man", kMandarin, kMale, kOld, kMandarinVoice, "m7", 18, 35, 88},
    {kPersonalisedEngine, "viterry", "Terry, young woman, English", kEnglish, kFemale, kYoung, kAmericanVoice, "f3", 52, 60, 100},
    {kPersonalisedEngine, "viyping", "Yanping, expressive woman", kMandarin, kFemale, kYoung, kMandarinVoice, "f2", 60, 95, 100},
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
