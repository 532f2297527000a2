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

// Utilities: the application id the client runs under (steamsim::kAppId).
class ISteamUtils {
public:
  virtual ~ISteamUtils() = default;
  virtual uint32_t GetAppID() = 0;
  // Two letters of the country of the user's IP address ("" unknown; steam/sim_voice.h).
  virtual const char* GetIPCountry() = 0;
};

// The interface while the platform is initialised, else null.
ISteamUtils* SteamUtils();
