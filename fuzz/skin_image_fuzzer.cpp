// A skin image as SkinH_AttachRes receives it: any bytes of any length. Every image gets an
// answer; an accepted one holds a theme within the format's limits which, written out again as
// an image, reads back the same.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/skin-library/skin_format.h"

namespace {

using namespace sorvelin::skin;

std::string Hex(Rgb colour) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (const std::uint8_t channel : {colour.r, colour.g, colour.b}) {
    text += kDigits[channel >> 4];
    text += kDigits[channel & 0xF];
  }
  return text;
}

// The theme as an image with every key, in an order of its own.
std::string Written(const SkinTheme& theme) {
  std::string image(reinterpret_cast<const char*>(kSkinMagic.data()), kSkinMagic.size());
  image += static_cast<char>(kSkinFormatVersion);
  image += "\n# written back by the fuzz target\n";
  for (std::size_t i = kSkinColourCount; i-- > 0;) {
    image += std::string(kSkinColourKeys[i]) + " = " + Hex(theme.colours[i]) + "\n";
  }
  for (const SkinTint& tint : theme.tints) {
    image += "tint " + Hex(tint.from) + " = " + Hex(tint.to) + "\n";
  }
  image += "relief = " + std::to_string(theme.relief) + "\n";
  image += "radius = " + std::to_string(theme.radius) + "\n";
  image += std::string("tone = ") + (theme.tone == SkinTone::kDark ? "dark" : "light") + "\n";
  image += "name = " + theme.name + "\n";
  image += "end\n";
  return image;
}

bool SameTheme(const SkinTheme& a, const SkinTheme& b) {
  if (a.name != b.name || a.tone != b.tone || a.colours != b.colours || a.radius != b.radius ||
      a.relief != b.relief || a.tints.size() != b.tints.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.tints.size(); ++i) {
    if (!(a.tints[i].from == b.tints[i].from) || !(a.tints[i].to == b.tints[i].to)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SkinParseResult result = ParseSkinImage(data, static_cast<long long>(size));
  // Reading alone never gives the statuses of applying.
  FUZZ_CHECK(static_cast<int>(result.status) >= static_cast<int>(SkinStatus::kApplied) &&
             static_cast<int>(result.status) <= static_cast<int>(SkinStatus::kTrailingData));
  if (result.status != SkinStatus::kApplied) {
    FUZZ_CHECK(!result.detail.empty());
    return 0;
  }
  const SkinTheme& theme = result.theme;
  FUZZ_CHECK(size <= kMaxSkinImageSize);
  FUZZ_CHECK(!theme.name.empty() && theme.name.size() <= kMaxSkinNameLength);
  FUZZ_CHECK(sorvelin::fuzz::IsValidUtf8(theme.name));
  FUZZ_CHECK(theme.name.front() != ' ' && theme.name.back() != ' ');
  FUZZ_CHECK(theme.radius >= 0 && theme.radius <= kMaxSkinRadius);
  FUZZ_CHECK(theme.relief >= 0 && theme.relief <= kMaxSkinRelief);
  FUZZ_CHECK(theme.tints.size() <= kMaxSkinTints);
  for (std::size_t i = 0; i < theme.tints.size(); ++i) {
    FUZZ_CHECK(theme.TintFor(theme.tints[i].from) == &theme.tints[i].to);  // each colour once
  }

  const std::string again = Written(theme);
  const SkinParseResult reread = ParseSkinImage(
      reinterpret_cast<const unsigned char*>(again.data()), static_cast<long long>(again.size()));
  FUZZ_CHECK(reread.status == SkinStatus::kApplied);
  FUZZ_CHECK(SameTheme(reread.theme, theme));
  return 0;
}
