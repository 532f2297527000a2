/*
 * Keeps a record per simulated user (signed in, recording, queued voice frames) and implements the
 * synthetic codec that fills it. CaptureTone puts tone frames in a user's queue, Available and
 * Take report and drain it, and Decompress turns frames back into PCM without touching the
 * records. One mutex guards the user map and the country; the public functions that use them lock
 * it themselves and do not call each other, since it can't be locked twice. Recording must be
 * switched on before CaptureTone, or the tone is dropped.
 */
#include "steam/voice.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "steam/sim_voice.h"

namespace {

// A user without a record counts as signed in and not recording; these defaults make a record
// created on first use agree with that.
struct UserVoice {
  bool bLoggedOn = true;
  bool bRecording = false;
  // Whole compressed frames waiting, oldest first, and their total size.
  std::deque<std::vector<uint8_t>> frames;
  // Must equal the summed sizes of the queued frames, headers included, so each push and pop
  // adjusts it as well.
  uint32_t uPending = 0;
  uint64_t uPhase = 0;  // samples of tone made so far
};

std::mutex g_lock;
std::map<uint64_t, UserVoice> g_users;
std::string g_country = "US";

constexpr uint32_t kFrameMs = 20;
constexpr double kPi = 3.14159265358979323846;

// Cuts uMs of sine tone into 20 ms frames, the last one shorter: 50 ms gives 220, 220 and 110
// samples. A full frame is 223 bytes with its header. Either output may be null. The phase moves
// on by the samples made, so a later call with the same phase continues the wave without a jump.
void AppendFrames(std::vector<uint8_t>* pOut, uint64_t* pPhase, uint32_t uMs, uint32_t uHz, int32_t nAmp,
                  std::deque<std::vector<uint8_t>>* pFrames) {
  // The clamp keeps each sample within 16 bits, so that its high byte fits the signed byte stored
  // below.
  const int32_t a = nAmp < 0 ? 0 : (nAmp > 32767 ? 32767 : nAmp);
  for (uint32_t ms = 0; ms < uMs; ms += kFrameMs) {
    const uint32_t n = steamvoice::kRate * (uMs - ms < kFrameMs ? uMs - ms : kFrameMs) / 1000;
    if (n == 0) break;
    std::vector<uint8_t> f(steamvoice::kFrameHeader + n);
    f[0] = steamvoice::kFrameTag;
    f[1] = uint8_t(n);
    f[2] = uint8_t(n >> 8);
    for (uint32_t i = 0; i < n; ++i) {
      const double t = double(*pPhase + i) / steamvoice::kRate;
      const int32_t v = int32_t(std::lround(a * std::sin(2.0 * kPi * uHz * t)));
      // Only the high byte survives: 16384 is stored as 64 and decodes to 16384 again, while 100
      // is stored as 0.
      f[steamvoice::kFrameHeader + i] = uint8_t(int8_t(v >> 8));
    }
    *pPhase += n;
    if (pOut != nullptr) pOut->insert(pOut->end(), f.begin(), f.end());
    if (pFrames != nullptr) pFrames->push_back(std::move(f));
  }
}

}  // namespace

namespace steamvoice {

bool LoggedOn(uint64_t uUser) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_users.find(uUser);
  return it == g_users.end() || it->second.bLoggedOn;
}

void SetRecording(uint64_t uUser, bool bOn) {
  std::lock_guard<std::mutex> g(g_lock);
  g_users[uUser].bRecording = bOn;
}

EVoiceResult Available(uint64_t uUser, uint32_t* pcb) {
  std::lock_guard<std::mutex> g(g_lock);
  if (pcb != nullptr) *pcb = 0;
  UserVoice& u = g_users[uUser];
  // Frames left from before recording stopped are still offered; the flag only picks the answer
  // for an empty queue.
  if (u.uPending == 0) return u.bRecording ? k_EVoiceResultNoData : k_EVoiceResultNotRecording;
  if (pcb != nullptr) *pcb = u.uPending;
  return k_EVoiceResultOK;
}

EVoiceResult Take(uint64_t uUser, uint8_t* pDest, uint32_t cbDest, uint32_t* pn) {
  std::lock_guard<std::mutex> g(g_lock);
  if (pn != nullptr) *pn = 0;
  UserVoice& u = g_users[uUser];
  if (u.uPending == 0) return u.bRecording ? k_EVoiceResultNoData : k_EVoiceResultNotRecording;
  // Frames are not split, so the oldest must fit whole; this answer leaves the queue as it was.
  if (pDest == nullptr || u.frames.front().size() > cbDest) return k_EVoiceResultBufferTooSmall;
  uint32_t uAt = 0;
  // With room for 500 bytes and 223-byte frames, two are taken (446 bytes) and the third waits for
  // the next call.
  while (!u.frames.empty() && u.frames.front().size() <= cbDest - uAt) {
    const std::vector<uint8_t>& f = u.frames.front();
    std::memcpy(pDest + uAt, f.data(), f.size());
    uAt += uint32_t(f.size());
    u.uPending -= uint32_t(f.size());
    u.frames.pop_front();
  }
  if (pn != nullptr) *pn = uAt;
  return k_EVoiceResultOK;
}

EVoiceResult Decompress(const uint8_t* pIn, uint32_t cbIn, uint8_t* pDest, uint32_t cbDest, uint32_t* pn,
                        uint32_t nRate) {
  if (pn != nullptr) *pn = 0;
  if (pIn == nullptr || cbIn == 0 || cbIn > kMaxInput) return k_EVoiceResultDataCorrupted;
  const uint32_t uRate = nRate == 0 ? kRate : nRate;
  if (uRate < 8000 || uRate > 48000) return k_EVoiceResultDataCorrupted;
  // First pass: the frames parse and the output size is known.
  uint64_t uOut = 0;
  for (uint32_t at = 0; at < cbIn;) {
    if (cbIn - at < kFrameHeader || pIn[at] != kFrameTag) return k_EVoiceResultDataCorrupted;
    const uint32_t n = uint32_t(pIn[at + 1]) | uint32_t(pIn[at + 2]) << 8;
    if (n == 0 || n > kMaxFrameSamples || cbIn - at - kFrameHeader < n) return k_EVoiceResultDataCorrupted;
    // Rounds down per frame exactly as the second pass does: 220 samples at 22000 Hz become 440,
    // or 880 bytes.
    uOut += uint64_t(n) * uRate / kRate * 2;
    at += kFrameHeader + n;
  }
  // Set before the buffer check, so a caller can learn the needed size from a null or short
  // buffer.
  if (pn != nullptr) *pn = uint32_t(uOut);
  if (pDest == nullptr || uOut > cbDest) return k_EVoiceResultBufferTooSmall;
  uint32_t w = 0;
  for (uint32_t at = 0; at < cbIn;) {
    const uint32_t n = uint32_t(pIn[at + 1]) | uint32_t(pIn[at + 2]) << 8;
    const uint32_t m = uint32_t(uint64_t(n) * uRate / kRate);
    for (uint32_t i = 0; i < m; ++i) {
      // Repeats or skips samples without smoothing. Since i is below n * uRate / kRate, src stays
      // below n.
      const uint32_t src = uint32_t(uint64_t(i) * kRate / uRate);
      const int16_t v = int16_t(int16_t(int8_t(pIn[at + kFrameHeader + src])) * 256);
      pDest[w++] = uint8_t(uint16_t(v));
      pDest[w++] = uint8_t(uint16_t(v) >> 8);
    }
    at += kFrameHeader + n;
  }
  return k_EVoiceResultOK;
}

}  // namespace steamvoice

const char* SteamVoice_GetIPCountry() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_country.c_str();
}

namespace steamsim {
void SetLoggedOn(uint64_t uUser, bool bOn) {
  std::lock_guard<std::mutex> g(g_lock);
  g_users[uUser].bLoggedOn = bOn;
}
void SetIPCountry(const char* pszCountry) {
  std::lock_guard<std::mutex> g(g_lock);
  g_country = pszCountry != nullptr && std::strlen(pszCountry) <= 2 ? pszCountry : "";
}
void CaptureTone(uint64_t uUser, uint32_t uMs, uint32_t uHz, int32_t nAmplitude) {
  std::lock_guard<std::mutex> g(g_lock);
  UserVoice& u = g_users[uUser];
  if (!u.bRecording) return;
  std::deque<std::vector<uint8_t>> made;
  AppendFrames(nullptr, &u.uPhase, uMs, uHz, nAmplitude, &made);
  for (auto& f : made) {
    u.uPending += uint32_t(f.size());
    u.frames.push_back(std::move(f));
  }
  // Whole frames go from the old end; of 223-byte frames 73 remain at most, which is 16279 bytes
  // or 1460 ms.
  while (u.uPending > steamvoice::kMaxPending) {
    u.uPending -= uint32_t(u.frames.front().size());
    u.frames.pop_front();
  }
}
bool IsRecording(uint64_t uUser) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_users.find(uUser);
  return it != g_users.end() && it->second.bRecording;
}
uint32_t PendingVoice(uint64_t uUser) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_users.find(uUser);
  return it != g_users.end() ? it->second.uPending : 0;
}
std::vector<uint8_t> EncodeTone(uint32_t uMs, uint32_t uHz, int32_t nAmplitude) {
  std::vector<uint8_t> out;
  uint64_t uPhase = 0;
  AppendFrames(&out, &uPhase, uMs, uHz, nAmplitude, nullptr);
  return out;
}
void ResetUsers() {
  std::lock_guard<std::mutex> g(g_lock);
  g_users.clear();
  g_country = "US";
}
}  // namespace steamsim
