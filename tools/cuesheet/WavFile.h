// Reads a RIFF WAVE file of 16-bit PCM, mono or stereo, from memory (the plain "fmt " chunk or
// its extensible form with the PCM sub-format and 16 valid bits). Every chunk is checked
// against the file: a size past its end, a missing or repeated "fmt " or "data" chunk, another
// sample format or channel count, or a data size that is not whole frames is refused with a
// message saying which.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "audiokit/cuesheet.h"

namespace wavfile {
constexpr size_t kMaxFrames = 48000u * 600u;  // ten minutes at 48 kHz
bool Read(const uint8_t* pData, size_t uSize, audiokit::Pcm* pOut, std::string* pError);
// The whole file; false with a message when it cannot be read.
bool ReadFile(const std::string& path, audiokit::Pcm* pOut, std::string* pError);
}  // namespace wavfile
