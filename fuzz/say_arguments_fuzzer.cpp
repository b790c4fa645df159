// sorvelin-say's command line: the input is cut at NUL bytes into the arguments after the
// program's name. Whatever the arguments, reading them ends the program with a message or gives
// arguments that agree with each other, and settings whose parameter text the engine accepts and
// reads as the program means it.
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/say_arguments.h"
#include "fuzz/fuzz_check.h"
#include "text/session_parameters.h"

namespace {

using sorvelin::say::EarlyExit;
using sorvelin::say::SayArguments;

// No bytes are no arguments; otherwise every NUL ends one.
std::vector<std::string> SplitAtNul(std::string_view bytes) {
  std::vector<std::string> arguments;
  while (!bytes.empty()) {
    const std::size_t nul = bytes.find('\0');
    arguments.emplace_back(bytes.substr(0, nul));
    if (nul == std::string_view::npos) {
      return arguments;
    }
    bytes.remove_prefix(nul + 1);
  }
  return arguments;
}

// The encoding the program sends its text in, as the engine reads the parameter text's "tte".
sorvelin::TextEncoding AsSent(msc::TextEncoding encoding) {
  switch (encoding) {
    case msc::TextEncoding::kBig5:
      return sorvelin::TextEncoding::kBig5;
    case msc::TextEncoding::kUnicode:
      return sorvelin::TextEncoding::kUtf16Le;
    case msc::TextEncoding::kUtf8:
      return sorvelin::TextEncoding::kUtf8;
    case msc::TextEncoding::kAuto:
    case msc::TextEncoding::kGb2312:
    case msc::TextEncoding::kGbk:
    case msc::TextEncoding::kGb18030:
      break;
  }
  return sorvelin::TextEncoding::kAnsiCodePage;
}

void CheckEarlyExit(const EarlyExit& exit) {
  if (exit.exit_code == sorvelin::say::kExitOk) {
    // Help, version or the list of choices.
    FUZZ_CHECK(!exit.standard_output.empty());
    FUZZ_CHECK(exit.standard_error.empty() && exit.problem.empty());
  } else {
    FUZZ_CHECK(exit.exit_code == sorvelin::say::kExitUsage);
    FUZZ_CHECK(exit.standard_output.empty());
    FUZZ_CHECK(!exit.standard_error.empty() || !exit.problem.empty());
  }
}

void CheckArguments(const SayArguments& arguments, const sorvelin::say::SaySettings& settings) {
  FUZZ_CHECK(!(arguments.input_file && !arguments.words.empty()));
  FUZZ_CHECK(!(arguments.raw && arguments.output_file == sorvelin::say::kStandardStream));
  FUZZ_CHECK(arguments.play || arguments.raw || arguments.output_file);
  FUZZ_CHECK(std::isfinite(arguments.timeout_seconds));
  FUZZ_CHECK(arguments.timeout_seconds >= 0.001 && arguments.timeout_seconds <= 86400.0);

  const sorvelin::SettingsPanel& panel = settings.Panel();
  for (const sorvelin::OptionList* list :
       {&panel.engine_type, &panel.speaker, &panel.speed, &panel.volume, &panel.text_type,
        &panel.text_encoding, &panel.background_sound, &panel.audio_encoding, &panel.audio_format,
        &panel.compression_level}) {
    FUZZ_CHECK(list->SelectedIndex() >= 0);
  }
  // The engine takes the parameter text, and reads it as the program sends its text.
  msc::SessionParameters parameters;
  std::string why;
  const std::string text = settings.ParameterText();
  if (msc::ParseSessionParameters(text, parameters, &why) != msc::ParameterStatus::kOk) {
    std::fprintf(stderr, "refused parameter text %s: %s\n", text.c_str(), why.c_str());
    sorvelin::fuzz::CheckFailed("the engine takes the parameter text", __FILE__, __LINE__);
  }
  FUZZ_CHECK(AsSent(parameters.encoding) == settings.Encoding());
  FUZZ_CHECK((parameters.text_type == msc::TextType::kSsml) == settings.IsSsml());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = SplitAtNul(sorvelin::fuzz::AsText(data, size));
  words.insert(words.begin(), "sorvelin-say");
  std::vector<const char*> argv;
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  argv.push_back(nullptr);

  sorvelin::say::SaySettings settings;
  const auto parsed =
      sorvelin::say::ParseSayArguments(static_cast<int>(words.size()), argv.data(), settings);
  if (const auto* exit = std::get_if<EarlyExit>(&parsed)) {
    CheckEarlyExit(*exit);
  } else {
    CheckArguments(std::get<SayArguments>(parsed), settings);
  }
  return 0;
}
