// Look poses from a view's pose atlas: a camera pass whose keys at fixed times hold a neutral
// pose and the extreme poses of each look input. Input values pick times on it; the samples'
// differences from a neutral sample are added onto the neutral pose. Times in seconds.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"

class CameraPassRecord;
struct CameraPassSample;

namespace ORV {
class COrv7ObjBase;
}

// A view's camera motion sampled at a time into a pose (the pass's own sampler); 1 when the
// pose came from the motion, 0 (the pose untouched) without one.
uint8_t CameraMotionSample(const CameraPassRecord* pMotion, float t, CameraPassSample* pOut);
// The pose every look composition adds onto: zero position and offset, identity rotation, field
// of view 0, frame 0, the lens block (0, 0, 2.4, 20, 0, 1.6), no time-scale flag.
void CameraPoseSetIdentity(CameraPassSample* pOut);

// The parts. A delta is the sample at the part's time minus the base pose handed in.
void LookChannelDelta610(const CameraPassRecord* pMotion, float x, const CameraPassSample& base, CameraPassSample* pOut);
void LookChannelDelta710(const CameraPassRecord* pMotion, float x, const CameraPassSample& base, CameraPassSample* pOut);
void LookChannelDelta810(const CameraPassRecord* pMotion, float x, const CameraPassSample& base, CameraPassSample* pOut);
// Level pose at (x + 1) 1.5 + 1/6, toward the up (+3.5) or down (+6.8333335) pose by |y|.
void LookFree(const CameraPassRecord* pMotion, float x, float y, CameraPassSample* pOut);
// The level pose of the yaw turned toward the pitch between the up and down poses' pitches.
void LookTowardsPitch(const CameraPassRecord* pMotion, float fPitch, float fYaw, CameraPassSample* pOut);
// The same on the helicopter tracks (13.666667, 17 and 20.333334 + 3 (yaw + 0.5)).
void LookTowardsPitchHeli(const CameraPassRecord* pMotion, float fPitch, float fYaw, CameraPassSample* pOut);
// From the down delta to the level delta below v = 0.5 (weight 2v), from level to up above
// (2v - 1); level, up and down at 1/6, 3.5 and 6.8333335 + 3x.
void LookVerticalBlend(const CameraPassRecord* pMotion, float v, float x, const CameraPassSample& base,
                       CameraPassSample* pOut);
// The lerp by w of the deltas at 1/6 + 3x and 3.5 + 3x.
void LookAsmDeltas(const CameraPassRecord* pMotion, float w, float x, const CameraPassSample& base,
                   CameraPassSample* pOut);
// The delta at 6.8333335 + 3 (1 - x).
void LookAsmDown(const CameraPassRecord* pMotion, float x, const CameraPassSample& base, CameraPassSample* pOut);
// The lerp by w of the deltas at 11.833333 + 1.3333334 a and 10.166667 + 1.3333334 b, each
// against its own rest sample at 15.166667.
void LookTwoTrackDelta(const CameraPassRecord* pMotion, float w, float a, float b, CameraPassSample* pOut);
// The lerp by w of the deltas at 3.3333333 x and 3.3333333 x + 4.
void LookThirdPersonPair(const CameraPassRecord* pMotion, float w, float x, const CameraPassSample& base,
                         CameraPassSample* pOut);
// The delta at 8 + 3.3333333 x; the camera parameters' frame word takes that time x 30.
void LookThirdPersonZoom(const CameraPassRecord* pMotion, float x, const CameraPassSample& base,
                         CameraPassSample* pOut);
// The delta of the lerp by w of the samples at x + 1/6 and x + 15.5.
void LookModifierSpan(const CameraPassRecord* pMotion, float x, float w, const CameraPassSample& base,
                      CameraPassSample* pOut);
// The lerp by fBlend from the pose to the delta at 2w + x.
void LookModifierTrack(const CameraPassRecord* pMotion, float x, float w, float fBlend, const CameraPassSample& base,
                       CameraPassSample* pPose);

// The composites: the rest sample plus their parts, in this order.
// Chase view: rest 11.833333, the pair lerped by a over b, the zoom of c.
void LookComposeThirdPerson(const CameraPassRecord* pMotion, float a, float b, float c, CameraPassSample* pOut);
// Cockpit channels: rest 15.166667 plus the deltas 610 (x2), 710 (x1) and 810 (x3).
void LookComposeCockpitChannels(const CameraPassRecord* pMotion, float x1, float x2, float x3, CameraPassSample* pOut);
// The channels' pose blended toward the free look of the head stick by its weight.
void LookComposeCockpit(const CameraPassRecord* pMotion, float x1, float x2, float x3, float fHeadX, float fHeadY,
                        CameraPassSample* pOut);
// Cockpit B: rest 15.166667 plus the two-track delta (w, a, b) and the delta 810 (c).
void LookComposeCockpitB(const CameraPassRecord* pMotion, float w, float a, float b, float c, CameraPassSample* pOut);
// Helicopter cockpit: rest 13.4 plus the vertical blend of the height, the deltas 610 (stick y)
// and 710 (stick x), each while its enable byte is 1; then toward the pitch of the helicopter
// tracks by the weight.
void LookComposeHeli(const CameraPassRecord* pMotion, float fHeight, float fYaw, float fStickX, float fStickY,
                     float fGazePitch, float fGazeYaw, float fWeight, CameraPassSample* pOut);
// The enable bytes of the helicopter cockpit's three parts (vertical, stick y, stick x); 1 on.
extern uint8_t g_abHeliCockpitTrack[3];
// ASM chase: rest 10.166667 plus the ASM deltas (w, x) and the ASM down delta (y), each while its
// enable byte is 1.
void LookComposeAsm(const CameraPassRecord* pMotion, float w, float x, float y, CameraPassSample* pOut);
// The enable bytes of the ASM chase's two parts; 1 on.
extern uint8_t g_abAsmChaseTrack[2];
// Gunship side view: rest 13.5 plus the lerp by w of the deltas at 10.166667 + 3x and
// 6.8333335 + 3x.
void LookComposeGunship(const CameraPassRecord* pMotion, float w, float x, CameraPassSample* pOut);
// The basic camera modifier's pose at the pass time x: rest 23.833334 plus (identity, the span of
// x lerped by a, then for a negative signed input s the track at 8.5 (weight 1 - a, blend -s),
// for a positive one the track at 10.833333 (blend s), and for a positive b the track at
// 13.166667 (weight 1 - a, blend b)); blends clamped to [0, 1].
void LookComposeModifier(const CameraPassRecord* pMotion, float x, float s, float a, float b, CameraPassSample* pOut);

// Headings of the motion's poses at 1/6 and 19/6 s; nothing for a null motion or output.
void LookYawRange(const CameraPassRecord* pMotion, float* pLeft, float* pRight);
// The same at 13.666667 and 16.666668 s.
void LookYawRangeHeli(const CameraPassRecord* pMotion, float* pLeft, float* pRight);
// The yaw range of the motion kept for the views, (0, 0) without one.
void LookYawRangeInit(const CameraPassRecord* pMotion);
void LookGetStoredYawRange(float* pLeft, float* pRight);

// The forms the views call.
inline void SampleViaPass(const CameraPassRecord* pPass, float a, float b, float c, CameraPassSample* pOut) {
  LookComposeThirdPerson(pPass, a, b, c, pOut);
}
inline void SampleCockpitLookAxes(const CameraPassRecord* pPass, float x1, float x2, float x3, CameraPassSample* pOut) {
  LookComposeCockpitChannels(pPass, x1, x2, x3, pOut);
}
inline void SampleCockpitLook(const CameraPassRecord* pPass, float x1, float x2, float x3, float fHeadX, float fHeadY,
                              CameraPassSample* pOut) {
  LookComposeCockpit(pPass, x1, x2, x3, fHeadX, fHeadY, pOut);
}
inline void SampleCockpitFreeLook(const CameraPassRecord* pPass, float x, float y, CameraPassSample* pOut) {
  LookFree(pPass, x, y, pOut);
}
inline void SampleCockpitGaze(const CameraPassRecord* pPass, float fPitch, float fYaw, CameraPassSample* pOut) {
  LookTowardsPitch(pPass, fPitch, fYaw, pOut);
}
inline void SampleHeliCockpit(const CameraPassRecord* pPass, float fHeight, float fYaw, float fStickX, float fStickY,
                              float fGazePitch, float fGazeYaw, float fWeight, CameraPassSample* pOut) {
  LookComposeHeli(pPass, fHeight, fYaw, fStickX, fStickY, fGazePitch, fGazeYaw, fWeight, pOut);
}
inline void SampleAsmChase(const CameraPassRecord* pPass, float w, float x, float y, CameraPassSample* pOut) {
  LookComposeAsm(pPass, w, x, y, pOut);
}
inline void SampleGunshipLook(const CameraPassRecord* pPass, float w, float x, CameraPassSample* pOut) {
  LookComposeGunship(pPass, w, x, pOut);
}
inline void GetPassLookLimits(const CameraPassRecord* pPass, float* pLeft, float* pRight) {
  LookYawRange(pPass, pLeft, pRight);
}
inline void GetHeliPassLookLimits(const CameraPassRecord* pPass, float* pLeft, float* pRight) {
  LookYawRangeHeli(pPass, pLeft, pRight);
}

// The DFM hold timers: the timer starts again at 0 and the result is true while the player's DFM
// component has the timer's flag (0x10 entry, 0x40 view); otherwise it grows by the frame time
// and, once above 5 s, starts again with the result false.
class CameraDfmHoldTimer {
public:
  static constexpr uint32_t kEntryFlag = 0x10;
  static constexpr uint32_t kViewFlag = 0x40;
  explicit CameraDfmHoldTimer(uint32_t uFlag) : m_uFlag(uFlag) {}
  bool Step(ORV::COrv7ObjBase* pPlayer, float fDelta);
  float m_fTimer = 0.0f;
  uint32_t m_uFlag;
};

// The gun view's slow-motion pulse: the timer grows by the global frame time; while it lies
// strictly between the camera parameter's slow-motion start and start + length the request
// becomes the slow-motion scale with its flag set, else it is left as it is.
class CameraEffectWindow {
public:
  void Step(float* pTimeScale, uint8_t* pFlag);
  float m_fTimer = 0.0f;
};

// The views' timers: the cockpit, HUD and chase views end on the view flag, the DFM views on the
// entry flag.
class CockpitExitTimer : public CameraDfmHoldTimer {
public:
  CockpitExitTimer() : CameraDfmHoldTimer(kViewFlag) {}
  bool Update(ORV::COrv7ObjBase* pPlayer, float fDelta) { return Step(pPlayer, fDelta); }
};
class DfmExitTimer : public CameraDfmHoldTimer {
public:
  DfmExitTimer() : CameraDfmHoldTimer(kEntryFlag) {}
  bool Update(ORV::COrv7ObjBase* pPlayer, float fDelta) { return Step(pPlayer, fDelta); }
};
// The gun views' slow-motion pulse.
class SlowMotionWindow : public CameraEffectWindow {
public:
  void Update(float* pTimeScale, uint8_t* pFlag) { Step(pTimeScale, pFlag); }
};
