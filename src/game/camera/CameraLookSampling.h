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

// Chase view: neutral 11.833333 plus the lerp by a of the tracks at 3.3333333 b and 3.3333333 b + 4,
// plus the track at 3.3333333 c + 8.
void SampleViaPass(const CameraPassRecord* pPass, float a, float b, float c, CameraPassSample* pOut);
// Cockpit: neutral 15.166667 plus the tracks at 10.166667, 11.833333 and 13.5 (+ 1.3333334 x),
// driven by x2, x1 and x3.
void SampleCockpitLookAxes(const CameraPassRecord* pPass, float x1, float x2, float x3, CameraPassSample* pOut);
// The axes' pose blended toward the free look of the head stick by its weight.
void SampleCockpitLook(const CameraPassRecord* pPass, float x1, float x2, float x3, float fHeadX, float fHeadY,
                       CameraPassSample* pOut);
// Level pose at (x + 1) 1.5 + 1/6, toward the up (+3.5) or down (+6.8333335) pose by |y|.
void SampleCockpitFreeLook(const CameraPassRecord* pPass, float x, float y, CameraPassSample* pOut);
// The level pose of the yaw turned toward the pitch between the up and down poses' pitches.
void SampleCockpitGaze(const CameraPassRecord* pPass, float fPitch, float fYaw, CameraPassSample* pOut);

// Helicopter cockpit: neutral 13.4 plus the vertical blend of the height (level, up and down
// poses at 1/6, 3.5 and 6.8333335 + 3 yaw) and the stick tracks at 10.166667 + 1.3333334 y and
// 11.833333 + 1.3333334 x, each while its switch is on; then toward the gaze pose (tracks from
// 13.666667, 17 and 20.333334 + 3 (gaze yaw + 0.5)) by the weight.
void SampleHeliCockpit(const CameraPassRecord* pPass, float fHeight, float fYaw, float fStickX, float fStickY,
                       float fGazePitch, float fGazeYaw, float fWeight, CameraPassSample* pOut);
// The switches of the helicopter cockpit's three added tracks (vertical, stick y, stick x); 1 on.
extern uint8_t g_abHeliCockpitTrack[3];

// ASM chase: neutral 10.166667 plus the lerp by w of the tracks at 1/6 + 3 x and 3.5 + 3 x, plus
// the track at 6.8333335 + 3 (1 - y), each part while its switch is on.
void SampleAsmChase(const CameraPassRecord* pPass, float w, float x, float y, CameraPassSample* pOut);
// The switches of the ASM chase's two parts; 1 on.
extern uint8_t g_abAsmChaseTrack[2];
// Gunship side view: neutral 13.5 plus the lerp by w of the tracks at 10.166667 + 3 x and
// 6.8333335 + 3 x.
void SampleGunshipLook(const CameraPassRecord* pPass, float w, float x, CameraPassSample* pOut);

// Headings of the pass's poses at 1/6 and 19/6 s; nothing for a null pass or output.
void GetPassLookLimits(const CameraPassRecord* pPass, float* pLeft, float* pRight);
// The same at 13.666667 and 16.666668 s.
void GetHeliPassLookLimits(const CameraPassRecord* pPass, float* pLeft, float* pRight);

// Runs while the player's camera is held; else false once more than 5 s have passed (and
// counts again from 0).
class CockpitExitTimer {
public:
  bool Update(ORV::COrv7ObjBase* pPlayer, float fDelta);
  float m_fTimer = 0.0f;
};

// As CockpitExitTimer, on bit 0x10 of the player's flag word.
class DfmExitTimer {
public:
  bool Update(ORV::COrv7ObjBase* pPlayer, float fDelta);
  float m_fTimer = 0.0f;
};

// The gun view's slow-motion pulse: the timer grows by the global frame time; while it lies
// strictly between the camera parameter's slow-motion start and start + length the request
// becomes the slow-motion scale with its flag set, else it is left as it is.
class SlowMotionWindow {
public:
  void Update(float* pTimeScale, uint8_t* pFlag);
  float m_fTimer = 0.0f;
};
