// The session parameter text, as QTTSSessionBegin receives it from any caller. An accepted text
// gives parameters within their ranges that, written back out, read the same; a refused one
// leaves the caller's parameters as they were and says why.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz/fuzz_check.h"
#include "text/session_parameters.h"

namespace {

using msc::audio::Codec;

// Codec names that Written puts after "aue=". NameOf scans this table in order, so a codec that is
// not listed here stops the run instead of being written out.
constexpr std::array<std::pair<Codec, std::string_view>, 7> kCodecNames = {{
    {Codec::kRaw, "raw"},
    {Codec::kSpeex, "speex"},
    {Codec::kSpeexWb, "speex-wb"},
    {Codec::kAmr, "amr"},
    {Codec::kAmrFx, "amr-fx"},
    {Codec::kAmrWb, "amr-wb"},
    {Codec::kAmrWbFx, "amr-wb-fx"},
}};

// Encoding names that Written puts after "tte=". As with the codec table, any encoding a parse
// gives must be listed here, or NameOf stops the run.
constexpr std::array<std::pair<msc::TextEncoding, std::string_view>, 7> kEncodingNames = {{
    {msc::TextEncoding::kAuto, "AUTO"},
    {msc::TextEncoding::kGb2312, "GB2312"},
    {msc::TextEncoding::kGbk, "GBK"},
    {msc::TextEncoding::kBig5, "BIG5"},
    {msc::TextEncoding::kUnicode, "UNICODE"},
    {msc::TextEncoding::kGb18030, "GB18030"},
    {msc::TextEncoding::kUtf8, "UTF8"},
}};

// Returns the name paired with key, scanning the table from the start, so the first match wins. If
// nothing matches, it reports a check failure instead of returning a name.
template <typename Table, typename Key>
std::string_view NameOf(const Table& table, Key key) {
  for (const auto& [known, name] : table) {
    if (known == key) {
      return name;
    }
  }
  sorvelin::fuzz::CheckFailed("a value without a name", __FILE__, __LINE__);
}

// Compares the nine parameters the checks below look at. The voice is compared by pointer, so two
// voices alike in content but at different addresses count as different.
bool SameParameters(const msc::SessionParameters& a, const msc::SessionParameters& b) {
  return a.voice == b.voice && a.speed == b.speed && a.volume == b.volume &&
         a.text_type == b.text_type && a.encoding == b.encoding && a.background == b.background &&
         a.codec == b.codec && a.level == b.level && a.sample_rate == b.sample_rate;
}

// Every parameter spelled out, in an order of its own.
std::string Written(const msc::SessionParameters& p) {
  std::string text = "auf=audio/L16;rate=" + std::to_string(p.sample_rate);
  text += ",aue=" + std::string(NameOf(kCodecNames, p.codec));
  // Only a compressed codec carries a level: speex at level 7 is written as "aue=speex;7", while
  // raw is written as plain "aue=raw".
  if (p.codec != Codec::kRaw) {
    text += ";" + std::to_string(p.level);
  }
  text += std::string(",bgs=") + (p.background ? "1" : "0");
  text += ",tte=" + std::string(NameOf(kEncodingNames, p.encoding));
  text += std::string(",ttp=") + (p.text_type == msc::TextType::kSsml ? "ssml" : "text");
  text += ",vol=" + std::to_string(p.volume) + ",spd=" + std::to_string(p.speed);
  text += ",vcn=" + std::string(p.voice->code) + ",ent=" + std::string(p.voice->engine) + ",ssm=1";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = sorvelin::fuzz::AsText(data, size);
  // Values no parse ever gives, to see that a refusal leaves them alone.
  msc::SessionParameters params;
  // Minus one lies outside every range checked below, so any field a refused parse changed would
  // no longer match before.
  params.speed = -1;
  params.volume = -1;
  params.level = -1;
  params.sample_rate = -1;
  const msc::SessionParameters before = params;
  std::string why;
  const msc::ParameterStatus status = msc::ParseSessionParameters(text, params, &why);
  msc::SessionParameters without_why;
  // A second parse, this time with no reason requested, must give the same status; asking for a
  // reason must not change the outcome.
  FUZZ_CHECK(msc::ParseSessionParameters(text, without_why) == status);
  if (status != msc::ParameterStatus::kOk) {
    FUZZ_CHECK(status == msc::ParameterStatus::kMalformed ||
               status == msc::ParameterStatus::kVoiceNotOffered);
    FUZZ_CHECK(SameParameters(params, before));
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  FUZZ_CHECK(SameParameters(params, without_why));

  FUZZ_CHECK(params.voice != nullptr);
  // The voice must be the very table entry that FindVoice returns for its own engine and code,
  // which is what lets Written name the voice by those two strings.
  FUZZ_CHECK(msc::FindVoice(params.voice->engine, params.voice->code) == params.voice);
  FUZZ_CHECK(params.speed >= 0 && params.speed <= 10);
  FUZZ_CHECK(params.volume >= 0 && params.volume <= 10);
  FUZZ_CHECK(params.level >= 0 && params.level <= msc::audio::MaxLevel(params.codec));
  FUZZ_CHECK(params.sample_rate == 8000 || params.sample_rate == 16000);

  msc::SessionParameters reread;
  // The written-out text must parse again to identical parameters, down to the same voice pointer.
  FUZZ_CHECK(msc::ParseSessionParameters(Written(params), reread) == msc::ParameterStatus::kOk);
  FUZZ_CHECK(SameParameters(reread, params));
  return 0;
}
