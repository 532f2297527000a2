// What the world sounds read of the game above the sound library: weapons, objects by handle,
// the player, the camera and the mission's sound state. The game installs one; without one every
// reading answers "none" and the sounds stay silent.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"

class COrv7PlayerSoundBase;
class COrv7SoundObjectBase;
struct SSoundDebrisPiece;

// An object as the sounds read it.
struct SSoundObj {
  zylib::Vector4 position = {0, 0, 0, 1};
  zylib::Vector4 displacement = {0, 0, 0, 0};  // next position minus current
  zylib::Vector4 velocity = {0, 0, 0, 0};
  zylib::Vector4 forward = {0, 0, 1, 0};  // rotation row 2
  zylib::Vector4 rows[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  int32_t nTypeCode = 0;
  int32_t nClassCode = 0;
  int32_t nCategory = 0;
  int32_t nVariant = 0;
  uint32_t uStateFlags = 0;  // bits 1, 2, 0x20 as the weapon sounds name them
  uint32_t uStateWord = 0;   // any of 0x80007F: gone
  uint8_t uActivity = 0;     // bit 1: running
  bool bIsPlayer = false;
  bool bActorLacks400 = false;  // has an actor whose flags word lacks 0x400
  bool bChasingPlayer = false;  // DFM flag 4 with the player among its targets
  uint32_t uTarget = 0;         // handle word of its target
  float fBoundingRadius = 0.0f;
};

// A weapon in flight.
struct SSoundArms {
  zylib::Vector4 position = {0, 0, 0, 1};
  zylib::Vector4 velocity = {0, 0, 0, 0};
  int32_t nSoundKind = 0;
  int32_t nTypeId = 0;
  uint32_t uOwner = 0;     // handle words, 0 for none
  uint32_t uLauncher = 0;
  uint32_t uTarget = 0;
  float fFallTime = 0.0f;  // a bomb's time to impact, 0 when unknown
};

class ISoundWorld {
public:
  virtual ~ISoundWorld() = default;
  // Weapons: false when the weapon is null.
  virtual bool ReadArms(const void* pWeapon, SSoundArms* pOut) const = 0;
  // Objects by handle word (0 names none); false when the handle names nothing.
  virtual uint32_t HandleOf(const void* pObject) const = 0;
  virtual bool ReadObject(uint32_t uHandle, SSoundObj* pOut) const = 0;
  virtual uint32_t GetPlayerHandle() const = 0;
  // The shooter's current loop sound (a weak reference kept by the object).
  virtual COrv7SoundObjectBase* GetLoopSound(uint32_t uHandle) const = 0;
  virtual void SetLoopSound(uint32_t uHandle, COrv7SoundObjectBase* pSound) const = 0;
  // The camera: world position, view mode, its camera test and the second flag.
  virtual bool GetCameraPosition(zylib::Vector4* pOut) const = 0;
  virtual int32_t GetViewMode() const = 0;
  virtual bool GetCameraTest() const = 0;
  // The mission's sound: present and running, its mode 0..3, the pitch-down state, the player
  // category, its player sound set, online play, the mission id and state value.
  virtual bool IsMissionSoundReady() const = 0;
  virtual int32_t GetSoundMode() const = 0;
  virtual bool IsAlertActive() const = 0;
  virtual int32_t GetPlayerCategory() const = 0;
  virtual COrv7PlayerSoundBase* GetPlayerSound() const = 0;
  virtual bool IsOnline() const = 0;
  virtual int32_t GetMissionId() const = 0;
  virtual int32_t GetMissionStateValue() const = 0;
  // Readings of the object sounds, none by default: the camera manager's second flag and frame
  // displacement, the player's slot-123 record flag 2, the player's view value and the mission
  // control kind.
  virtual bool GetCameraSecondFlag() const { return false; }
  virtual zylib::Vector4 GetCameraDisplacement() const { return {0, 0, 0, 0}; }
  virtual bool IsPlayerRecordFlag2() const { return false; }
  virtual int32_t GetPlayerViewValue() const { return 0; }
  virtual int32_t GetMissionControlKind() const { return 0; }
  // The debris pieces of an object's current model; 0 without any. The pieces are read anew each
  // time (they move and may go with the model).
  virtual size_t GetDebrisPieces(uint32_t /*uHandle*/, const SSoundDebrisPiece** ppPieces) const {
    *ppPieces = nullptr;
    return 0;
  }
  // One more debris piece near the listener in the mission's counter 0..3 (by size).
  virtual void CountDebrisPiece(int32_t /*nCounter*/) const {}
  // The world position of attach point uPoint of the player's actor: model slot 0's, else slot
  // 5's; false (the caller takes (0, 0, 0)) when neither slot has it or there is no player.
  virtual bool GetPlayerAttachPoint(uint32_t /*uPoint*/, zylib::Vector4* /*pOut*/) const { return false; }
  // The object named so, as a handle word (0: none).
  virtual uint32_t FindObjectByName(const char* /*pszName*/) const { return 0; }
  // The object's recorded trail: how many seconds ago it stood fDistance from where it is now
  // (-9999 when nothing of it is recorded), and its recorded position fSeconds ago (false when
  // there is none).
  virtual float GetTrailAge(uint32_t /*uHandle*/, float /*fDistance*/) const { return -9999.0f; }
  virtual bool GetTrailPosition(uint32_t /*uHandle*/, float /*fSeconds*/, zylib::Vector4* /*pOut*/) const {
    return false;
  }
};

// The installed world (null: none); the caller keeps it alive while installed.
void SetSoundWorld(const ISoundWorld* pWorld);
const ISoundWorld* GetSoundWorld();

// Shared readings over the installed world.
bool SoundReadObject(uint32_t uHandle, SSoundObj* pOut);
// The object is missing or its state word has a bit of 0x80007F.
bool SoundObjectGone(uint32_t uHandle, SSoundObj* pOut);
bool SoundObjectRunning(const SSoundObj& o);
zylib::Vector4 SoundListenerPosition();
// |object displacement - player displacement| / frame time x 3.6 (0 for no frame time).
float SoundRelativeSpeed(const zylib::Vector4& objectDisplacement, const zylib::Vector4& playerDisplacement);
// Frame time of the sound objects.
float SoundFrameTime();
