// The Steam stand-in's application interface: the game's current language.
#pragma once
#include <cstdint>

class ISteamApps {
public:
  virtual ~ISteamApps() = default;
  // The language the user chose for the game ("english" unless a test or
  // ORV_STEAM_LANGUAGE says otherwise); may be null.
  virtual const char* GetCurrentGameLanguage() = 0;
};

// The interface while the platform is initialised, else null.
ISteamApps* SteamApps();

// Utilities: the application id the client runs under (steamsim::kAppId) and avatar pixels.
class ISteamUtils {
public:
  virtual ~ISteamUtils() = default;
  virtual uint32_t GetAppID() = 0;
  // Two letters of the country of the user's IP address ("" unknown; steam/sim_voice.h).
  virtual const char* GetIPCountry() = 0;
  // The image's size in pixels; false for an unknown handle. Safe from any thread.
  virtual bool GetImageSize(int iImage, uint32_t* pnWidth, uint32_t* pnHeight) = 0;
  // Copies the image, 4 bytes a pixel (R, G, B, A), when nDestBufferSize is exactly
  // width * height * 4; false (nothing written) otherwise or for an unknown handle.
  virtual bool GetImageRGBA(int iImage, uint8_t* pubDest, int nDestBufferSize) = 0;
};

// The interface while the platform is initialised, else null.
ISteamUtils* SteamUtils();
