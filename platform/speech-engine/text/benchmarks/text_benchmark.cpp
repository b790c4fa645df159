// How fast the text front end handles long and hostile texts: decoding in every encoding, the
// plain-text plan, and SSML with a huge attribute or deep nesting. Each case runs at two sizes;
// the time per megabyte should stay about the same when the size doubles (linear work).
// Run: build/<dir>/tests/msc_text_benchmark [megabytes, default 2]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/voices.h"
#include "text/plan_builder.h"
#include "text/text_decoder.h"

namespace {

using msc::TextEncoding;

// The sentences of a long mixed text, with blank lines now and then.
std::string MixedText(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text +=
        "第" + std::to_string(i) + "句：今天天气很好，我们一起去公园散步吧！I like Python编程. ";
    if (i % 10 == 9) {
      text += "\r\n\r\n";
    }
  }
  return text;
}

std::string Utf16Le(const std::string& ascii_and_bmp_utf8) {
  // Only what MixedText produces: ASCII and three-byte characters.
  std::string out;
  for (std::size_t i = 0; i < ascii_and_bmp_utf8.size();) {
    const auto b = static_cast<unsigned char>(ascii_and_bmp_utf8[i]);
    char32_t c = b;
    std::size_t length = 1;
    if (b >= 0xE0) {
      c = ((b & 0x0F) << 12) | ((ascii_and_bmp_utf8[i + 1] & 0x3F) << 6) |
          (ascii_and_bmp_utf8[i + 2] & 0x3F);
      length = 3;
    }
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
    i += length;
  }
  return out;
}

void Measure(const char* label, std::size_t bytes, const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("  %-34s %9zu bytes %9.1f ms %8.1f ms/MB\n", label, bytes, took.count(),
              took.count() / (static_cast<double>(bytes) / 1e6));
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::strtod(argv[1], nullptr) : 2.0;
  const msc::Voice& xiaoyan = *msc::FindVoice(msc::kChineseEngine, "xiaoyan");
  const msc::Voice& henry = *msc::FindVoice(msc::kEnglishEngine, "henry");
  for (const double scale : {0.5, 1.0}) {
    const auto size = static_cast<std::size_t>(megabytes * scale * 1024 * 1024);
    std::printf("%.1f MB\n", megabytes * scale);
    const std::string text = MixedText(size);
    const std::string utf16 = Utf16Le(text);
    std::size_t sink = 0;
    Measure("decode UTF8", text.size(),
            [&] { sink += msc::DecodeText(text, TextEncoding::kUtf8).size(); });
    Measure("decode AUTO (valid UTF-8)", text.size(),
            [&] { sink += msc::DecodeText(text, TextEncoding::kAuto).size(); });
    Measure("decode UNICODE", utf16.size(),
            [&] { sink += msc::DecodeText(utf16, TextEncoding::kUnicode).size(); });
    // Bytes that are invalid in every encoding: the slowest path, one replacement per byte.
    const std::string invalid(size, '\x80');
    Measure("decode GB18030, all invalid", invalid.size(),
            [&] { sink += msc::DecodeText(invalid, TextEncoding::kGb18030).size(); });
    Measure("decode BIG5, all invalid", invalid.size(),
            [&] { sink += msc::DecodeText(invalid, TextEncoding::kBig5).size(); });
    Measure("text plan, Chinese voice", text.size(),
            [&] { sink += msc::BuildTextPlan(text, xiaoyan).items.size(); });
    Measure("text plan, English voice", text.size(),
            [&] { sink += msc::BuildTextPlan(text, henry).items.size(); });
    // One line of Latin words joined by commas: the longest English run.
    std::string words;
    while (words.size() < size) {
      words += "word, ";
    }
    Measure("text plan, one long English run", words.size(),
            [&] { sink += msc::BuildTextPlan(words, xiaoyan).items.size(); });
    const std::string attribute =
        "<speak><prosody rate=\"" + std::string(size, '9') + "%\">好</prosody></speak>";
    Measure("SSML, huge attribute", attribute.size(),
            [&] { sink += msc::BuildSsmlPlan(attribute, xiaoyan).has_value(); });
    std::string nested = "<speak>";
    for (std::size_t i = 0; i < size / 7; ++i) {
      nested += "<s>";
    }
    for (std::size_t i = 0; i < size / 7; ++i) {
      nested += "</s>";
    }
    nested += "</speak>";
    Measure("SSML, deep nesting (refused)", nested.size(),
            [&] { sink += msc::BuildSsmlPlan(nested, xiaoyan).has_value(); });
    std::string ssml = "<speak>";
    while (ssml.size() < size) {
      ssml +=
          "<p><s>今天天气<emphasis>很好</emphasis>，Hello <break time=\"10ms\"/>world。</s></p>";
    }
    ssml += "</speak>";
    Measure("SSML, many elements", ssml.size(),
            [&] { sink += msc::BuildSsmlPlan(ssml, xiaoyan).has_value(); });
    std::printf("  (%zu)\n", sink);
  }
  return 0;
}
