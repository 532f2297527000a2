// A sound world of plain records for the sound objects' tests: objects by handle word, weapons by
// address, the player, the camera and the mission's sound state.
#pragma once
#include <array>
#include <map>
#include <vector>

#include "sound/DebrisSound.h"

#include "sound/SoundObject.h"
#include "sound/SoundWorld.h"

namespace soundtest {

class FakeSoundWorld : public ISoundWorld {
public:
  FakeSoundWorld() { SetSoundWorld(this); }
  // Clears the global world whichever fake is installed, so two of these must not overlap in
  // lifetime.
  ~FakeSoundWorld() override { SetSoundWorld(nullptr); }

  bool ReadArms(const void* p, SSoundArms* pOut) const override {
    auto it = arms.find(p);
    if (it == arms.end()) return false;
    *pOut = it->second;
    return true;
  }
  // Reverse search by address; 0 means not found, which is why ReadObject refuses handle 0 even if
  // a record was stored under it.
  uint32_t HandleOf(const void* p) const override {
    for (const auto& [h, addr] : addresses)
      if (addr == p) return h;
    return 0;
  }
  bool ReadObject(uint32_t h, SSoundObj* pOut) const override {
    auto it = objects.find(h);
    if (h == 0 || it == objects.end()) return false;
    *pOut = it->second;
    return true;
  }
  uint32_t GetPlayerHandle() const override { return uPlayer; }
  COrv7SoundObjectBase* GetLoopSound(uint32_t h) const override {
    auto it = loops.find(h);
    if (it == loops.end()) return nullptr;
    const uint32_t auId[2] = {it->second.second[0], it->second.second[1]};
    // The stored pointer may belong to a sound that has since ended, so it is handed out only
    // while it is live under the id words saved with it.
    return IsSoundObjectLive(it->second.first, auId) ? it->second.first : nullptr;
  }
  void SetLoopSound(uint32_t h, COrv7SoundObjectBase* p) const override {
    // Id words are copied now, while the object is known to exist; reading them later through a
    // stale pointer would be invalid. A null sound is stored with zero words.
    loops[h] = {p, {p ? p->GetIdWord(0) : 0u, p ? p->GetIdWord(1) : 0u}};
  }
  bool GetCameraPosition(zylib::Vector4* pOut) const override {
    *pOut = camera;
    return true;
  }
  int32_t GetViewMode() const override { return 0; }
  bool GetCameraTest() const override { return false; }
  bool IsMissionSoundReady() const override { return bReady; }
  int32_t GetSoundMode() const override { return nMode; }
  bool IsAlertActive() const override { return false; }
  int32_t GetPlayerCategory() const override { return nPlayerCategory; }
  COrv7PlayerSoundBase* GetPlayerSound() const override { return pPlayerSound; }
  bool IsOnline() const override { return false; }
  int32_t GetMissionId() const override { return 0; }
  int32_t GetMissionStateValue() const override { return 0; }
  // A missing handle and an empty list look the same to the caller: null and 0. Otherwise the
  // pointer leads into the stored vector and holds only until that vector changes.
  size_t GetDebrisPieces(uint32_t h, const SSoundDebrisPiece** pp) const override {
    auto it = pieces.find(h);
    *pp = it == pieces.end() || it->second.empty() ? nullptr : it->second.data();
    return it == pieces.end() ? 0 : it->second.size();
  }
  // Ignores the name: every lookup gives uNamed, 0 unless a test sets it.
  uint32_t FindObjectByName(const char*) const override { return uNamed; }

  // An object at a handle word (and an address the world maps to it).
  SSoundObj& Add(uint32_t h, const zylib::Vector4& at) {
    // Map nodes don't move on later inserts, so both the returned reference and the address
    // recorded below stay valid. Adding a handle again reuses its record and keeps the fields not
    // set here.
    SSoundObj& o = objects[h];
    o.position = at;
    o.uActivity = 0x2;
    addresses[h] = &o;
    return o;
  }
  // Throws for a handle that was never added.
  const void* Address(uint32_t h) const { return addresses.at(h); }

  std::map<uint32_t, SSoundObj> objects;
  std::map<uint32_t, const void*> addresses;
  std::map<const void*, SSoundArms> arms;
  std::map<uint32_t, std::vector<SSoundDebrisPiece>> pieces;
  // Mutable because the interface declares SetLoopSound const.
  mutable std::map<uint32_t, std::pair<COrv7SoundObjectBase*, std::array<uint32_t, 2>>> loops;
  uint32_t uPlayer = 0;
  uint32_t uNamed = 0;
  zylib::Vector4 camera = {0, 0, 0, 1};
  bool bReady = true;
  int32_t nMode = 0;
  int32_t nPlayerCategory = 0;
  COrv7PlayerSoundBase* pPlayerSound = nullptr;
};

}  // namespace soundtest
