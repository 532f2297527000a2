/*
 * Turns flight gauges and control inputs into normalized part positions and writes them to an
 * aircraft model. Each Update copies the gauges, applies the gear mode, events and control bits,
 * then runs StepControls, StepInstruments, WriteParts and SwitchGroups. That order matters because
 * the instruments read control values and the parts are written from both value arrays. Gear and
 * display setters record requests in shared state for the next Update to act on. Initialize must
 * run when a model is bound, since the capability bits it collects choose between the formulas.
 */
#include "game/object/ObjAnimation.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorPoseOps.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/object/ObjAnimationTexture.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kPi = 3.14159265f;
constexpr float kPartLength = 100.0f;  // part values are written with weight 100

// Infinity and NaN both become 0, the neutral position, instead of an end stop.
float Clamp1(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Control-block values by part: a negative value index is written negated, kOneMinus as 1 - v.
struct SPartOut {
  int32_t nPart;
  int32_t nValue;
  int32_t nForm;  // 0 as is, 1 negated, 2 one minus
};
constexpr SPartOut kControlParts[] = {
    {1, COrv7ObjAnimation::kTailL, 0},      {2, COrv7ObjAnimation::kTailR, 0},
    {3, COrv7ObjAnimation::kRudderL, 0},    {4, COrv7ObjAnimation::kRudderR, 0},
    {5, COrv7ObjAnimation::kFlapL, 1},      {6, COrv7ObjAnimation::kFlapR, 0},
    {7, COrv7ObjAnimation::kLeadingEdge, 0}, {8, COrv7ObjAnimation::kSecondA, 0},
    {9, COrv7ObjAnimation::kSecondB, 0},    {424, COrv7ObjAnimation::kSecondC, 0},
    {10, COrv7ObjAnimation::kNozzleL, 0},   {11, COrv7ObjAnimation::kNozzleR, 0},
    {40, COrv7ObjAnimation::kRollA, 0},     {12, COrv7ObjAnimation::kRollB, 0},
    {13, COrv7ObjAnimation::kDisplay, 0},   {14, COrv7ObjAnimation::kAuxPart, 0},
    {15, COrv7ObjAnimation::kParked, 0},    {16, COrv7ObjAnimation::kSweep, 0},
    {17, COrv7ObjAnimation::kSlats, 0},     {18, COrv7ObjAnimation::kDoors, 2},
    {24, COrv7ObjAnimation::kDoorA, 0},     {25, COrv7ObjAnimation::kDoorB, 0},
    {26, COrv7ObjAnimation::kBay, 0},       {27, COrv7ObjAnimation::kBay, 0},
    {128, COrv7ObjAnimation::kExtraPair, 0}, {129, COrv7ObjAnimation::kRotor, 0},
    {130, COrv7ObjAnimation::kPulse, 0},    {21, COrv7ObjAnimation::kHook, 0},
    {34, COrv7ObjAnimation::kGear0, 0},     {35, COrv7ObjAnimation::kGear1, 0},
    {36, COrv7ObjAnimation::kGear2, 0},     {37, COrv7ObjAnimation::kGear3, 0},
    {38, COrv7ObjAnimation::kGear4, 0},     {39, COrv7ObjAnimation::kGear5, 0},
    {224, COrv7ObjAnimation::kGear0, 0},
};
// Bay parts A..F, and the three each gear mode opens.
constexpr int32_t kBayParts[6] = {234, 289, 290, 367, 368, 369};
// Entries index kBayParts. The capability masks of a row's parts share one bit: mode 0 picks parts
// 234, 369 and 368, whose masks all contain 0x80000. Change the two tables together.
constexpr int32_t kBayByMode[3][3] = {{0, 5, 4}, {1, 3, 5}, {2, 3, 4}};
// Order must match the value positions below, as WriteParts pairs them by index: position 11,
// kGMeter, goes to part 141.
constexpr int32_t kInstrumentParts[COrv7ObjAnimation::kInstrumentCount] = {
    42,  43,  163, 164, 154, 218, 135, 165, 138, 139, 140, 141, 45,  296, 155, 142, 156,
    157, 158, 153, 166, 167, 168, 169, 219, 144, 145, 143, 229, 231, 232, 233, 298};
// Instrument value positions.
enum : int32_t {
  kCompass = 0, kAlt0 = 1, kSpeed0 = 4, kClock0 = 8, kGMeter = 11, kVertical0 = 12, kAngle = 14,
  kEngine0 = 15, kAirBrake = 19, kFuel = 20, kAngleB = 21, kDoorIndicator = 22, kMirror0 = 23,
  kPitch = 25, kRoll = 26, kPitchIndicator = 27, kCopied0 = 28,
};
// Capability flag of each part; part 9 also counts in the second model.
constexpr struct {
  int32_t nPart;
  uint32_t uFlag;
} kCapabilityParts[] = {{2, 0x1},        {4, 0x4},        {9, 0x2},        {11, 0x8},       {10, 0x2000},
                        {25, 0x10000},   {26, 0x20000},   {27, 0x40000},   {234, 0x80000},  {289, 0x100000},
                        {290, 0x200000}, {367, 0x300000}, {368, 0x280000}, {369, 0x180000}};

// The current camera director shows the cockpit.
bool CockpitCamera() {
  const COrv7CameraManager* c = COrv7CameraManager::GetInstance();
  const COrv7CameraDirector* d = c ? c->GetCurrentDirector() : nullptr;
  return d && d->m_nEffectiveView == 1;
}

// Wraps into -1 up to but not including 1, for cyclic values. 1.25 becomes -0.75, and -1.5 becomes
// 0.5 because fmod keeps the sign and 2 is added back.
float WrapUnit(float v) {
  if (!std::isfinite(v)) return 0.0f;
  v = std::fmod(v + 1.0f, 2.0f);
  if (v < 0.0f) v += 2.0f;
  return v - 1.0f;
}

}  // namespace

COrv7ObjAnimation::COrv7ObjAnimation() : m_pTexture(std::make_unique<COrv7ObjAnimationTexture>()) { ClearState(); }

// Defined here, where the texture type is complete, as unique_ptr needs that to delete it.
COrv7ObjAnimation::~COrv7ObjAnimation() = default;

void COrv7ObjAnimation::ClearState() {
  m_in = {};
  m_inst = {};
  m_in.fSpeed = 166.66667f;
  m_inst.fSpeedKmh = 166.66667f;
  m_inst.afReading[0] = -0.6f;
  std::fill(std::begin(m_afValue), std::end(m_afValue), 0.0f);
  std::fill(std::begin(m_afInstrument), std::end(m_afInstrument), 0.0f);
  m_nMode = m_nPrevMode = m_nRequestedMode = 1;
  m_in.nPulse = 2;
  m_uGearState = 0;
  m_bGearTarget = m_bGearFlag = 0;
  m_bDisplay = 0;
  m_bFolding = 0;
  m_fTimer = 0.0f;
  m_uState = 0;
  // Lies below the -0.8 floor that StepInstruments applies, so the first step lifts the engine
  // needles at least to that floor.
  m_fEngine = -1.0f;
  // Forces one pose commit in the next WriteParts, even outside the cockpit.
  m_bFirstUpdate = 1;
  std::fill(std::begin(m_afNeedleTurn), std::end(m_afNeedleTurn), 0.0f);
  // Forgets which model holds the recorded needle turns, so WriteParts does not take old turns
  // back from a newly bound one.
  m_pTurnedActor = nullptr;
}

void COrv7ObjAnimation::Initialize(COrv7Actor* pActor) {
  m_pActor = pActor;
  ++m_nBinds;
  ClearState();
  // Starts the compass on the heading instead of letting it swing there. This follows ClearState
  // because the heading may come from the fallback that ClearState resets.
  m_fCompass = PartAnim::CompassPhase(PlayerHeading());
  m_uCapabilities = 0;
  for (const auto& c : kCapabilityParts) {
    const bool bHas = ActorHasPart(pActor, c.nPart, 0) || (c.nPart == 9 && ActorHasPart(pActor, c.nPart, 1));
    if (bHas) m_uCapabilities |= c.uFlag;
  }
  m_pTexture->SetActor(pActor);
  if (pActor) {
    m_pTexture->Bind();
    DrawInstrument();
  }
}

void COrv7ObjAnimation::ReleaseActor() {
  m_pActor = nullptr;
  m_pTexture->SetActor(nullptr);
}

void COrv7ObjAnimation::Reset() {
  // Values with an index below kNozzleL keep their last position.
  for (int32_t i = kNozzleL; i < kValueCount; ++i) m_afValue[i] = 0.0f;
  ResetDoors();
  m_uGearState = 0;
  m_bGearTarget = 0;
  m_fTimer = 0.0f;
  m_in.uEvent = 0;
}

bool COrv7ObjAnimation::SetPartData(const void* pData, size_t uSize) {
  if (!m_partData.Set(pData, uSize)) return false;
  const float t = m_partData.Get().fGearTime;
  // A negative or non-finite time leaves the earlier length in place, though the part data itself
  // has been accepted.
  if (std::isfinite(t) && t >= 0.0f) m_fLength = t;
  return true;
}

// Overwrites these inputs on every Update, so a value written to them elsewhere lasts only until
// then. fSweep, fHook, fG and fFuel are not touched here and keep what their owner set.
void COrv7ObjAnimation::TakeGauges() {
  const Gauges& g = m_gauges;
  m_in.fPitch = Finite(g.anim.elevator);
  m_in.fYaw = Finite(g.anim.rudder);
  m_in.fRoll = Finite(g.anim.aileron);
  m_in.fAuxiliary = Finite(g.anim.airbrake);
  m_in.fThrottle = Finite(g.anim.netThrottle);
  m_in.fSpeed = Finite(g.anim.speed);
  m_in.fGearLever = Finite(g.fGearRatio);
  m_inst.fAltitude = Finite(g.fAltitude);
  m_inst.fSpeed = Finite(g.fSpeed) / 3.6f;
  m_inst.fSpeedKmh = Finite(g.fSpeed);
  m_inst.fClock = Finite(g.fClock);
  m_inst.fVertical = Finite(g.fClimbRate);
  m_inst.fAngle = Finite(g.fAoa);
  m_inst.fAngleB = Finite(g.fSideslip);
  m_inst.afReading[0] = Finite(g.fAoaIndicator);
  m_inst.afReading[1] = Finite(g.fNose);
  m_inst.afReading[2] = Finite(g.fMach);
  m_inst.fDamage = Finite(g.fDamagePercent);
}

// Modes 2 and 3 are the animated requests, 1 and 4 the immediate ones. Either way m_nMode changes
// only at the next Update; the immediate form also sets the gear values at once.
void COrv7ObjAnimation::SetGearRequest(bool bUp, bool bAnimated) {
  if (bAnimated) {
    m_nRequestedMode = bUp ? 3 : 2;
    return;
  }
  m_nRequestedMode = bUp ? 4 : 1;
  const float v = bUp ? -1.0f : 1.0f;
  for (int32_t i = kGear0; i <= kGear4; ++i) m_afValue[i] = v;
}

// Shares m_uGearState with SetGearTarget, so the later call wins. This state lets StepControls
// move kGear5 toward the lever, while the other moves kGear4 toward 1; the value not selected is
// put to 0.
void COrv7ObjAnimation::RequestGear(bool bTarget) {
  m_uGearState = kGearState;
  m_bGearTarget = bTarget ? 1 : 0;
}

void COrv7ObjAnimation::SetGearTarget(bool bTarget) {
  m_uGearState = kGearTargetState;
  m_bGearTarget = bTarget ? 1 : 0;
  if (bTarget) m_afValue[kGear5] = 0.0f;
}

void COrv7ObjAnimation::ClearGear() {
  m_uGearState = 0;
  m_bGearTarget = 0;
}

void COrv7ObjAnimation::StartFold(bool bReset) {
  // Outside preview, this flag stops StepControls from moving kDoors and kGear0 to kGear3.
  // ClearState takes it back.
  m_bFolding = 1;
  if (bReset) {
    m_afValue[kDoors] = 0.0f;
    m_afValue[kGear4] = 0.0f;
  }
}

bool COrv7ObjAnimation::IsGearShown() const {
  if (m_uState & kStateGearShown) return true;
  static constexpr uint32_t kByMode[3] = {0x80000, 0x100000, 0x200000};
  const int32_t m = m_anValue[2];
  return m >= 0 && m < 3 && (m_uState & kByMode[m]) != 0;
}

void COrv7ObjAnimation::SetDisplaySwitch(bool bOn) {
  m_bDisplay = bOn ? 1 : 0;
  // The control bit has to change as well, because Update derives m_bDisplay from it and would
  // otherwise undo the switch.
  m_in.uControl = bOn ? (m_in.uControl | kControlDisplay) : (m_in.uControl & ~kControlDisplay);
}

void COrv7ObjAnimation::ResetDoors() {
  m_afValue[kDoorA] = m_afValue[kDoorB] = m_afValue[kBay] = 0.0f;
  // The running positions and the commands must be cleared along with the shown values, or the
  // next StepControls would bring the old opening back.
  m_fDoorA = m_fDoorB = 0.0f;
  m_in.nDoorA = m_in.nDoorB = m_in.nBay = 0;
}

void COrv7ObjAnimation::DrawInstrument() { m_pTexture->Draw(PlayerRotation()); }

void COrv7ObjAnimation::SetSlot1Display(COrv7Actor* pActor, bool bOn) {
  if (!pActor) return;
  // Groups 52 and 51 are exclusive here: one is switched on as the other goes off.
  pActor->SetMeshGroupState(52, bOn ? 1 : 0, 1);
  pActor->SetMeshGroupState(51, bOn ? 0 : 1, 1);
}

void COrv7ObjAnimation::SetSlot02Display(COrv7Actor* pActor, bool bOn) {
  if (!pActor) return;
  pActor->SetMeshGroupState(51, bOn ? 1 : 0, 0);
  pActor->SetMeshGroupState(51, bOn ? 1 : 0, 2);
}

bool COrv7ObjAnimation::InCockpit() const { return m_bCockpitView || CockpitCamera(); }

const zylib::Matrix34* COrv7ObjAnimation::PlayerRotation() const {
  const COrv7ObjManager* m = CurrentObjManager();
  const COrv7ObjBase* p = m ? m->GetPlayerObj() : nullptr;
  return p ? &p->m_current.m_mtxRotation : nullptr;
}

float COrv7ObjAnimation::PlayerHeading() const {
  const zylib::Matrix34* r = PlayerRotation();
  if (!r) return m_inst.fHeadingFallback;
  // atan2 spans -pi to pi, so the heading spans 0 to 2 pi. A forward row along +z gives pi, and
  // one along +x gives pi/2.
  const float h = kPi - std::atan2(r->row[2].x, r->row[2].z);
  return std::isfinite(h) ? h : m_inst.fHeadingFallback;
}

void COrv7ObjAnimation::Update(float fDelta, COrv7Actor* pActor) {
  // A negative or non-finite step counts as zero, so time cannot run backwards and NaN cannot
  // enter the stored positions.
  const float dt = std::isfinite(fDelta) && fDelta > 0.0f ? fDelta : 0.0f;
  TakeGauges();
  // 1. Parked state, mode, event poses.
  if (m_in.uControl & kControlParked) m_uState |= kStateParked;
  else m_uState &= ~kStateParked;
  m_nPrevMode = m_nMode;
  m_nMode = m_nRequestedMode;
  if (m_in.uEvent & kEvent) {
    StepEventPoses(dt);
    // Only this bit is consumed. The other event bits stay set and still steer StepControls and
    // SwitchGroups in this update.
    m_in.uEvent &= ~kEvent;
  }
  // 2. Control word.
  if (m_in.uControl & kControlGearRequest) RequestGear((m_in.uControl & kControlGearDown) != 0);
  if (m_in.uControl & kControlAltGearRequest) SetGearTarget((m_in.uControl & kControlGearDown) != 0);
  m_bDisplay = (m_in.uControl & kControlDisplay) ? 1 : 0;
  // 3. Timer.
  if (m_uState & kStateParked) m_fTimer = 0.0f;
  else if (m_nMode == 1 || m_nMode == 3) m_fTimer = 5.0f;
  else m_fTimer = std::min(m_fTimer + dt, 5.0f);
  // Must precede StepInstruments, which shows the auxiliary part and door values computed here.
  StepControls(dt);
  StepInstruments(dt);
  WriteParts(pActor);
  SwitchGroups(pActor);
}

void COrv7ObjAnimation::StepEventPoses(float dt) {
  const float fTarget = (m_in.uEvent & kEventHalfGear) ? 0.8f : 1.0f;
  const bool bGearFlags = m_uGearState != 0 && m_bGearTarget;
  if (m_in.uEvent & kEventImmediate) {
    for (int32_t i = kGear0; i <= kGear3; ++i) m_afValue[i] = fTarget;
    if (bGearFlags) m_afValue[kGear4] = m_afValue[kGear5] = fTarget;
    m_afValue[kDoorA] = m_afValue[kDoorB] = m_afValue[kBay] = 0.0f;
    m_fDoorA = m_fDoorB = 0.0f;
    m_in.nDoorA = m_in.nDoorB = m_in.nBay = 0;
    // The gauges were already copied in this update, so this throttle reaches the engine needles
    // in StepInstruments and gives way to the gauge at the next Update.
    m_in.fThrottle = 1.0f;
    m_fCompass = PartAnim::CompassPhase(PlayerHeading());
    // Seven positions cover the three altitude and four speed needles, indexes 1 to 7.
    for (int32_t i = 0; i < 7; ++i) m_afInstrument[kAlt0 + i] = -1.0f;
    m_afInstrument[kClock0] = 0.0f;
    m_afInstrument[kGMeter] = 0.0f;
    return;
  }
  const float t = m_partData.Get().fGearTime;
  // The gear time is in seconds per unit of travel: with 2 s and a step of 0.02 s, fStep is 0.01.
  // A time too small to divide by gives a whole unit per update.
  const float fStep = t > kTiny && std::isfinite(t) ? dt / t : 1.0f;
  for (int32_t i = kGear0; i <= kGear3; ++i) m_afValue[i] = PartAnim::Approach(m_afValue[i], fTarget, fStep);
  for (int32_t i = kGear4; i <= kGear5; ++i)
    m_afValue[i] = PartAnim::Approach(m_afValue[i], bGearFlags ? fTarget : 0.0f, fStep);
  for (int32_t i = 0; i < 7; ++i) m_afInstrument[kAlt0 + i] = PartAnim::Approach(m_afInstrument[kAlt0 + i], -1.0f, dt);
  m_afInstrument[kClock0] = PartAnim::Approach(m_afInstrument[kClock0], 0.0f, dt);
}

void COrv7ObjAnimation::StepControls(float dt) {
  const SPartAnimData& d = m_partData.Get();
  const uint32_t cfg = d.uConfig;
  const float p = Finite(m_in.fPitch), y = Finite(m_in.fYaw), r = Finite(m_in.fRoll), aux = Finite(m_in.fAuxiliary);
  // Speed in km/h, the unit for the authority lookup and the speed limits below: 250 m/s gives
  // 900.
  const float b = Finite(m_in.fSpeed) * 3.6f;
  const float c = m_partData.GetAuthority(b);
  const bool bParked = (m_uState & kStateParked) != 0;
  const bool bPreview = (m_uState & kStatePreview) != 0;
  float* v = m_afValue;
  // Writes index i and the one after it, so each left and right pair must stay adjacent in the
  // value enum.
  auto set2 = [&](int32_t i, float a0, float a1, float k) {
    v[i] = Clamp1(a0 * k);
    v[i + 1] = Clamp1(a1 * k);
  };
  // Tailplanes.
  if (m_uCapabilities & kHasTailplanes) {
    // The bits are tested in order and the first match wins, so 0x2 hides 0x1 when both are set.
    // With 0x1, pitch 0.5 and roll 0.25 at full authority give 0.75 left and 0.25 right.
    if (cfg & 0x2) set2(kTailL, p + y, p - y, c);
    else if (cfg & 0x1) set2(kTailL, p + r, p - r, c);
    else if (cfg & 0x80) set2(kTailL, p + y + r, p - y - r, c);
    else if (cfg & 0x2000000) set2(kTailL, p + aux, p + aux, c);
    else set2(kTailL, p, p, c);
  } else {
    const float s = (p - ((cfg & 0x2000000) ? aux : 0.0f)) * c;
    // The authority is already in s, hence the factor 1; passing c would apply it twice.
    set2(kTailL, s, s, 1.0f);
  }
  // Rudders.
  if (m_uCapabilities & kHasRudders) {
    // Bit 0x200 keeps the rudders at full authority whatever the speed.
    const float k = (cfg & 0x200) ? 1.0f : c;
    // The auxiliary input spreads the rudders: with no yaw, 0.5 gives -0.5 and 0.5. Bit 0x1000000
    // spreads them the opposite way.
    if (cfg & 0x4) set2(kRudderL, y - aux, y + aux, k);
    else if (cfg & 0x1000000) set2(kRudderL, y + aux, y - aux, k);
    else if (cfg & 0x8) set2(kRudderL, p + y, y - p, k);
    else set2(kRudderL, y, y, k);
  } else {
    set2(kRudderL, y, y, 1.0f);
  }
  // Flaps and the leading edge.
  const float e = PartAnim::Ramp(b, d.afFlapSpeed[0], d.afFlapSpeed[1]);
  const float fCutOff = d.afDoorSpeed[0];
  if ((cfg & 0x400) && b >= fCutOff) set2(kFlapL, 0.0f, 0.0f, 1.0f);
  else if (cfg & 0x10) set2(kFlapL, e - r, e + r, c);
  else if (cfg & 0x20) set2(kFlapL, -p - r, r - p, c);
  else if (cfg & 0x40) set2(kFlapL, aux - r, aux + r, c);
  else if (cfg & 0x4000000) set2(kFlapL, aux - p - r, aux - p + r, c);
  else set2(kFlapL, -r, r, c);
  // Follows the flap speed ramp without the authority factor, unlike the flaps.
  v[kLeadingEdge] = Clamp1(-e - ((cfg & 0x40) ? aux : 0.0f));
  // Second surfaces.
  const float P = PartAnim::Ramp(b, d.afSecondSpeed[0], d.afSecondSpeed[1]);
  if (m_uCapabilities & kHasSecondSurfaces) {
    v[kSecondA] = Clamp1((p + r) * P);
    v[kSecondB] = Clamp1((p - r) * P);
    v[kSecondC] = Clamp1(y * P);
  } else {
    v[kSecondA] = v[kSecondB] = v[kSecondC] = Clamp1(p * P);
  }
  // Nozzles.
  if (m_in.uEvent & kEventReturnNozzles) {
    v[kNozzleL] = PartAnim::Approach(v[kNozzleL], 0.0f, 2.0f * dt);
    v[kNozzleR] = PartAnim::Approach(v[kNozzleR], 0.0f, 2.0f * dt);
  } else {
    const bool bThrottle = bParked && (cfg & 0x100) && aux > 0.0f;
    float tl, tr;
    if (m_uCapabilities & kHasTwinNozzles) {
      // Pitch moves both nozzles together and roll splits them: pitch 0.2 and roll 0.5 give 0.3
      // and -0.7 before authority.
      tl = bThrottle ? aux - p : r - p;
      tr = bThrottle ? aux - p : -p - r;
    } else {
      tl = tr = bThrottle ? aux - p : -p;
    }
    v[kNozzleL] = PartAnim::Approach(v[kNozzleL], Clamp1(tl * c), 8.0f * dt);
    v[kNozzleR] = PartAnim::Approach(v[kNozzleR], Clamp1(tr * c), 8.0f * dt);
  }
  // Roll pair.
  float f = 1.0f;
  // Fades roll out across the door speed range. With limits of 800 and 1000 km/h, a speed of 900
  // gives f = 0.5, so roll 0.6 becomes 0.3 and -0.3. An empty range gives 0 instead of a division
  // by zero.
  if ((cfg & 0x400) && b > fCutOff) {
    const float fRange = d.afDoorSpeed[1] - fCutOff;
    f = std::fabs(fRange) > kTiny ? std::clamp(1.0f - (b - fCutOff) / fRange, 0.0f, 1.0f) : 0.0f;
  }
  v[kRollA] = Clamp1(r * f);
  v[kRollB] = Clamp1(-(r * f));
  // Display value.
  v[kDisplay] = Clamp1(bPreview ? (m_inst.afReading[1] > 0.0f ? 1.0f : m_inst.afReading[2]) : m_inst.afReading[0]);
  // Auxiliary part.
  if ((cfg & 0x800) && (m_nMode == 2 || m_nMode == 3)) v[kAuxPart] = PartAnim::Approach(v[kAuxPart], 1.0f, 0.6f * dt);
  else if ((cfg & 0x800) && m_nMode == 4) v[kAuxPart] = 1.0f;
  else v[kAuxPart] = Clamp1(aux);
  // Parked part.
  if (bParked && aux != 0.0f) {
    float t = aux;
    if (m_in.uEvent & kEventReturnNozzles) t = 0.0f;
    // With the link, the part waits until the left nozzle reaches 1. The nozzle was stepped above,
    // so this tests the current update's position.
    if ((m_uCapabilities & kHasParkedLink) && v[kNozzleL] < 1.0f) t = 0.0f;
    v[kParked] = PartAnim::Approach(v[kParked], t, dt);
  } else {
    v[kParked] = PartAnim::Approach(v[kParked], 0.0f, 8.0f * dt);
  }
  // Wing sweep.
  float fSweep;
  const float s0 = d.afSweepSpeed[0], s1 = d.afSweepSpeed[1];
  // Maps speed linearly to -1 to 1 between the limits: with 500 and 900, a speed of 700 gives 0.
  // Equal limits act as a plain switch, so the division is not reached.
  if (b < s0) fSweep = -1.0f;
  else if (b > s1) fSweep = 1.0f;
  else fSweep = std::fabs(s1 - s0) > kTiny ? -1.0f + 2.0f * (b - s0) / (s1 - s0) : 1.0f;
  const float fSweepIn = Finite(m_in.fSweep);
  // A positive sweep input replaces the speed schedule and runs the other way: 0.25 gives 0.5, and
  // 1 gives -1, the low-speed end.
  if ((cfg & 0x4000) && fSweepIn > 0.0f) fSweep = 1.0f - 2.0f * fSweepIn;
  v[kSweep] = PartAnim::Approach(v[kSweep], Clamp1(fSweep), 2.0f * dt);
  // Slats.
  const float fSlats = PartAnim::Ramp(b, d.afSlatSpeed[0], d.afSlatSpeed[1]) + ((cfg & 0x1000) ? fSweepIn : 0.0f);
  v[kSlats] = PartAnim::Approach(v[kSlats], Clamp1(fSlats), 2.0f * dt);
  // Doors.
  const float fDoorRamp = PartAnim::Ramp(b, d.afDoorSpeed[0], d.afDoorSpeed[1]);
  // Preview jumps straight to the ramp value, while a running fold leaves the doors where they
  // are.
  if (bPreview) v[kDoors] = fDoorRamp;
  else if (!m_bFolding) v[kDoors] = PartAnim::Approach(v[kDoors], fDoorRamp, dt);
  // Extra pair and rotor.
  if (cfg & 0x20000) v[kExtraPair] = PartAnim::Approach(v[kExtraPair], Clamp1(fSweepIn), 3.0f * dt);
  if (cfg & 0x40000) {
    const float fRate = Finite(d.fRotorRate);
    // With bit 0x2000 the rate grows with speed and is full from 1500 km/h, so 750 gives half.
    // Otherwise it is a constant tenth.
    const float s = (cfg & 0x2000) ? dt * std::min(1.0f, b * 0.00066666666f) : dt * 0.1f;
    // Wrapping keeps the rotation cyclic: stepping from -0.95 by -0.1 lands on 0.95 instead of
    // sticking at the end stop.
    v[kRotor] = WrapUnit(v[kRotor] - fRate * s);
  }
  // Door A: 1 opens (0.2 s), 3 closes and ends, 2 holds open, 0 closed.
  switch (m_in.nDoorA) {
    case 1:
      m_fDoorA = std::min(1.0f, m_fDoorA + 5.0f * dt);
      break;
    case 2:
      m_fDoorA = 1.0f;
      break;
    case 3:
      m_fDoorA = std::max(0.0f, m_fDoorA - 5.0f * dt);
      if (m_fDoorA <= 0.0f) m_in.nDoorA = 0;
      break;
    default:
      m_fDoorA = 0.0f;
      break;
  }
  // Door B (0.4 s) and the bay doors (four times slower with input bit 6).
  m_fDoorB = std::clamp(m_fDoorB + (m_in.nDoorB == 1 ? 2.5f : -2.5f) * dt, 0.0f, 1.0f);
  // A full bay movement takes 0.4 s, or 1.6 s at the slow rate.
  const float fBayRate = (m_in.uBits & 0x40) ? 2.5f * 0.25f : 2.5f;
  v[kBay] = std::clamp(v[kBay] + (m_in.nBay == 1 ? fBayRate : -fBayRate) * dt, 0.0f, 1.0f);
  v[kDoorA] = m_fDoorA;
  v[kDoorB] = m_fDoorB;
  // Both parts show the wider opening, but the two running positions stay separate.
  if (cfg & 0x100000) v[kDoorA] = v[kDoorB] = std::max(m_fDoorA, m_fDoorB);
  // Gear values.
  const float fLever = Finite(m_in.fGearLever);
  // Without a positive gear time, kGear0 to kGear3 are left as other methods set them.
  if (d.fGearTime > 0.0f) {
    if (bPreview) {
      v[kGear0] = std::clamp(fLever, -1.0f, 0.0f);
      v[kGear1] = v[kGear2] = v[kGear3] = Clamp1(fLever);
    } else if (!m_bFolding) {
      // Lever 0 gives -1, 0.5 gives -0.3 and 1 gives 0.4. In preview the lever is taken as a
      // position directly.
      for (int32_t i = kGear0; i <= kGear3; ++i) v[i] = Clamp1(fLever * 1.4f - 1.0f);
    }
  }
  if (bPreview) {
    v[kGear4] = v[kGear5] = 0.0f;
  } else {
    // Losing the state or the target drops the value to 0 at once; only the outward movement is
    // animated.
    v[kGear4] = m_uGearState == kGearTargetState && m_bGearTarget ? PartAnim::Approach(v[kGear4], 1.0f, dt) : 0.0f;
    v[kGear5] = m_uGearState == kGearState && m_bGearTarget ? PartAnim::Approach(v[kGear5], Clamp1(fLever), dt) : 0.0f;
  }
  // Pulse: 1 raises to 1 then 2 sets 0; 3 lowers to 0 and ends.
  switch (m_in.nPulse) {
    case 1:
      v[kPulse] = std::min(1.0f, v[kPulse] + dt);
      // The peak of 1 is shown for this update, and state 2 clears it on the next. State 0 leaves
      // the value as it is.
      if (v[kPulse] >= 1.0f) m_in.nPulse = 2;
      break;
    case 2:
      v[kPulse] = 0.0f;
      break;
    case 3:
      v[kPulse] = std::max(0.0f, v[kPulse] - dt);
      if (v[kPulse] <= 0.0f) m_in.nPulse = 0;
      break;
    default:
      break;
  }
  v[kHook] = Clamp1(m_in.fHook);
}

void COrv7ObjAnimation::StepInstruments(float dt) {
  float* v = m_afInstrument;
  const InstrumentInputs& in = m_inst;
  m_fCompass = PartAnim::StepCompass(m_fCompass, PartAnim::CompassPhase(PlayerHeading()), 2.0f * dt);
  v[kCompass] = m_fCompass;
  const float alt = Finite(in.fAltitude);
  // Each hand maps one turn to -1 to 1 and starts again after it. At 1500 m the feet hand reads
  // 921 of 1000, about 0.84; the next hand has 500 m left over and stands at 0.
  v[kAlt0] = Clamp1(std::fmod(alt * 3.28084f, 1000.0f) * 0.002f - 1.0f);
  v[kAlt0 + 1] = Clamp1(std::fmod(alt, 1000.0f) * 0.002f - 1.0f);
  v[kAlt0 + 2] = Clamp1(std::fmod(alt, 100000.0f) * 0.00002f - 1.0f);
  const float spd = Finite(in.fSpeed), spd2 = Finite(in.fSpeedKmh);
  // Capping at 10000 holds the needle at its end stop, where the altitude hands would wrap.
  v[kSpeed0] = Clamp1(std::min(spd * 3.28084f, 10000.0f) * 0.0002f - 1.0f);
  v[kSpeed0 + 1] = Clamp1(std::min(spd, 10000.0f) * 0.0002f - 1.0f);
  v[kSpeed0 + 2] = Clamp1(spd2 * 0.5399568f * 0.002f - 1.0f);
  v[kSpeed0 + 3] = Clamp1(spd2 * 0.0002f - 1.0f);
  float h, m, s;
  PartAnim::ClockHands(Finite(in.fClock), &h, &m, &s);
  v[kClock0] = Clamp1(h);
  v[kClock0 + 1] = Clamp1(m);
  v[kClock0 + 2] = Clamp1(s);
  // Level flight at 1 g is the centre; 6 g gives 0.5 and 11 g reaches the stop.
  v[kGMeter] = Clamp1((Finite(in.fG) - 1.0f) * 0.1f);
  v[kVertical0] = Clamp1(3.3333334e-5f * Finite(in.fVertical));
  v[kVertical0 + 1] = Clamp1(3.28084e-4f * Finite(in.fVertical));
  v[kAngle] = Clamp1(Finite(in.fAngle) * 0.5729578f);
  // Idle still aims at 0.1 and full throttle at 1. The four engine needles share this one smoothed
  // value.
  const float fEngineTarget = Finite(m_in.fThrottle) * 0.9f + 0.1f;
  m_fEngine = std::clamp(PartAnim::Approach(m_fEngine, fEngineTarget, dt), -0.8f, 1.0f);
  for (int32_t i = 0; i < 4; ++i) v[kEngine0 + i] = m_fEngine;
  v[kAirBrake] = m_afValue[kAuxPart];
  v[kFuel] = Clamp1(Finite(in.fFuel) * 0.2f - 1.0f);
  v[kAngleB] = Clamp1(Finite(in.fAngleB) * 2.2918313f);
  v[kDoorIndicator] = Clamp1(m_afValue[kDoors] * 2.0f - 1.0f);
  v[kMirror0] = Clamp1(in.afReading[2]);
  v[kMirror0 + 1] = Clamp1(-in.afReading[2]);
  float fPitch = 0.0f, fRoll = 0.0f;
  if (const zylib::Matrix34* r = PlayerRotation()) {
    // Rounding can push the component just past 1, where asin would return NaN.
    const float fy = std::clamp(Finite(r->row[2].y), -1.0f, 1.0f);
    fPitch = std::asin(fy);
    fRoll = Finite(std::atan2(r->row[0].y, r->row[1].y));
  }
  v[kPitch] = Clamp1(fPitch);
  v[kRoll] = Clamp1(fRoll);
  // The factor is 2/pi, so 90 degrees of pitch reaches the stop and 45 degrees gives 0.5.
  v[kPitchIndicator] = Clamp1(fPitch * 0.63661975f);
  v[kCopied0] = Clamp1(in.afReading[0]);
  v[kCopied0 + 1] = Clamp1(in.afReading[1]);
  v[kCopied0 + 2] = Clamp1(in.afReading[2]);
  v[kCopied0 + 3] = Clamp1(-in.afReading[0]);
  v[kCopied0 + 4] = Clamp1(-in.afReading[1]);
}

void COrv7ObjAnimation::WriteParts(COrv7Actor* pActor) {
  if (!pActor) return;
  for (const SPartOut& o : kControlParts) {
    float x = m_afValue[o.nValue];
    if (o.nForm == 1) x = -x;
    else if (o.nForm == 2) x = 1.0f - x;
    pActor->SetPartAnimFrameNormalized(o.nPart, Clamp1(x), kPartLength);
  }
  float x20 = 0.0f;
  // Part 20 has two possible sources; the extra pair wins over the rotor, and with neither
  // capability it is held at 0.
  if (m_uCapabilities & 0x20000) x20 = m_afValue[kExtraPair];
  else if (m_uCapabilities & 0x40000) x20 = m_afValue[kRotor];
  pActor->SetPartAnimFrameNormalized(20, Clamp1(x20), kPartLength);
  // The clamp keeps the table index valid for any stored mode. Only the chosen row is written, so
  // the remaining bay parts keep their last frame.
  const int32_t nGearMode = std::clamp(m_anValue[2], 0, 2);
  for (int32_t i : kBayByMode[nGearMode]) pActor->SetPartAnimFrameNormalized(kBayParts[i], m_afValue[kBay], kPartLength);
  const bool bPreview = (m_uState & kStatePreview) != 0;
  SActorNodeTurn aTurns[3];
  int32_t nTurns = 0;
  if (InCockpit() || bPreview) {
    for (int32_t i = 0; i < kInstrumentCount; ++i)
      pActor->SetPartAnimFrameNormalized(kInstrumentParts[i], m_afInstrument[i], kPartLength);
    const float fHeading = PlayerHeading();
    // Read back from the instrument array, so StepInstruments must have run first.
    const float fBank = m_afInstrument[kRoll];
    aTurns[nTurns++] = {136, fHeading + fBank};
    aTurns[nTurns++] = {149, fHeading + fBank};
    aTurns[nTurns++] = {137, fBank};
  }
  // Outside cockpit and preview there are no turns, so after the first update this is skipped and
  // the recorded turns wait for the next view.
  if (nTurns != 0 || m_bFirstUpdate) {
    // A node no clip writes still holds the last turn: take it back, so turns never add up.
    static constexpr int32_t kNeedleKeys[3] = {136, 149, 137};
    // Old turns are undone only on the model that received them, and the key order must match
    // aTurns. With 0.3 held and 0.5 wanted, the node ends at 0.5 instead of 0.8.
    for (int32_t i = 0; i < 3 && m_pTurnedActor == pActor; ++i)
      if (m_afNeedleTurn[i] != 0.0f) ActorTurnNode(pActor, kNeedleKeys[i], -m_afNeedleTurn[i], -1);
    ActorCommitPose(pActor, aTurns, nTurns);
    for (int32_t i = 0; i < 3; ++i) m_afNeedleTurn[i] = i < nTurns && std::isfinite(aTurns[i].fAngle) ? aTurns[i].fAngle : 0.0f;
    m_pTurnedActor = pActor;
  }
  m_bFirstUpdate = 0;
}

void COrv7ObjAnimation::SwitchGroups(COrv7Actor* pActor) {
  if (!pActor) return;
  const bool bPreview = (m_uState & kStatePreview) != 0;
  SetSlot02Display(pActor, m_bHangarDisplay != 0);
  auto state = [&](int32_t nGroup, bool bOn) { pActor->SetMeshGroupState(nGroup, bOn ? 1 : 0, -1); };
  // In the cockpit only groups 5 and 16 are forced off; the other gear groups keep their last
  // state.
  if (InCockpit() && !bPreview) {
    state(5, false);
    state(16, false);
  } else {
    const float fLever = m_in.fGearLever;
    // The lever has two scales: in preview -1 means up, otherwise 0 does.
    const bool bDown = bPreview ? fLever != -1.0f : fLever > 0.0f;
    state(32, !bDown);
    // Group 34 stays on in either gear position, while 32 is shown only with the gear up.
    for (int32_t g = 33; g <= 38; ++g) state(g, bDown || g == 34);
    state(224, bDown);
    state(5, bDown);
    state(16, bDown);
  }
  const bool bVariant = GetFlag(9);
  state(29, !bVariant);
  state(30, bVariant);
  // Update has already cleared kEvent, so 288 replaces 291 only while some other event bit
  // remains.
  state(291, m_in.uEvent == 0);
  state(288, m_in.uEvent != 0);
  SetSlot1Display(pActor, m_bDisplay != 0);
  PartAnim::ApplyReadingGroups(pActor, m_inst.fDamage);
}

}  // namespace ORV
