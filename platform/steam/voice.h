// Steam stand-in: each simulated user's sign-in state and voice recorder, and the synthetic voice
// codec. Compressed voice is a run of frames: the byte 0xA5, a 16-bit little-endian sample count
// (1..kMaxFrameSamples), then one signed byte per sample (the sample's high byte). Decoding gives
// 16-bit mono PCM; a frame that does not parse makes the whole input corrupt.
#pragma once
#include <cstdint>

#include "steam/content.h"

namespace steamvoice {
constexpr uint8_t kFrameTag = 0xA5;
constexpr uint32_t kFrameHeader = 3;
constexpr uint32_t kMaxFrameSamples = 2048;
// The rate the recorder works at and DecompressVoice gives by default.
constexpr uint32_t kRate = 11000;
// Compressed bytes a user's recorder keeps waiting at most; older frames are dropped.
constexpr uint32_t kMaxPending = 16384;
// Compressed input DecompressVoice reads at most.
constexpr uint32_t kMaxInput = 65536;

bool LoggedOn(uint64_t uUser);
void SetRecording(uint64_t uUser, bool bOn);
EVoiceResult Available(uint64_t uUser, uint32_t* pcb);
EVoiceResult Take(uint64_t uUser, uint8_t* pDest, uint32_t cbDest, uint32_t* pn);
EVoiceResult Decompress(const uint8_t* pIn, uint32_t cbIn, uint8_t* pDest, uint32_t cbDest, uint32_t* pn,
                        uint32_t nRate);
}  // namespace steamvoice

// The country SteamUtils reports.
const char* SteamVoice_GetIPCountry();
