// The one door to eSpeak NG. eSpeak NG keeps its voice, parameters and output in process-wide
// state, so every use goes through here, one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/voices.h"
#include "reading/tokens.h"
#include "text/speech_plan.h"

namespace msc {

enum class SynthesizerStatus {
  kOk,
  kVoiceDataMissing,  // eSpeak NG's data folder lacks what the voices need
  kFailed,            // eSpeak NG refused (voice, parameters or synthesis)
  kStopped,           // the sample sink asked to stop
};

// What one call to Speak says: plain text, or the tokens that the front end read from it.
struct Utterance {
  std::string_view text;  // UTF-8 plain text, spoken when there are no tokens
  // When not empty, what is said instead of `text`: the tokens' spoken syllables or words, each
  // token in its own language (Mandarin and Cantonese through eSpeak NG's phoneme input).
  std::span<const reading::Token> tokens;
  const Voice* voice = nullptr;
  Language language = Language::kMandarin;  // the text's: may differ from the voice's
  Prosody prosody;
  int speed = 5;             // the session's speed, 0..10
  bool pause_at_end = true;  // false when the next utterance continues the same sentence
};

// Receives samples as eSpeak NG makes them; returns false to stop the utterance.
using SampleSink = std::function<bool(std::span<const std::int16_t>)>;

class Synthesizer {
 public:
  // Makes eSpeak NG ready, once per process: from ESPEAK_DATA_PATH when set, else where the
  // system keeps its data. Checks, on every call, that the data folder holds what the voices
  // need. eSpeak NG is never shut down again: its shutdown can hang in the synchronous output
  // mode used here, and the library is pinned so that it outlives this one.
  static SynthesizerStatus Initialise(std::string* why = nullptr);

  // The rate of the samples that Speak delivers.
  static int SampleRate();

  // Speaks one utterance, handing the samples to `sink` as they are made. Only one utterance is
  // spoken at a time in the whole process; other callers wait.
  static SynthesizerStatus Speak(const Utterance& utterance, const SampleSink& sink);

  // The phonemes eSpeak NG reads `text`, or `tokens`, as, clause by clause, in its ASCII
  // notation, before it speaks them; a switch to another language shows as "(xx)". For tests and
  // diagnostics.
  static std::string Phonemes(std::string_view text, const Voice& voice, Language language);
  static std::string Phonemes(std::span<const reading::Token> tokens, const Voice& voice);
  // The phonemes as eSpeak NG speaks them, after its own changes of tone and stress: the text is
  // spoken at the normal rate and the sound thrown away, so these take as long as synthesis.
  static std::string SpokenPhonemes(std::string_view text, const Voice& voice, Language language);
  static std::string SpokenPhonemes(std::span<const reading::Token> tokens, const Voice& voice);

  // The eSpeak NG voice name ("language+variant") used for `voice` speaking `language`.
  static std::string EspeakVoiceName(const Voice& voice, Language language);
  // eSpeak NG's rate (words per minute), pitch and range for an utterance.
  static int EspeakRate(const Utterance& utterance);
  static int EspeakPitch(const Utterance& utterance);
};

}  // namespace msc
