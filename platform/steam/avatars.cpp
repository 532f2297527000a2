// The Steam stand-in's avatars: per user a medium and a small RGBA image behind image handles,
// the user information that may still be on its way, and the friend notices tests inject.
// Reached from the avatar worker and the window thread alike, so everything is under one mutex.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "steam/apps.h"
#include "steam/content.h"
#include "steam/matchmaking.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_friends.h"

namespace {

struct Image {
  // Side length in pixels; images are square, so GetImageSize answers it for both width and
  // height.
  uint32_t uSize = 0;
  std::vector<uint8_t> pixels;
};

struct UserAvatars {
  // Handle 0 means the user has no image of that size.
  int nMedium = 0;
  int nSmall = 0;
};

std::mutex g_lock;
std::map<int, Image> g_images;
std::map<uint64_t, UserAvatars> g_users;
// Requests still to be answered as pending, per user. A negative count never runs down, and an
// absent entry means the information is there.
std::map<uint64_t, int> g_pendingInfo;
int g_nNextImage = 1;
bool g_bCopyFails = false;
std::atomic<int> g_nInfoCalls{0};
std::atomic<int> g_nAvatarCalls{0};
std::atomic<int> g_nCopyCalls{0};

// The caller holds g_lock. Empty pixels give handle 0 and store nothing; a pixel count that does
// not match uSize is accepted here and refused later by GetImageRGBA.
int AddImage(uint32_t uSize, const std::vector<uint8_t>& pixels) {
  if (pixels.empty()) return 0;
  const int n = g_nNextImage++;
  g_images[n] = Image{uSize, pixels};
  return n;
}

}  // namespace

namespace steamsim_avatars {

bool RequestUserInformation(uint64_t uUser) {
  ++g_nInfoCalls;
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_pendingInfo.find(uUser);
  if (it == g_pendingInfo.end()) return false;
  if (it->second < 0) return true;
  // With a count of 2, the first request leaves 1 and the second erases the entry, both answering
  // true; the third answers false.
  if (--it->second <= 0) g_pendingInfo.erase(it);
  return true;
}

int GetAvatar(uint64_t uUser, bool bMedium) {
  ++g_nAvatarCalls;
  std::lock_guard<std::mutex> lock(g_lock);
  // Pending information hides images already stored: -1 until the entry is erased, then the handle
  // or 0.
  if (g_pendingInfo.count(uUser) != 0) return -1;
  auto it = g_users.find(uUser);
  if (it == g_users.end()) return 0;
  return bMedium ? it->second.nMedium : it->second.nSmall;
}

bool GetImageSize(int iImage, uint32_t* pnWidth, uint32_t* pnHeight) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_images.find(iImage);
  if (it == g_images.end()) return false;
  if (pnWidth) *pnWidth = it->second.uSize;
  if (pnHeight) *pnHeight = it->second.uSize;
  return true;
}

bool GetImageRGBA(int iImage, uint8_t* pDest, int nSize) {
  ++g_nCopyCalls;
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_images.find(iImage);
  if (g_bCopyFails || it == g_images.end() || pDest == nullptr || nSize <= 0) return false;
  const Image& im = it->second;
  // Widened before multiplying, because a side of 32768 needs 2^32 bytes, which 32 bits would wrap
  // to 0. A side of 64 needs 16384.
  const uint64_t uNeed = uint64_t(im.uSize) * im.uSize * 4u;
  // The second test keeps memcpy from reading past an image stored with too few pixels.
  if (uint64_t(nSize) != uNeed || im.pixels.size() < uNeed) return false;
  std::memcpy(pDest, im.pixels.data(), size_t(uNeed));
  return true;
}

}  // namespace steamsim_avatars

namespace steamsim {
void ResetAvatars() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_images.clear();
  g_users.clear();
  g_pendingInfo.clear();
  // Numbering starts over, so a handle kept from before the reset can name a different image
  // afterwards.
  g_nNextImage = 1;
  g_bCopyFails = false;
  g_nInfoCalls = 0;
  g_nAvatarCalls = 0;
  g_nCopyCalls = 0;
}
void SetAvatars(uint64_t uUser, uint32_t uMediumSize, const std::vector<uint8_t>& medium, uint32_t uSmallSize,
                const std::vector<uint8_t>& small) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Setting a user again hands out new handles; the earlier images stay in g_images, so old
  // handles still resolve until ResetAvatars.
  UserAvatars& u = g_users[uUser];
  u.nMedium = AddImage(uMediumSize, medium);
  u.nSmall = AddImage(uSmallSize, small);
}
void SetUserInformationPending(uint64_t uUser, int nCalls) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Zero ends the pending state at once instead of storing a count.
  if (nCalls == 0) g_pendingInfo.erase(uUser);
  else g_pendingInfo[uUser] = nCalls;
}
void SetImageCopyFails(bool bFails) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bCopyFails = bFails;
}
int RequestUserInformationCalls() { return g_nInfoCalls.load(); }
int AvatarCalls() { return g_nAvatarCalls.load(); }
int ImageCopyCalls() { return g_nCopyCalls.load(); }
void PostJoinRequest(uint64_t uLobby, uint64_t uFriend) {
  const GameLobbyJoinRequested_t r{uLobby, uFriend};
  PostCallback(SteamUser()->GetSteamID(), GameLobbyJoinRequested_t::k_iCallback, &r, sizeof(r));
}
void PostPersonaChange(uint64_t uUser, int nFlags) {
  const PersonaStateChange_t r{uUser, nFlags};
  PostCallback(SteamUser()->GetSteamID(), PersonaStateChange_t::k_iCallback, &r, sizeof(r));
}
}  // namespace steamsim
