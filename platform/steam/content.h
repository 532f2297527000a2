// Steam stand-in: the local user's id and the downloadable-content folder.
// The user id comes from ORV_STEAM_USER_ID (decimal or 0x-hex) or a fixed
// individual account; the content folder (inside the split archive) from
// ORV_STEAM_CONTENT_DIR, "target" by default.
#pragma once
#include <cstdint>

// Results of the voice calls.
enum EVoiceResult {
  k_EVoiceResultOK = 0,
  k_EVoiceResultNotInitialized = 1,
  k_EVoiceResultNotRecording = 2,
  k_EVoiceResultNoData = 3,
  k_EVoiceResultBufferTooSmall = 4,
  k_EVoiceResultDataCorrupted = 5,
  k_EVoiceResultRestricted = 6,
};

class ISteamUser {
public:
  virtual ~ISteamUser() = default;
  // 64-bit id: account in the low 32 bits, instance, type and universe above.
  virtual uint64_t GetSteamID() = 0;
  // Signed in (true unless a test says otherwise, steam/sim_voice.h).
  virtual bool BLoggedOn() = 0;
  // The current user's recorder (steam/voice.cpp): compressed voice of the synthetic codec.
  virtual void StartVoiceRecording() = 0;
  virtual void StopVoiceRecording() = 0;
  // The compressed bytes waiting; the uncompressed size and its rate are not offered (0).
  virtual EVoiceResult GetAvailableVoice(uint32_t* pcbCompressed, uint32_t* pcbUncompressed,
                                         uint32_t nUncompressedRate) = 0;
  // Whole compressed frames that fit the buffer; uncompressed output is not offered.
  virtual EVoiceResult GetVoice(bool bWantCompressed, void* pDest, uint32_t cbDest, uint32_t* pnWritten,
                                bool bWantUncompressed, void* pUncompressed, uint32_t cbUncompressed,
                                uint32_t* pnUncompressedWritten, uint32_t nUncompressedRate) = 0;
  // 16-bit mono PCM at the rate (11000 by default when 0); never writes past cbDest.
  virtual EVoiceResult DecompressVoice(const void* pCompressed, uint32_t cbCompressed, void* pDest, uint32_t cbDest,
                                       uint32_t* pnWritten, uint32_t nRate) = 0;
};

ISteamUser* SteamUser();

// Folder of the downloadable-content packs, without a trailing '/'.
const char* SteamContent_GetFolder();
