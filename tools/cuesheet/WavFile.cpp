/*
 * Decodes a WAV file into 16-bit samples, checking its structure by hand before libsndfile sees
 * it. ReadFile loads the file and passes the bytes to Read, which walks the chunks, notes where
 * "fmt " and "data" lie, and copies just those two into a small new file in memory. libsndfile
 * opens that copy through the Memory callbacks, and its view of the format and frame count is
 * checked again before the samples are taken. Refusals go through Fail, which stores the reason
 * and returns false.
 */
#include "WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace wavfile {
namespace {
// Little-endian whatever the host's byte order. There is no bounds check, so the caller must know
// that four bytes are there.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// A null pError is accepted and drops the message.
bool Fail(std::string* pError, const std::string& s) {
  if (pError) *pError = s;
  return false;
}

// The file in memory as libsndfile's virtual file (read only).
struct Memory {
  // Not owned: the buffer must stay in place until the libsndfile handle is closed.
  const uint8_t* p;
  sf_count_t n, at;
};
sf_count_t Length(void* pUser) { return static_cast<Memory*>(pUser)->n; }
sf_count_t Seek(sf_count_t offset, int whence, void* pUser) {
  Memory& m = *static_cast<Memory*>(pUser);
  const sf_count_t base = whence == SEEK_CUR ? m.at : whence == SEEK_END ? m.n : 0;
  // Compares without adding first, so a large offset cannot overflow. With n = 100, SEEK_END and
  // -20 lead to 80, while SEEK_END and 1 are refused and the position stays where it was. Seeking
  // to exactly n is allowed.
  if (offset < -base || offset > m.n - base) return -1;
  m.at = base + offset;
  return m.at;
}
sf_count_t ReadBytes(void* pOut, sf_count_t n, void* pUser) {
  Memory& m = *static_cast<Memory*>(pUser);
  // A read near the end is cut short: at 44 of 48 bytes, a request for 10 gets 4.
  const sf_count_t k = std::max<sf_count_t>(0, std::min(n, m.n - m.at));
  if (k > 0) std::memcpy(pOut, m.p + m.at, static_cast<size_t>(k));
  m.at += k;
  return k;
}
// Fills the write slot of the callback table; the file is opened for reading, so nothing is
// stored.
sf_count_t WriteBytes(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* pUser) { return static_cast<Memory*>(pUser)->at; }

const char* SubtypeName(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: return "8-bit PCM";
    case SF_FORMAT_PCM_24: return "24-bit PCM";
    case SF_FORMAT_PCM_32: return "32-bit PCM";
    case SF_FORMAT_FLOAT: return "32-bit float";
    case SF_FORMAT_DOUBLE: return "64-bit float";
    case SF_FORMAT_ULAW: return "u-law";
    case SF_FORMAT_ALAW: return "A-law";
    case SF_FORMAT_IMA_ADPCM: case SF_FORMAT_MS_ADPCM: return "ADPCM";
    default: return "another encoding";
  }
}
}  // namespace

// pOut is emptied before the first check and filled after the last one, so a refusal leaves an
// empty sound, never a partial one.
bool Read(const uint8_t* p, size_t uSize, audiokit::Pcm* pOut, std::string* pError) {
  *pOut = audiokit::Pcm{};
  // The chunks checked against the file first: libsndfile reads a cut file as far as it goes, where
  // the tool refuses it.
  if (!p || uSize < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
    return Fail(pError, "not a RIFF WAVE file");
  // 64 bits wide, so adding the 8 bytes of tag and size field cannot wrap. Bytes after the RIFF
  // size are ignored.
  const uint64_t uRiff = Get32(p + 4);
  if (uRiff + 8 > uSize) return Fail(pError, "the RIFF size runs past the end of the file");
  const size_t uEnd = static_cast<size_t>(uRiff + 8);
  bool bFmt = false, bData = false;
  uint64_t uDataSize = 0;
  size_t uFmtAt = 0, uFmtSize = 0, uDataAt = 0;
  for (size_t at = 12; at < uEnd;) {
    if (uEnd - at < 8) return Fail(pError, "a chunk header runs past the end of the file");
    const uint64_t uChunk = Get32(p + at + 4);
    const bool bIsData = std::memcmp(p + at, "data", 4) == 0;
    // The header check above guarantees that this subtraction does not go below zero.
    if (uChunk > uEnd - at - 8) return Fail(pError, "a chunk's size runs past the end of the file");
    if (std::memcmp(p + at, "fmt ", 4) == 0) {
      if (bFmt) return Fail(pError, "more than one \"fmt \" chunk");
      if (uChunk < 16) return Fail(pError, "the \"fmt \" chunk is short");
      bFmt = true;
      uFmtAt = at;
      uFmtSize = static_cast<size_t>(uChunk);
      // The tool's own checks of the format come first: libsndfile is handed only the forms the
      // tool takes (it can spend unbounded time on a hostile header).
      const uint8_t* c = p + at + 8;
      // All these offsets lie within the 16 bytes required above.
      const uint16_t nTag = Get16(c), nChannels = Get16(c + 2), nAlign = Get16(c + 12), nBits = Get16(c + 14);
      const uint32_t uRate = Get32(c + 4);
      if (nTag != 1 && nTag != 0xFFFE) return Fail(pError, "not PCM (format " + std::to_string(nTag) + ")");
      if (nTag == 0xFFFE) {
        // The extensible form: its sub-format names the samples (PCM's GUID), its valid bits how
        // many of the container's bits they fill.
        static constexpr uint8_t kPcmSubFormat[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        // 40 is the 16 plain bytes, 2 for the extension's size and the 22 of the extension itself:
        // valid bits at 18, channel mask at 20, sub-format at 24.
        if (uChunk < 40 || Get16(c + 16) < 22) return Fail(pError, "the extensible \"fmt \" chunk is short");
        if (std::memcmp(c + 24, kPcmSubFormat, 16) != 0)
          return Fail(pError, "not PCM (an extensible sub-format other than PCM)");
        if (Get16(c + 18) != 16)
          return Fail(pError, "not 16-bit samples (" + std::to_string(Get16(c + 18)) + " valid bits)");
      }
      if (nBits != 16) return Fail(pError, "not 16-bit samples (" + std::to_string(nBits) + " bits)");
      if (nChannels != 1 && nChannels != 2)
        return Fail(pError, "not mono or stereo (" + std::to_string(nChannels) + " channels)");
      // One frame in bytes: 2 for mono, 4 for stereo.
      if (nAlign != nChannels * 2) return Fail(pError, "the block alignment does not match the channels");
      if (uRate < audiokit::kPcmMinRate || uRate > audiokit::kPcmMaxRate)
        return Fail(pError, "a sample rate outside 4000 to 192000 Hz (" + std::to_string(uRate) + ")");
    } else if (bIsData) {
      if (bData) return Fail(pError, "more than one \"data\" chunk");
      bData = true;
      uDataSize = uChunk;
      // The position of the chunk's header, not of its samples, so that tag and size are copied
      // along with them below.
      uDataAt = at;
    }
    // If the last chunk is odd and its pad byte is missing, this lands one past uEnd; the loop's
    // "<" ends the walk there.
    at += 8 + static_cast<size_t>(uChunk) + (uChunk & 1);  // chunks are padded to even sizes
  }
  if (!bFmt) return Fail(pError, "no \"fmt \" chunk");
  if (!bData) return Fail(pError, "no \"data\" chunk");

  // The format (the plain and the extensible header forms) and the samples through libsndfile,
  // handed a file of only the two chunks checked above: the other chunks (lists, cues, facts) carry
  // nothing the tool keeps, and libsndfile's walk of a hostile list chunk need not end.
  std::vector<uint8_t> plain;
  const size_t uFmtPadded = uFmtSize + (uFmtSize & 1);
  plain.reserve(12 + 8 + uFmtPadded + 8 + static_cast<size_t>(uDataSize));
  const auto put32 = [&plain](uint32_t v) {
    for (int i = 0; i < 4; ++i) plain.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  plain.insert(plain.end(), p, p + 4);
  // The RIFF size leaves out its own first 8 bytes: a 16-byte format and 6 bytes of data give 4 +
  // 8 + 16 + 8 + 6 = 42 in a buffer of 50.
  put32(static_cast<uint32_t>(4 + 8 + uFmtPadded + 8 + uDataSize));
  plain.insert(plain.end(), p + 8, p + 12);
  plain.insert(plain.end(), p + uFmtAt, p + uFmtAt + 8 + uFmtSize);
  if (uFmtSize & 1) plain.push_back(0);
  plain.insert(plain.end(), p + uDataAt, p + uDataAt + 8 + static_cast<size_t>(uDataSize));
  Memory m{plain.data(), static_cast<sf_count_t>(plain.size()), 0};
  // Filled by position, so the order must stay length, seek, read, write, tell.
  SF_VIRTUAL_IO io{Length, Seek, ReadBytes, WriteBytes, Tell};
  // Zeroed because libsndfile expects the format field to be 0 when opening for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
  // With no handle after a failed open, the reason is asked for with null.
  if (!f) return Fail(pError, std::string("not a WAV file libsndfile reads (") + sf_strerror(nullptr) + ")");
  // Closes the handle on each return below. It is declared after plain and m, so it is destroyed
  // before the memory the callbacks read.
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{f};
  const int major = info.format & SF_FORMAT_TYPEMASK, subtype = info.format & SF_FORMAT_SUBMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
    return Fail(pError, "not a RIFF WAVE file");
  if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE || subtype == SF_FORMAT_ULAW ||
      subtype == SF_FORMAT_ALAW || subtype == SF_FORMAT_IMA_ADPCM || subtype == SF_FORMAT_MS_ADPCM ||
      subtype == SF_FORMAT_GSM610 || subtype == SF_FORMAT_G721_32)
    return Fail(pError, std::string("not PCM (") + SubtypeName(subtype) + ")");
  if (subtype != SF_FORMAT_PCM_16) return Fail(pError, std::string("not 16-bit samples (") + SubtypeName(subtype) + ")");
  if (info.channels != 1 && info.channels != 2)
    return Fail(pError, "not mono or stereo (" + std::to_string(info.channels) + " channels)");
  // A negative rate becomes 0 and fails the range check, instead of turning into a large unsigned
  // number.
  const uint32_t uRate = static_cast<uint32_t>(std::max(0, info.samplerate));
  if (uRate < audiokit::kPcmMinRate || uRate > audiokit::kPcmMaxRate)
    return Fail(pError, "a sample rate outside 4000 to 192000 Hz (" + std::to_string(uRate) + ")");
  const uint64_t uFrameBytes = 2u * static_cast<uint32_t>(info.channels);
  // Stereo frames take 4 bytes: 12 bytes are 3 frames, 10 are refused. The count must then match
  // libsndfile's, so a sound it would read short is not accepted.
  if (uDataSize % uFrameBytes != 0) return Fail(pError, "the data is not whole frames");
  if (info.frames < 0 || static_cast<uint64_t>(info.frames) != uDataSize / uFrameBytes)
    return Fail(pError, "the data holds " + std::to_string(uDataSize / uFrameBytes) + " frames, libsndfile reads " +
                            std::to_string(info.frames));
  // Checked before the samples are allocated. The limit counts frames, 28,800,000 of them, so at
  // 22050 Hz it allows about 21 minutes.
  if (static_cast<uint64_t>(info.frames) > kMaxFrames) return Fail(pError, "longer than ten minutes at 48 kHz");
  std::vector<int16_t> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  if (sf_readf_short(f, samples.data(), info.frames) != info.frames)
    return Fail(pError, std::string("the samples cannot be read (") + sf_strerror(f) + ")");
  pOut->nChannels = static_cast<uint16_t>(info.channels);
  pOut->uRate = uRate;
  pOut->samples = std::move(samples);
  return true;
}

// A failure to open, size or load the file leaves pOut as it was; it is first reset once Read is
// called.
bool ReadFile(const std::string& path, audiokit::Pcm* pOut, std::string* pError) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(pError, "cannot read the file");
  in.seekg(0, std::ios::end);
  const std::streamoff n = in.tellg();
  // tellg gives -1 on failure, and the size is bounded before the buffer is allocated.
  if (n < 0 || static_cast<uint64_t>(n) > (1ull << 30)) return Fail(pError, "cannot read the file (or over 1 GiB)");
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  // A short read sets the stream's fail state and is refused. An empty file passes here and is
  // turned down by Read's 12-byte minimum.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), n)) return Fail(pError, "cannot read the file");
  return Read(bytes.data(), bytes.size(), pOut, pError);
}
}  // namespace wavfile
