// The weapon classes with logic of their own on top of their template: the multi-missile's
// steering phases and spread launch, the dispenser missile's bomblets, the guided missile's
// switch, the marking bomb's targets and the blast the EW1 leaves; their tuned extras.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"
#include "sound/SoundCue.h"

namespace ORV {

class COrv7Arms;
class COrv7ArmsTemplate;
struct SArmsSpawnRecord;
struct SArmsMissileView;

inline constexpr int32_t kArmsOwnSeedStart = 10953;

// The extras the player-side tuning writes (program-wide tuned values).
struct SArmsAdmmExtras {
  float fDelay;
  float fOffsetAngle;
  float fSpreadAngle;
};
struct SArmsBdmExtras {
  float fReleaseDistance;
  int32_t nDropCount;
  float fDropInterval;
  float fSpreadAngle;
};
SArmsAdmmExtras GetArmsAdmmExtras();
SArmsBdmExtras GetArmsBdmExtras();
// The explosion block of the blast the EW1 leaves (14 words, generic defaults until tuned).
uint32_t* GetArmsEw1BlastBlock();
void ResetArmsEw1BlastBlock();

// The direction d (a row vector) times Y(yaw) times X(pitch).
zylib::Vector4 TurnArmsDirection(const zylib::Vector4& d, float fYaw, float fPitch);
// One 15-bit output of the weapon generator as a value in [-1, 1].
float ArmsRandomSigned(int32_t* pnSeed);
// The first steering value set directly and the second blended towards its target over the
// time (0 applies it at once).
void SetArmsSteering(SArmsMissileView* pView, float fFirst, float fSecond, float fTime);

struct SArmsAdmmData {
  float fPhaseTimer = 0.0f;
  int32_t nSeedA = kArmsOwnSeedStart;
  int32_t nSeedB = kArmsOwnSeedStart;
};
// Before the template's launch: phase timer, seeds and the turned copy of the spawn record.
void AdmmPrepareLaunch(SArmsAdmmData* pData, SArmsSpawnRecord* pCopy);
// After it: the aim point without a target and the launch steering.
void AdmmFinishLaunch(COrv7ArmsTemplate& weapon, SArmsAdmmData* pData);
// After the template's update: the switch to the flight steering once the delay has run.
void AdmmUpdate(COrv7ArmsTemplate& weapon, SArmsAdmmData* pData, float fDelta);

struct SArmsBdmData {
  COrv7SoundCue::Handle sound;
  int32_t nPhase = 0;  // 0 approach, 1 dropping, 2 done
  float fDropTimer = 0.0f;
  int32_t nDropCounter = 0;
  zylib::Vector4 vDropDirection = {0.0f, -1.0f, 0.0f, 0.0f};
};
void BdmLaunch(COrv7ArmsTemplate& weapon, SArmsBdmData* pData);
// The frame's approach and drops, before the template's update.
void BdmStep(COrv7ArmsTemplate& weapon, SArmsBdmData* pData, float fDelta);
// After the template's update: the done dispenser of the player goes to the HUD.
void BdmAfterUpdate(COrv7ArmsTemplate& weapon, const SArmsBdmData& data);
void BdmRelease(SArmsBdmData* pData);

void LagmLaunch(COrv7ArmsTemplate& weapon);

struct SArmsMugbData {
  COrv7ObjHandle aTargets[3];
};
void MugbLaunch(COrv7ArmsTemplate& weapon, SArmsMugbData* pData);
void MugbOnHit(COrv7ArmsTemplate& weapon, const SArmsMugbData& data);

// After the template's apply: the blast once the behaviour has finished (one per weapon).
void Ew1ApplyBehavior(COrv7ArmsTemplate& weapon, uint8_t* pbBlastLeft);

}  // namespace ORV
