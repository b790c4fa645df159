// Reading a RIFF/WAVE image for playback: finds the format and the samples by walking the chunks,
// checking every size against the image's bounds. Accepted: format tag 1 (integer PCM), 16 bits
// per sample, one or two channels, any non-zero sample rate (whether the output device takes it
// is the player's question). Anything else is refused with a status that says why.
#pragma once

#include <cstdint>
#include <span>

#include "wave/wave_header.h"

namespace sorvelin {

enum class WaveStatus {
  kOk,
  kNotRiff,                // shorter than 12 bytes, or does not start with "RIFF"
  kNotWave,                // the RIFF form type is not "WAVE"
  kNoFormatChunk,          // no "fmt " chunk inside the RIFF chunk
  kFormatChunkTruncated,   // the "fmt " chunk is shorter than 16 bytes or runs past the end
  kNotPcm,                 // the format tag is not 1 (integer PCM)
  kUnsupportedChannels,    // not one or two channels
  kUnsupportedSampleSize,  // not 16 bits per sample
  kBadBlockAlign,          // block align is not channels x 2
  kBadSampleRate,          // sample rate 0
  kNoDataChunk,            // no "data" chunk inside the RIFF chunk
};

// A short English sentence for the status, e.g. for a command-line program's error message.
const char* WaveStatusMessage(WaveStatus status);

struct WaveContents {
  WaveFormat format;
  // The "data" chunk's whole frames, viewing the image that was read. A data chunk that claims
  // more bytes than the image holds (a truncated file, or a writer that never filled in the size)
  // yields the bytes present; a trailing partial frame is left out, since it cannot be played.
  std::span<const std::uint8_t> samples;
};

// Reads the image. The chunks walked are those inside the RIFF chunk as its size declares,
// cut at the image's end; an odd-sized chunk is followed by a pad byte. The first "fmt " and the
// first "data" chunk count; other chunks are skipped. On any status but kOk, `out` is unchanged.
WaveStatus ReadWave(std::span<const std::uint8_t> image, WaveContents& out);

}  // namespace sorvelin
