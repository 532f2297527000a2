// The Steam stand-in's application interface: the game's current language.
#pragma once

class ISteamApps {
public:
  virtual ~ISteamApps() = default;
  // The language the user chose for the game ("english" unless a test or
  // ORV_STEAM_LANGUAGE says otherwise); may be null.
  virtual const char* GetCurrentGameLanguage() = 0;
};

// The interface while the platform is initialised, else null.
ISteamApps* SteamApps();
