// The records of weapon hits as replay and online play carry them: the 56-byte impact record,
// the 36-byte hit event and the 8-byte launcher event, with their little-endian codecs. A
// decoder takes exactly its record's size; anything else is refused.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/object/core/ArmsImpactData.h"
#include "game/mission/ObjHandle.h"

struct SArmsHitEvent {
  ORV::COrv7ObjHandle owner;
  int32_t nShotSerial = 0;
  ORV::COrv7ObjHandle object;
  int32_t nValue = 0;
  float fValue = 0.0f;
  int32_t nWeaponType = 255;
  float afPosition[3] = {0.0f, 0.0f, 0.0f};
};

struct SArmsGeneratorEvent {
  ORV::COrv7ObjHandle owner;
  int32_t nShotSerial = 0;
};

namespace ArmsRecord {
inline constexpr size_t kImpactBytes = 56;
inline constexpr size_t kHitEventBytes = 36;
inline constexpr size_t kGeneratorEventBytes = 8;
inline constexpr size_t kGeneratorCreateBytes = 80;
// Impact flag bits: the weapon's finishing-shot flag, its flag 0x20, and the impact-queue bit (a
// death sent on by the machine whose object died of it; dropped where the object is down already).
inline constexpr uint8_t kImpactFinishingShot = 0x1;
inline constexpr uint8_t kImpactWeaponBit = 0x2;
inline constexpr uint8_t kImpactDropIfDead = 0x10;

// The bytes the weapons do not write (14, 15, 53..55) are written as 0 and ignored when read.
void EncodeImpact(const ORV::SArmsImpactData& impact, uint8_t* pOut);
bool DecodeImpact(const uint8_t* p, size_t nSize, ORV::SArmsImpactData* pOut);
void EncodeHitEvent(const SArmsHitEvent& hit, uint8_t* pOut);
bool DecodeHitEvent(const uint8_t* p, size_t nSize, SArmsHitEvent* pOut);
void EncodeGeneratorEvent(const SArmsGeneratorEvent& stop, uint8_t* pOut);
bool DecodeGeneratorEvent(const uint8_t* p, size_t nSize, SArmsGeneratorEvent* pOut);
}  // namespace ArmsRecord

class COrv7ArmsLaunchInfo;
namespace ORV {
class COrv7ObjBase;
}
namespace ArmsRecord {
// A launch request without its transform (the receiver takes the owner's): the launcher kind,
// weapon type, lock kind, serial and salvo bases, the target count (cut to 12), the packet value,
// the owner and the targets; the bytes no field fills are 0.
void EncodeGeneratorCreate(const COrv7ArmsLaunchInfo& shot, uint8_t* pOut);
// Whether the session member that sent a record drives the object: -1 (this machine or the
// replay) always; else the object's own member, or for an object without one the session's
// authority. A null object is nobody's.
bool SenderControls(int32_t nSender, const ORV::COrv7ObjBase* pObj);
// Whether a received impact record is the sender's to tell (always for this machine's, -1).
bool SenderMayTell(const ORV::SArmsImpactData& impact, int32_t nSender);
// Online, whether this member tells the others of the launches (and their ends) of the object:
// its own aircraft, and what it has the say over, never a mirror of another member's.
bool SendsLaunchesOf(const ORV::COrv7ObjBase* pOwner);
}  // namespace ArmsRecord
