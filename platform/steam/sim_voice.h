// Test control of the Steam stand-in's users and voice. Game code never includes this header.
#pragma once
#include <cstdint>
#include <vector>

namespace steamsim {
// Sign-in state of a user (signed in until set).
void SetLoggedOn(uint64_t uUser, bool bOn);
// The two-letter country of the current user's IP address ("" unknown; "US" until set).
void SetIPCountry(const char* pszCountry);
// The recorder of the user takes ms milliseconds of a sine tone (hz, amplitude 0..32767) into its
// waiting voice, in frames of 20 ms; nothing while it is not recording.
void CaptureTone(uint64_t uUser, uint32_t uMs, uint32_t uHz = 440, int32_t nAmplitude = 8000);
bool IsRecording(uint64_t uUser);
uint32_t PendingVoice(uint64_t uUser);
// The tone's compressed frames as the recorder makes them (for fixtures).
std::vector<uint8_t> EncodeTone(uint32_t uMs, uint32_t uHz = 440, int32_t nAmplitude = 8000);
// Forgets every user's sign-in state, recorder and the country.
void ResetUsers();
}  // namespace steamsim
