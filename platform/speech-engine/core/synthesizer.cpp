#include "core/synthesizer.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>

#include "core/pinned_library.h"

namespace msc {
namespace {

// Guards everything eSpeak NG keeps: its initialisation, voice, parameters and the sink below.
std::mutex& EspeakMutex() {
  static std::mutex mutex;
  return mutex;
}

// The sink of the utterance being spoken; set and cleared under EspeakMutex.
const SampleSink* g_sink = nullptr;
bool g_stopped = false;
// The last voice name handed to eSpeak NG, so that an unchanged voice is not loaded again.
std::string g_voice_name;

int OnSamples(short* samples, int count, espeak_EVENT* /*events*/) {
  if (g_sink == nullptr || g_stopped) {
    return 1;
  }
  if (samples != nullptr && count > 0 &&
      !(*g_sink)(std::span<const std::int16_t>(samples, static_cast<std::size_t>(count)))) {
    g_stopped = true;
    return 1;
  }
  return 0;
}

// eSpeak NG hands over samples whenever this much audio is ready.
constexpr int kBufferMilliseconds = 100;

// Files without which no voice can speak; the voices' own files are checked by loading them.
constexpr std::array<const char*, 7> kRequiredDataFiles = {
    "phontab", "phonindex", "phondata", "intonations", "cmn_dict", "yue_dict", "en_dict"};

bool DataFolderComplete(std::string* why) {
  const char* path = nullptr;
  espeak_Info(&path);
  if (path == nullptr) {
    if (why != nullptr)
      *why = "eSpeak NG names no data folder";
    return false;
  }
  std::error_code error;
  for (const char* file : kRequiredDataFiles) {
    if (!std::filesystem::is_regular_file(std::filesystem::path(path) / file, error)) {
      if (why != nullptr)
        *why = std::string("eSpeak NG data file missing: ") + path + "/" + file;
      return false;
    }
  }
  return true;
}

std::string_view EspeakLanguageVoice(const Voice& voice, Language language) {
  if (language == voice.language) {
    return voice.espeak_voice;
  }
  // A run in another language than the voice's own: English runs inside Chinese text, Chinese
  // runs inside English text.
  switch (language) {
    case Language::kEnglish:
      return "en-us";
    case Language::kCantonese:
      return "yue";
    case Language::kMandarin:
      break;
  }
  return "cmn-latn-pinyin";
}

bool SetVoice(const std::string& name) {
  if (name == g_voice_name) {
    return true;
  }
  if (espeak_ng_SetVoiceByName(name.c_str()) != ENS_OK) {
    g_voice_name.clear();
    return false;
  }
  g_voice_name = name;
  return true;
}

bool g_initialised = false;

}  // namespace

SynthesizerStatus Synthesizer::Initialise(std::string* why) {
  std::lock_guard lock(EspeakMutex());
  // eSpeak NG may already run in this process, started by an earlier load of this library:
  // it is pinned, and it cannot be started twice.
  const bool running = espeak_ng_GetSampleRate() > 0;
  if (!running) {
    espeak_ng_InitializePath(nullptr);
  }
  if (!DataFolderComplete(why)) {
    return SynthesizerStatus::kVoiceDataMissing;
  }
  if (!running) {
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK) {
      status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMilliseconds, nullptr);
    }
    if (status != ENS_OK) {
      if (why != nullptr) {
        std::array<char, 256> message{};
        espeak_ng_GetStatusCodeMessage(status, message.data(), message.size());
        *why = std::string("eSpeak NG did not start: ") + message.data();
      }
      return SynthesizerStatus::kVoiceDataMissing;
    }
    // eSpeak NG runs a thread of its own from now on; keep its code mapped for as long as the
    // process lives, even when this library is unloaded.
    PinLibraryContaining(reinterpret_cast<const void*>(&espeak_ng_Initialize));
  }
  espeak_SetSynthCallback(OnSamples);
  if (!g_initialised) {
    // Every voice the table uses must load.
    std::set<std::string> names;
    for (const Voice& voice : AllVoices()) {
      names.insert(EspeakVoiceName(voice, voice.language));
    }
    for (const std::string& name : names) {
      if (!SetVoice(name)) {
        if (why != nullptr)
          *why = "eSpeak NG cannot load the voice " + name;
        return SynthesizerStatus::kVoiceDataMissing;
      }
    }
    g_initialised = true;
  }
  return SynthesizerStatus::kOk;
}

int Synthesizer::SampleRate() {
  return 22050;
}

std::string Synthesizer::EspeakVoiceName(const Voice& voice, Language language) {
  std::string name(EspeakLanguageVoice(voice, language));
  name += '+';
  name += voice.variant;
  return name;
}

int Synthesizer::EspeakRate(const Utterance& utterance) {
  // Speed 5 is eSpeak NG's normal rate; 0 is a little over half of it, 10 a little over double.
  const double steps = (utterance.speed - 5) / 5.0;
  const double speed_factor = steps >= 0 ? std::pow(2.1, steps) : std::pow(1.85, steps);
  const double voice_factor =
      utterance.voice != nullptr ? utterance.voice->rate_percent / 100.0 : 1.0;
  const double rate = espeakRATE_NORMAL * speed_factor * voice_factor * utterance.prosody.rate;
  return std::clamp(static_cast<int>(std::lround(rate)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

int Synthesizer::EspeakPitch(const Utterance& utterance) {
  // eSpeak NG's pitch setting moves the voice's base pitch by about an octave over 50 steps.
  const int base = utterance.voice != nullptr ? utterance.voice->pitch : 50;
  const double pitch = base + 50.0 * std::log2(std::max(utterance.prosody.pitch, 0.01));
  return std::clamp(static_cast<int>(std::lround(pitch)), 0, 100);
}

SynthesizerStatus Synthesizer::Speak(const Utterance& utterance, const SampleSink& sink) {
  if (utterance.voice == nullptr) {
    return SynthesizerStatus::kFailed;
  }
  std::lock_guard lock(EspeakMutex());
  if (!g_initialised) {
    return SynthesizerStatus::kFailed;
  }
  if (!SetVoice(EspeakVoiceName(*utterance.voice, utterance.language))) {
    return SynthesizerStatus::kFailed;
  }
  const int volume =
      std::clamp(LevelOf(*utterance.voice, utterance.language).espeak_volume, 0, 200);
  if (espeak_ng_SetParameter(espeakRATE, EspeakRate(utterance), 0) != ENS_OK ||
      espeak_ng_SetParameter(espeakPITCH, EspeakPitch(utterance), 0) != ENS_OK ||
      espeak_ng_SetParameter(espeakRANGE, std::clamp(utterance.voice->range, 0, 100), 0) !=
          ENS_OK ||
      espeak_ng_SetParameter(espeakVOLUME, volume, 0) != ENS_OK) {
    return SynthesizerStatus::kFailed;
  }
  const std::string text(utterance.text);  // eSpeak NG reads up to a terminating zero
  g_sink = &sink;
  g_stopped = false;
  const unsigned int flags = espeakCHARS_UTF8 | (utterance.pause_at_end ? espeakENDPAUSE : 0);
  const espeak_ng_STATUS status = espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0,
                                                       POS_CHARACTER, 0, flags, nullptr, nullptr);
  const bool stopped = g_stopped;
  g_sink = nullptr;
  g_stopped = false;
  if (stopped) {
    return SynthesizerStatus::kStopped;
  }
  return status == ENS_OK ? SynthesizerStatus::kOk : SynthesizerStatus::kFailed;
}

std::string Synthesizer::Phonemes(std::string_view text, const Voice& voice, Language language) {
  std::lock_guard lock(EspeakMutex());
  if (!g_initialised || !SetVoice(EspeakVoiceName(voice, language))) {
    return {};
  }
  const std::string copy(text);
  const void* cursor = copy.c_str();
  std::string phonemes;
  while (cursor != nullptr) {
    const char* clause = espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, 0);
    if (clause == nullptr) {
      break;
    }
    if (!phonemes.empty()) {
      phonemes += ' ';
    }
    phonemes += clause;
  }
  return phonemes;
}

}  // namespace msc
