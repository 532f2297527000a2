// What the platform hands the profile manager and the gamer icons: callback payloads of any
// length for the join-request and persona notices, persona names of any bytes and length, and
// avatar images whose sizes need not match the textures, locked at pitches and byte sizes from
// the input. The name must stay within its 128 bytes, a copied avatar must fit its lock.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "save/ProfileManager.h"
#include "save/platform/GamerIconManagerSteam.h"
#include "steam/content.h"
#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_friends.h"
#include "steam/sim_matchmaking.h"
#include "steam/steam_api.h"

namespace {

constexpr uint64_t kUser = 0x0110000100000901ull;

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint32_t Word() { return uint32_t(Byte()) | uint32_t(Byte()) << 8; }
  std::vector<uint8_t> Bytes(size_t nMax) {
    const size_t k = nMax < n ? nMax : n;
    std::vector<uint8_t> v(p, p + k);
    p += k;
    n -= k;
    return v;
  }
};

// Textures whose pitch and reported byte size come from the input; the block is the byte size
// exactly, so a copy past it shows under the sanitizers.
struct Texture {
  uint32_t uPitch = 0;
  std::vector<uint8_t> bits;
};
std::map<uint32_t, Texture> g_textures;
uint32_t g_uPitch = 0;
uint32_t g_uBytes = 0;

int32_t Create(const void*, uint32_t uId, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  Texture& t = g_textures[uId];
  t.uPitch = g_uPitch;
  t.bits.assign(g_uBytes, 0);
  return 1;
}
int32_t Lock(uint32_t uId, uint32_t, uint32_t, void** ppBits, uint32_t* pPitch, uint32_t* pSize) {
  auto it = g_textures.find(uId);
  if (it == g_textures.end() || it->second.bits.empty()) return 0;
  *ppBits = it->second.bits.data();
  *pPitch = it->second.uPitch;
  *pSize = uint32_t(it->second.bits.size());
  return 1;
}
int32_t Unlock(uint32_t, uint32_t, uint32_t) { return 1; }
const SGamerIconTextureCalls kCalls{Create, Lock, Unlock, nullptr};

uint64_t SelfId() { return kUser; }

void Payloads(Input& in, CProfileManagerSteam& profile) {
  for (int i = 0; i < 4 && in.n > 0; ++i) {
    const uint8_t uKind = in.Byte();
    const std::vector<uint8_t> payload = in.Bytes(in.Byte());
    const int iCallback = (uKind & 1) ? GameLobbyJoinRequested_t::k_iCallback : PersonaStateChange_t::k_iCallback;
    if (uKind & 2) {
      // A persona notice for the user itself with a name from the input.
      std::string name(reinterpret_cast<const char*>(payload.data()), payload.size());
      steamsim::SetPersonaName(kUser, name.c_str());
      steamsim::PostPersonaChange(kUser, int(uKind >> 2));
    } else {
      steamsim::PostCallback(kUser, iCallback, payload.data(), uint32_t(payload.size()));
    }
    profile.Update();
  }
  char szName[200];
  profile.GetCurrentProfileOf().GetName(szName, sizeof(szName));
  if (std::strlen(szName) > 128) __builtin_trap();
}

void Avatars(Input& in) {
  g_textures.clear();
  g_uPitch = in.Word() & 0x3FF;
  g_uBytes = in.Word() * 2u;
  const uint32_t uMedium = in.Byte();
  const uint32_t uSmall = in.Byte();
  const std::vector<uint8_t> medium = in.Bytes(size_t(in.Word()) * 8u);
  const std::vector<uint8_t> small = in.Bytes(size_t(in.Word()) * 2u);
  steamsim::ResetAvatars();
  steamsim::SetAvatars(kUser, uMedium, medium, uSmall, small);
  CGamerIconManagerSteam icons;
  icons.ServeInline();
  if (icons.RequestSelfIcon() != 1) __builtin_trap();
  icons.ServeOne();
  const int32_t nState = icons.GetState(COrv7GamerIconManager::kSelf);
  const bool bFits = uMedium == 64 && uSmall == 32 && medium.size() >= 64u * 64u * 4u && small.size() >= 32u * 32u * 4u &&
                     g_uPitch >= 256 && uint64_t(g_uPitch) * 63 + 256 <= g_uBytes;
  if (nState == COrv7GamerIconManager::kDone && !bFits) __builtin_trap();
  if (bFits && nState != COrv7GamerIconManager::kDone) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static bool s_bInit = [] {
    steamsim::Reset();
    steamsim::SetUserId(kUser);
    SteamAPI_Init();
    CGamerIconManagerSteam::SetTextureCalls(&kCalls);
    CGamerIconManagerSteam::SetSelfIdSource(SelfId);
    return true;
  }();
  (void)s_bInit;
  static CProfileManagerSteam* s_pProfile = [] {
    auto* p = new CProfileManagerSteam();
    p->Start();
    return p;
  }();
  Input in{pData, nSize};
  if (in.Byte() & 1) Avatars(in);
  else Payloads(in, *s_pProfile);
  return 0;
}
