// The stand-in's avatar store behind ISteamFriends and ISteamUtils (platform/steam only).
#pragma once
#include <cstdint>

namespace steamsim_avatars {
bool RequestUserInformation(uint64_t uUser);
int GetAvatar(uint64_t uUser, bool bMedium);
bool GetImageSize(int iImage, uint32_t* pnWidth, uint32_t* pnHeight);
bool GetImageRGBA(int iImage, uint8_t* pDest, int nSize);
}  // namespace steamsim_avatars
