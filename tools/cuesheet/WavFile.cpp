#include "WavFile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace wavfile {
namespace {
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
constexpr uint16_t kExtensible = 0xFFFE;
// The PCM sub-format of the extensible form: format 1 in the base GUID.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
bool Fail(std::string* pError, const std::string& s) {
  if (pError) *pError = s;
  return false;
}
}  // namespace

bool Read(const uint8_t* p, size_t uSize, audiokit::Pcm* pOut, std::string* pError) {
  *pOut = audiokit::Pcm{};
  if (!p || uSize < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
    return Fail(pError, "not a RIFF WAVE file");
  const uint64_t uRiff = Get32(p + 4);
  if (uRiff + 8 > uSize) return Fail(pError, "the RIFF size runs past the end of the file");
  const size_t uEnd = static_cast<size_t>(uRiff + 8);
  bool bFmt = false, bData = false;
  uint16_t nChannels = 0;
  uint32_t uRate = 0;
  size_t uDataAt = 0, uDataSize = 0;
  for (size_t at = 12; at < uEnd;) {
    if (uEnd - at < 8) return Fail(pError, "a chunk header runs past the end of the file");
    const uint64_t uChunk = Get32(p + at + 4);
    if (uChunk > uEnd - at - 8) return Fail(pError, "a chunk's size runs past the end of the file");
    const uint8_t* c = p + at + 8;
    if (std::memcmp(p + at, "fmt ", 4) == 0) {
      if (bFmt) return Fail(pError, "more than one \"fmt \" chunk");
      if (uChunk < 16) return Fail(pError, "the \"fmt \" chunk is short");
      bFmt = true;
      const uint16_t nTag = Get16(c), nBits = Get16(c + 14), nAlign = Get16(c + 12);
      nChannels = Get16(c + 2);
      uRate = Get32(c + 4);
      if (nTag == kExtensible) {
        // The extensible form: its sub-format names the samples (PCM's GUID), its valid bits
        // how many of the container's bits they fill.
        if (uChunk < 40 || Get16(c + 16) < 22) return Fail(pError, "the extensible \"fmt \" chunk is short");
        if (std::memcmp(c + 24, kPcmSubFormat, 16) != 0) return Fail(pError, "not PCM (an extensible sub-format other than PCM)");
        if (Get16(c + 18) != 16) return Fail(pError, "not 16-bit samples (" + std::to_string(Get16(c + 18)) + " valid bits)");
      } else if (nTag != 1) {
        return Fail(pError, "not PCM (format " + std::to_string(nTag) + ")");
      }
      if (nBits != 16) return Fail(pError, "not 16-bit samples (" + std::to_string(nBits) + " bits)");
      if (nChannels != 1 && nChannels != 2) return Fail(pError, "not mono or stereo (" + std::to_string(nChannels) + " channels)");
      if (nAlign != nChannels * 2) return Fail(pError, "the block alignment does not match the channels");
      if (uRate < audiokit::kPcmMinRate || uRate > audiokit::kPcmMaxRate)
        return Fail(pError, "a sample rate outside 4000 to 192000 Hz (" + std::to_string(uRate) + ")");
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      if (bData) return Fail(pError, "more than one \"data\" chunk");
      bData = true;
      uDataAt = at + 8;
      uDataSize = static_cast<size_t>(uChunk);
    }
    at += 8 + static_cast<size_t>(uChunk) + (uChunk & 1);  // chunks are padded to even sizes
  }
  if (!bFmt) return Fail(pError, "no \"fmt \" chunk");
  if (!bData) return Fail(pError, "no \"data\" chunk");
  if (uDataSize % (2u * nChannels) != 0) return Fail(pError, "the data is not whole frames");
  if (uDataSize / (2u * nChannels) > kMaxFrames) return Fail(pError, "longer than ten minutes at 48 kHz");
  pOut->nChannels = nChannels;
  pOut->uRate = uRate;
  pOut->samples.resize(uDataSize / 2);
  for (size_t i = 0; i < pOut->samples.size(); ++i) pOut->samples[i] = static_cast<int16_t>(Get16(p + uDataAt + 2 * i));
  return true;
}

bool ReadFile(const std::string& path, audiokit::Pcm* pOut, std::string* pError) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(pError, "cannot read the file");
  in.seekg(0, std::ios::end);
  const std::streamoff n = in.tellg();
  if (n < 0 || static_cast<uint64_t>(n) > (1ull << 30)) return Fail(pError, "cannot read the file (or over 1 GiB)");
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), n)) return Fail(pError, "cannot read the file");
  return Read(bytes.data(), bytes.size(), pOut, pError);
}
}  // namespace wavfile
