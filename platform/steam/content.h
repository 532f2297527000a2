// Steam stand-in: the local user's id and the downloadable-content folder.
// The user id comes from ORV_STEAM_USER_ID (decimal or 0x-hex) or a fixed
// individual account; the content folder (inside the split archive) from
// ORV_STEAM_CONTENT_DIR, "target" by default.
#pragma once
#include <cstdint>

class ISteamUser {
public:
  virtual ~ISteamUser() = default;
  // 64-bit id: account in the low 32 bits, instance, type and universe above.
  virtual uint64_t GetSteamID() = 0;
};

ISteamUser* SteamUser();

// Folder of the downloadable-content packs, without a trailing '/'.
const char* SteamContent_GetFolder();
