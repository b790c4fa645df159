#include "core/synthesizer.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "core/espeak_input.h"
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

// Sets how eSpeak NG reads the next text: espeak_TextToPhonemes takes no flags of its own but
// keeps those of the last synthesis, so an empty synthesis sets them first. Nothing is spoken:
// without a sink the sample callback ends it.
void SetReadingFlags(unsigned int flags) {
  g_sink = nullptr;
  espeak_ng_Synthesize("", 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | flags, nullptr, nullptr);
}

unsigned int ReadingFlags(const EspeakInput& input) {
  return espeakCHARS_UTF8 | (input.phonemes ? espeakPHONEMES : 0);
}

// What eSpeak NG is given for an utterance: its tokens rendered, or its text without commands.
std::vector<EspeakInput> InputsOf(std::span<const reading::Token> tokens, std::string_view text,
                                  Language language) {
  if (!tokens.empty()) {
    return RenderTokens(tokens);
  }
  return {EspeakInput{language, EspeakPlainText(text), false, false}};
}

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

namespace {

// Speaks `inputs` with the voice and settings of `utterance`. Called with EspeakMutex held.
SynthesizerStatus SpeakInputs(const Utterance& utterance, const std::vector<EspeakInput>& inputs,
                              const SampleSink& sink) {
  espeak_ng_STATUS status = ENS_OK;
  g_stopped = false;
  for (std::size_t i = 0; i < inputs.size() && status == ENS_OK && !g_stopped; ++i) {
    const EspeakInput& input = inputs[i];
    if (!SetVoice(Synthesizer::EspeakVoiceName(*utterance.voice, input.language))) {
      return SynthesizerStatus::kFailed;
    }
    const int volume = std::clamp(LevelOf(*utterance.voice, input.language).espeak_volume, 0, 200);
    if (espeak_ng_SetParameter(espeakRATE, Synthesizer::EspeakRate(utterance), 0) != ENS_OK ||
        espeak_ng_SetParameter(espeakPITCH, Synthesizer::EspeakPitch(utterance), 0) != ENS_OK ||
        espeak_ng_SetParameter(espeakRANGE, std::clamp(utterance.voice->range, 0, 100), 0) !=
            ENS_OK ||
        espeak_ng_SetParameter(espeakVOLUME, volume, 0) != ENS_OK) {
      return SynthesizerStatus::kFailed;
    }
    // A pause ends the last input when the utterance says so, and an inner one when its last
    // token ends a phrase or sentence; otherwise the next input continues the sentence.
    const bool pause = i + 1 == inputs.size() ? utterance.pause_at_end : input.pause_after;
    g_sink = &sink;
    status =
        espeak_ng_Synthesize(input.text.c_str(), input.text.size() + 1, 0, POS_CHARACTER, 0,
                             ReadingFlags(input) | (pause ? espeakENDPAUSE : 0), nullptr, nullptr);
    g_sink = nullptr;
  }
  const bool stopped = g_stopped;
  g_stopped = false;
  if (stopped) {
    return SynthesizerStatus::kStopped;
  }
  return status == ENS_OK ? SynthesizerStatus::kOk : SynthesizerStatus::kFailed;
}

// The phonemes of each input as eSpeak NG reads it, before it speaks. Called with EspeakMutex
// held.
std::string PhonemesOf(const std::vector<EspeakInput>& inputs, const Voice& voice) {
  std::string phonemes;
  for (const EspeakInput& input : inputs) {
    if (!SetVoice(Synthesizer::EspeakVoiceName(voice, input.language))) {
      return {};
    }
    SetReadingFlags(ReadingFlags(input));
    const void* cursor = input.text.c_str();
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
  }
  return phonemes;
}

// The phonemes eSpeak NG traces while it speaks `inputs`, the sound thrown away. Called with
// EspeakMutex held.
std::string SpokenPhonemesOf(const std::vector<EspeakInput>& inputs, const Voice& voice) {
  std::FILE* trace = std::tmpfile();
  if (trace == nullptr) {
    return {};
  }
  Utterance utterance;
  utterance.voice = &voice;
  espeak_SetPhonemeTrace(espeakPHONEMES_SHOW, trace);
  const SynthesizerStatus status =
      SpeakInputs(utterance, inputs, [](std::span<const std::int16_t>) { return true; });
  espeak_SetPhonemeTrace(0, nullptr);
  std::string phonemes;
  if (status == SynthesizerStatus::kOk) {
    std::rewind(trace);
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), trace)) > 0) {
      phonemes.append(buffer.data(), read);
    }
  }
  std::fclose(trace);
  // One line per clause, as Phonemes joins them.
  std::replace(phonemes.begin(), phonemes.end(), '\n', ' ');
  while (!phonemes.empty() && phonemes.back() == ' ') {
    phonemes.pop_back();
  }
  return phonemes;
}

}  // namespace

SynthesizerStatus Synthesizer::Speak(const Utterance& utterance, const SampleSink& sink) {
  if (utterance.voice == nullptr) {
    return SynthesizerStatus::kFailed;
  }
  const std::vector<EspeakInput> inputs =
      InputsOf(utterance.tokens, utterance.text, utterance.language);
  std::lock_guard lock(EspeakMutex());
  if (!g_initialised) {
    return SynthesizerStatus::kFailed;
  }
  return SpeakInputs(utterance, inputs, sink);
}

std::string Synthesizer::Phonemes(std::string_view text, const Voice& voice, Language language) {
  const std::vector<EspeakInput> inputs = InputsOf({}, text, language);
  std::lock_guard lock(EspeakMutex());
  return g_initialised ? PhonemesOf(inputs, voice) : std::string();
}

std::string Synthesizer::Phonemes(std::span<const reading::Token> tokens, const Voice& voice) {
  const std::vector<EspeakInput> inputs = RenderTokens(tokens);
  std::lock_guard lock(EspeakMutex());
  return g_initialised ? PhonemesOf(inputs, voice) : std::string();
}

std::string Synthesizer::SpokenPhonemes(std::string_view text, const Voice& voice,
                                        Language language) {
  const std::vector<EspeakInput> inputs = InputsOf({}, text, language);
  std::lock_guard lock(EspeakMutex());
  return g_initialised ? SpokenPhonemesOf(inputs, voice) : std::string();
}

std::string Synthesizer::SpokenPhonemes(std::span<const reading::Token> tokens,
                                        const Voice& voice) {
  const std::vector<EspeakInput> inputs = RenderTokens(tokens);
  std::lock_guard lock(EspeakMutex());
  return g_initialised ? SpokenPhonemesOf(inputs, voice) : std::string();
}

}  // namespace msc
