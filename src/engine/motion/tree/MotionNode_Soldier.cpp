/*
 * Drives a foot soldier's motion through two nested levels of crossfade. The root takes requests,
 * at once or after a delay, loads them into its spare stance node and fades to it; a stance node
 * in turn holds two stances, so that it can change compass sector within one motion. On each step
 * a stance node first moves its overlay, then turns the aim frame into a pitch parameter and a
 * sector, and last advances its fade. SetAimFrame has to supply fresh positions before Advance for
 * the aim to follow the target. The root also moves the object by the clip's root motion and tells
 * the owner when a motion ends.
 */
#include "engine/motion/tree/MotionNode_Soldier.h"

#include <cmath>
#include <cstdio>

#include "core/math/Rotation.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/motion/tree/MotionNames.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/PoseBuffer.h"
#include "engine/motion/tree/QuatMath.h"

namespace ORV {

using namespace motion;
using zylib::Vector4;

namespace {

constexpr float kDegrees = 57.295776f;
constexpr float kRadians = 0.017453292f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Rounding can push the dot product of two unit vectors just past 1, where acos would return NaN.
float SafeAcos(float c) { return std::acos(Clamp(c, -1.0f, 1.0f)); }

// Cuts names to 63 characters plus the terminator; null becomes an empty name.
void CopyName(char (&out)[COrv7MotionNode_SoldierBlend::kBaseName], const char* p) {
  std::snprintf(out, sizeof(out), "%s", p ? p : "");
}

// The stance's three-way blend (child 0) and overlay (child 1).
COrv7MotionNode_Blend* AimOf(const COrv7MotionNode_Blend* pStance) {
  // The casts here and in OverlayOf hold only for trees built by MakeStance, which fixes the child
  // order.
  return pStance ? static_cast<COrv7MotionNode_Blend*>(pStance->GetChild(0)) : nullptr;
}
COrv7MotionNode_Oneshot* OverlayOf(const COrv7MotionNode_Blend* pStance) {
  return pStance ? static_cast<COrv7MotionNode_Oneshot*>(pStance->GetChild(1)) : nullptr;
}

}  // namespace

// The row is the sector, in 45-degree steps from straight ahead; the column is the child of the
// three-way blend that plays the clip. Base "walk" in sector 2 gives "walk_l" for the middle
// child.
const char* const COrv7MotionNode_SoldierBlend::kSuffix[8][3] = {
    {"_f_ud", "_f", "_f_up"},    {"_fl_ud", "_fl", "_fl_up"}, {"_l_ud", "_l", "_l_up"}, {"_bl_ud", "_bl", "_bl_up"},
    {"_b_ud", "_b", "_b_up"},    {"_br_ud", "_br", "_br_up"}, {"_r_ud", "_r", "_r_up"}, {"_fr_ud", "_fr", "_fr_up"},
};

// ---- stance node ----

COrv7MotionNode_SoldierBlend::COrv7MotionNode_SoldierBlend(COrv7MotionPlayer* pPlayer)
    : COrv7MotionNode_Crossfade(pPlayer) {
  AddChild(MakeStance(pPlayer));
  AddChild(MakeStance(pPlayer));
}

// Builds one stance: a blend of three aim clips, itself blended with the overlay clip. Per-node
// weights then decide how strongly the overlay shows on each part of the body. Without a skeleton
// the weights keep their defaults.
COrv7MotionNode_Blend* COrv7MotionNode_SoldierBlend::MakeStance(COrv7MotionPlayer* pPlayer) {
  auto* pAim = new COrv7MotionNode_Blend(pPlayer, new COrv7MotionNode_Oneshot(pPlayer, false),
                                         new COrv7MotionNode_Oneshot(pPlayer, false),
                                         new COrv7MotionNode_Oneshot(pPlayer, false));
  auto* pStance = new COrv7MotionNode_Blend(pPlayer, pAim, new COrv7MotionNode_Oneshot(pPlayer, false));
  // The upper body (the key-409 node and its subtree) takes the overlay.
  const COrv7ActorSkeleton* k = PoseSkeleton(pPlayer ? pPlayer->m_pActor : nullptr);
  if (!k) return pStance;
  const int32_t n = k->GetNodeCount();
  auto nodeOf = [k](int32_t e) { return static_cast<int32_t>(k->GetAttachPoint(e)->GetNodeIndex()); };
  const int32_t e409 = k->FindAttachPoint(kUpperBodyKey, 0);
  if (e409 >= 0) {
    // Walks the subtree without recursion, counting the nodes still to visit: each one takes
    // itself off and adds its children. A node with two leaves runs 1, 2, 1, 0 and stops after
    // three entries. This relies on attach points being stored depth first, parents before
    // children.
    int32_t nOpen = 1;
    for (int32_t e = e409; e < n && nOpen > 0; ++e) {
      nOpen += k->GetAttachPoint(e)->GetChildCount() - 1;
      pStance->SetNodeWeight(nodeOf(e), 1.0f);
    }
  }
  const int32_t e410 = k->FindAttachPoint(kWaistKey, 0);
  // These two softer weights must come after the loop, which has already given the key-409 node
  // 1.0. They spread the bend over the joint instead of starting it abruptly.
  if (e410 >= 0) pStance->SetNodeWeight(nodeOf(e410), 0.3f);
  if (e409 >= 0) pStance->SetNodeWeight(nodeOf(e409), 0.6f);
  return pStance;
}

COrv7MotionNode_Blend* COrv7MotionNode_SoldierBlend::GetShownAimBlend() const {
  return AimOf(static_cast<COrv7MotionNode_Blend*>(GetNextNode()));
}
COrv7MotionNode_Oneshot* COrv7MotionNode_SoldierBlend::GetShownOverlay() const {
  return OverlayOf(static_cast<COrv7MotionNode_Blend*>(GetNextNode()));
}
COrv7MotionNode_Blend* COrv7MotionNode_SoldierBlend::GetSpareAimBlend() const {
  return AimOf(static_cast<COrv7MotionNode_Blend*>(GetSpareNode()));
}
COrv7MotionNode_Oneshot* COrv7MotionNode_SoldierBlend::GetAimNode(const COrv7MotionNode_Blend* pAim, int32_t i) const {
  return pAim ? static_cast<COrv7MotionNode_Oneshot*>(pAim->GetChild(i)) : nullptr;
}

// Joins onto m_szBase, so the base name must be set before the call. On success out holds the name
// to play, which lets callers test and use it in one expression.
bool COrv7MotionNode_SoldierBlend::Has(const char* pSuffix, char (&out)[kNameBuffer]) const {
  return JoinName(out, "%s%s", m_szBase, pSuffix) && m_pPlayer && m_pPlayer->m_library.FindMotion(out);
}

// Puts the same clip in all three aim slots, so the aim parameter makes no difference. Mode 0 also
// keeps Advance from running UpdateAim, which could load a sector over the clip.
void COrv7MotionNode_SoldierBlend::PlayFixed(const char* pName, bool bLoop, float fStart, float fRate, int32_t nRoot) {
  m_nMode = 0;
  m_nSector = -1;
  COrv7MotionNode_Blend* pAim = GetSpareAimBlend();
  pAim->SetParameter(0.0f);
  for (int i = 0; i < 3; ++i) GetAimNode(pAim, i)->PlayByName(pName, bLoop, fStart, fRate, nRoot);
  CopyName(m_szBase, pName);
  m_nRoot = nRoot;
  StartCrossfade(0.0f, false);
}

// A missing variant falls back to the base clip: if only "aim" and "aim_up" exist, child 0 plays
// "aim". All three start at 0 with rate 1, which keeps equally long clips in step.
void COrv7MotionNode_SoldierBlend::PlayAim(const char* pName, bool bLoop, int32_t nRoot) {
  m_nMode = 1;
  CopyName(m_szBase, pName);
  COrv7MotionNode_Blend* pAim = GetSpareAimBlend();
  pAim->SetParameter(0.0f);
  char name[kNameBuffer];
  GetAimNode(pAim, 0)->PlayByName(Has("_ud", name) ? name : m_szBase, bLoop, 0.0f, 1.0f, nRoot);
  GetAimNode(pAim, 1)->PlayByName(m_szBase, bLoop, 0.0f, 1.0f, nRoot);
  GetAimNode(pAim, 2)->PlayByName(Has("_up", name) ? name : m_szBase, bLoop, 0.0f, 1.0f, nRoot);
  m_nRoot = nRoot;
  // No fade here, because the root already fades between its two stance nodes.
  StartCrossfade(0.0f, false);
}

// Starts no clip itself. Sector -1 differs from every real sector, so the next UpdateAim loads
// one, using the name, loop and root settings stored here.
void COrv7MotionNode_SoldierBlend::SetDirectional(const char* pName, bool bLoop, int32_t nRoot, int32_t nMode) {
  m_nSector = -1;
  CopyName(m_szBase, pName);
  m_nLoop = bLoop ? 1 : 0;
  m_nRoot = nRoot;
  m_nMode = nMode;
}

void COrv7MotionNode_SoldierBlend::SetAimFrame(const Vector4& own, const Vector4& target, const Vector4& forward) {
  m_vOwn = own;
  m_vTarget = target;
  m_vForward = forward;
}

void COrv7MotionNode_SoldierBlend::PlayOverlay(const char* pName, float fRate, float fFadeIn, float fFadeOut) {
  // An overlay that is still running wins; the new request is dropped, not queued.
  if (m_nOverlayState != 0) return;
  m_nOverlayState = 1;
  m_fOverlayTimer = 0.0f;
  m_fFadeIn = fFadeIn;
  m_fFadeOut = fFadeOut;
  // The host is remembered because a sector change may swap the shown stance midway, and the fade
  // has to finish on the stance where it began.
  m_pOverlayHost = static_cast<COrv7MotionNode_Blend*>(GetNextNode());
  m_pOverlay = OverlayOf(m_pOverlayHost);
  m_pOverlay->PlayByName(pName, false, 0.0f, fRate, 0);
}

// In modes 1 to 4 the next UpdateAim writes the parameter again, so a value set here lasts only
// until then.
void COrv7MotionNode_SoldierBlend::SetAimParameterBoth(float f) {
  if (m_nMode == 0) return;
  for (int i = 0; i < 2; ++i) AimOf(GetStance(i))->SetParameter(f);
}

// Only mode 4 can answer false. It needs the raw sector because UpdateAim folds sectors 3 to 5,
// the arc from 112.5 to 247.5 degrees, into sector 0 for playing.
bool COrv7MotionNode_SoldierBlend::IsTargetOutsideBackArc() const {
  return m_nMode != 4 || !(m_nRawSector == 3 || m_nRawSector == 4 || m_nRawSector == 5);
}

// States run 1 fade in, 2 hold until the clip is nearly over, 3 fade out, and back to 0 for idle.
// A fade time of zero or less switches the weight in one step and avoids the division.
void COrv7MotionNode_SoldierBlend::UpdateOverlay(float fSeconds) {
  switch (m_nOverlayState) {
    case 1:
      m_fOverlayTimer += fSeconds;
      m_pOverlayHost->SetParameter(m_fFadeIn <= 0.0f ? 1.0f : Clamp(m_fOverlayTimer / m_fFadeIn, 0.0f, 1.0f));
      if (m_fFadeIn <= 0.0f || m_fOverlayTimer / m_fFadeIn > 1.0f) {
        m_fOverlayTimer = 0.0f;
        m_nOverlayState = 2;
      }
      break;
    case 2:
      m_fOverlayTimer += fSeconds;
      if (m_pOverlay->HasReached(1.0f)) {
        m_nOverlayState = 3;
        // The timer now counts down, so the same ratio falls from 1 to 0: with a fade-out of 0.2,
        // 0.05 seconds in leaves 0.15 and a weight of 0.75.
        m_fOverlayTimer = m_fFadeOut;
      }
      break;
    case 3: {
      m_fOverlayTimer -= fSeconds;
      const bool bEnd = m_fOverlayTimer < 0.0f;
      if (bEnd) m_fOverlayTimer = 0.0f;
      m_pOverlayHost->SetParameter(m_fFadeOut <= 0.0f ? 0.0f : Clamp(m_fOverlayTimer / m_fFadeOut, 0.0f, 1.0f));
      if (bEnd) {
        m_nOverlayState = 0;
        m_fOverlayTimer = 0.0f;
        m_pOverlayHost = nullptr;
        m_pOverlay = nullptr;
      }
      break;
    }
    default:
      break;
  }
}

// Sets the pitch for both stances, so a fade between them doesn't tilt the aim, then picks the
// sector from the horizontal angle between forward and target. m_vForward is taken to be a
// horizontal unit vector.
void COrv7MotionNode_SoldierBlend::UpdateAim() {
  Vector4 d = {m_vTarget.x - m_vOwn.x, m_vTarget.y - m_vOwn.y, m_vTarget.z - m_vOwn.z, 0.0f};
  float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A target at the soldier's own position has no direction; +z stands in to avoid dividing by
  // zero.
  if (l == 0.0f) {
    d.z = 1.0f;
    l = 1.0f;
  }
  d = {d.x / l, d.y / l, d.z / l, 0.0f};
  if (m_nMode >= 1 && m_nMode <= 3) {
    const float fPitch = Clamp(std::asin(Clamp(d.y, -1.0f, 1.0f)) * kDegrees, -45.0f, 45.0f);
    // Maps pitch onto the three aim clips: -45 degrees gives 0, level gives 1, +22.5 gives 1.5 and
    // +45 gives 2.
    const float p = Clamp((fPitch + 45.0f) * 0.022222223f, 0.0f, 2.0f);
    for (int i = 0; i < 2; ++i) AimOf(GetStance(i))->SetParameter(p);
  } else if (m_nMode == 4) {
    for (int i = 0; i < 2; ++i) AimOf(GetStance(i))->SetParameter(0.0f);
  }
  Vector4 h = {d.x, 0.0f, d.z, 0.0f};
  float hl = std::sqrt(h.x * h.x + h.z * h.z);
  if (hl == 0.0f) {
    h.z = 1.0f;
    hl = 1.0f;
  }
  h = {h.x / hl, 0.0f, h.z / hl, 0.0f};
  const Vector4& f = m_vForward;
  float fAngle = SafeAcos(h.x * f.x + h.y * f.y + h.z * f.z) * kDegrees;
  // acos only covers 0 to 180, so the sign of the cross product picks the side. With forward +z, a
  // target at -x stays at 90, which is sector 2, and one at +x becomes 270, sector 6.
  if (h.z * f.x - h.x * f.z < 0.0f) fAngle = 360.0f - fAngle;
  if (m_nMode < 2 || m_nMode > 4) return;
  // Half a sector is added so that sectors are centred on their directions: 350 degrees becomes
  // 372.5, wraps to 12.5 and lands in sector 0 like 10 degrees does.
  fAngle += 22.5f;
  if (fAngle > 360.0f) fAngle -= 360.0f;
  fAngle = Clamp(fAngle, 0.0f, 360.0f);
  int32_t nSector = static_cast<int32_t>(fAngle * 0.022222223f);
  // An angle of exactly 360 isn't wrapped above and would give 8, past the end of kSuffix.
  nSector = nSector < 0 ? 0 : (nSector > 7 ? 7 : nSector);
  m_nRawSector = nSector;
  // Mode 2 plays no straight-back clip. The shifted angle 202.5 is directly behind, so a target at
  // 170 degrees (192.5 here) takes sector 3 and one at 190 takes 5.
  if (m_nMode == 2 && nSector == 4) nSector = fAngle < 202.5f ? 3 : 5;
  // Mode 4 keeps three directions: 1 and 2 become 2, 6 and 7 become 6, and the rest, including
  // everything behind, becomes 0.
  if (m_nMode == 4) nSector = (nSector == 1 || nSector == 2) ? 2 : ((nSector == 6 || nSector == 7) ? 6 : 0);
  if (nSector != m_nSector) LoadSector(nSector);
}

// Loads the sector's clips into the spare stance at the fraction the shown one has reached, so a
// stride 40 percent through continues at 40 percent even in a clip of another length.
void COrv7MotionNode_SoldierBlend::LoadSector(int32_t nSector) {
  const COrv7MotionNode_Blend* pShown = GetShownAimBlend();
  const float fProgress = pShown ? const_cast<COrv7MotionNode_Blend*>(pShown)->GetProgress() : 0.0f;
  COrv7MotionNode_Blend* pAim = GetSpareAimBlend();
  const char* const* s = kSuffix[nSector];
  char level[kNameBuffer], name[kNameBuffer];
  if (!JoinName(level, "%s%s", m_szBase, s[1])) level[0] = '\0';
  const bool bLoop = m_nLoop != 0;
  GetAimNode(pAim, 0)->PlayByName(Has(s[0], name) ? name : level, bLoop, fProgress, 1.0f, m_nRoot);
  GetAimNode(pAim, 1)->PlayByName(level, bLoop, fProgress, 1.0f, m_nRoot);
  GetAimNode(pAim, 2)->PlayByName(Has(s[2], name) ? name : level, bLoop, fProgress, 1.0f, m_nRoot);
  // The first sector after SetDirectional cuts in; later changes take 0.3 seconds. m_nSector must
  // still hold the old value here.
  StartCrossfade(m_nSector == -1 ? 0.0f : 0.3f, false);
  m_nSector = nSector;
}

void COrv7MotionNode_SoldierBlend::Advance(float fSeconds) {
  UpdateOverlay(fSeconds);
  // A sector change writes into the spare stance, which a running fade may still be blending, so
  // aiming waits until the fade is over.
  if (!IsFading() && m_nMode != 0) UpdateAim();
  COrv7MotionNode_Crossfade::Advance(fSeconds);
}

// ---- soldier root ----

COrv7MotionNode_SoldierRoot::COrv7MotionNode_SoldierRoot(COrv7MotionPlayer* pPlayer, COrv7MotionSoldierOwner* pOwner)
    : COrv7MotionNode_Crossfade(pPlayer), m_pOwner(pOwner) {
  AddChild(new COrv7MotionNode_SoldierBlend(pPlayer));
  AddChild(new COrv7MotionNode_SoldierBlend(pPlayer));
  m_reference.m_mtxRotation.SetIdentity();
  m_reference.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

void COrv7MotionNode_SoldierRoot::Request(int32_t nKind, const char* pName, float fFade, float fStart, float fRate,
                                          bool bLoop, int32_t nRootMode, float fDelay) {
  m_pending = PendingRequest();
  if (fDelay < 0.0f) {
    m_bStartAtOnce = 0;
    StartRequest(nKind, pName, fFade, fStart, fRate, bLoop, nRootMode);
    return;
  }
  if (m_bStartAtOnce) {
    m_bStartAtOnce = 0;
    StartRequest(nKind, pName, fFade, fStart, fRate, bLoop, nRootMode);
    return;
  }
  m_pending.nKind = nKind;
  std::snprintf(m_pending.szName, sizeof(m_pending.szName), "%s", pName ? pName : "");
  m_pending.fFade = fFade;
  m_pending.fDelay = fDelay;
  m_pending.fStart = fStart;
  m_pending.fRate = fRate;
  m_pending.bLoop = bLoop ? 1 : 0;
  m_pending.nRootMode = nRootMode;
}

// Kinds 1 to 4 ignore fStart and fRate. The owner's transform is captured here because
// ApplyRootMotion turns the clip's movement by the rotation the object had at the start.
void COrv7MotionNode_SoldierRoot::StartRequest(int32_t nKind, const char* pName, float fFade, float fStart,
                                               float fRate, bool bLoop, int32_t nRootMode) {
  if (m_pOwner) {
    const zylib::CZyLocator& t = m_pOwner->GetMotionTransform();
    m_reference.m_mtxRotation = t.m_mtxRotation;
    m_reference.m_vPosition = t.m_vPosition;
  }
  COrv7MotionNode_SoldierBlend* p = Spare();
  const int32_t nRoot = nRootMode != 0 ? 1 : 0;
  switch (nKind) {
    case 0: p->PlayFixed(pName, bLoop, fStart, fRate, nRoot); break;
    case 1: p->PlayAim(pName, bLoop, nRoot); break;
    case 2: case 3: case 4: p->SetDirectional(pName, bLoop, nRoot, nKind); break;
    default: break;
  }
  StartCrossfade(fFade, false);
  m_nRootMode = nRootMode;
  // Armed only if the motion isn't already over. The test needs the pending request cleared
  // beforehand, since HasReached answers false while one waits.
  if (!HasReached(1.0f)) m_bNotifyFinished = 1;
}

void COrv7MotionNode_SoldierRoot::SetAimFrame(const Vector4& own, const Vector4& target, const Vector4& forward) {
  for (int i = 0; i < 2; ++i) static_cast<COrv7MotionNode_SoldierBlend*>(GetChild(i))->SetAimFrame(own, target, forward);
}

void COrv7MotionNode_SoldierRoot::Advance(float fSeconds) {
  if (IsPending()) {
    m_pending.fDelay -= fSeconds;
    if (m_pending.fDelay < 0.0f) {
      // Works on a copy, because clearing m_pending would also wipe the name being passed on.
      const PendingRequest r = m_pending;
      m_pending = PendingRequest();
      StartRequest(r.nKind, r.szName, r.fFade, r.fStart, r.fRate, r.bLoop != 0, r.nRootMode);
    }
  }
  COrv7MotionNode_Crossfade::Advance(fSeconds);
  if (m_bNotifyFinished && HasReached(1.0f)) {
    // Cleared before the callback, so that a request made inside it can arm the flag again.
    m_bNotifyFinished = 0;
    if (m_pOwner) m_pOwner->OnMotionFinished();
  }
}

bool COrv7MotionNode_SoldierRoot::HasReached(float fFraction) {
  return !IsPending() && COrv7MotionNode_Crossfade::HasReached(fFraction);
}

// Lets a thinned soldier be evaluated on one frame in eight, spread by object slot: slot 13 gets
// frames 5, 13, 21 and so on. The call has a side effect, as it uses up m_bEvaluateOnce, which
// guarantees one first pose.
bool COrv7MotionNode_SoldierRoot::CanSkipEvaluate() {
  if (!m_pOwner || !m_pOwner->HasMissionControl()) return false;
  if (m_bEvaluateOnce) {
    m_bEvaluateOnce = 0;
    return false;
  }
  if (m_pOwner->IsInCombatAction()) return false;
  if (!m_pOwner->IsPoseThinned()) return false;
  return (m_pOwner->GetMissionFrame() & 7u) != (static_cast<uint32_t>(m_pOwner->GetObjectSlot()) & 7u);
}

// Mode 2 applies translation only, mode 3 rotation only, and other non-zero modes both.
void COrv7MotionNode_SoldierRoot::ApplyRootMotion(zylib::CZyLocator& transform) {
  if (m_nRootMode == 0) return;
  LocalTransform m;
  SetIdentity(&m);
  GetRootMotion(&m);
  if (m_nRootMode != 3) {
    // The step is measured in the clip's own axes, so it's turned by the starting rotation; the
    // current one would count turns made within the clip twice.
    const zylib::Matrix34& r = m_reference.m_mtxRotation;
    const Vector4& t = m.vTranslation;
    transform.m_vPosition.x += t.x * r.row[0].x + t.y * r.row[1].x + t.z * r.row[2].x;
    transform.m_vPosition.y += t.x * r.row[0].y + t.y * r.row[1].y + t.z * r.row[2].y;
    transform.m_vPosition.z += t.x * r.row[0].z + t.y * r.row[1].z + t.z * r.row[2].z;
  }
  const Vector4& q = m.qRotation;
  const bool bTiny = std::fabs(q.x) < kEpsilon && std::fabs(q.y) < kEpsilon && std::fabs(q.z) < kEpsilon;
  if (m_nRootMode == 2 || bTiny) return;
  const Vector4 own = zylib::RotationMatrixToQuaternion(transform.m_mtxRotation);
  zylib::QuaternionToMatrix34(&transform.m_mtxRotation, QMul(own, q));
}

// Returns the target itself when it lies in the three front sectors of modes 2 and 3. Otherwise it
// gives a point 1000 units away, with the owner's facing turned towards the sector: facing +z in
// sector 2 turns by -90 degrees and points to -x.
Vector4 COrv7MotionNode_SoldierRoot::GetFacingPoint() {
  static const float kDirectional[8] = {0.0f, -45.0f, -90.0f, -135.0f, 180.0f, 135.0f, 90.0f, 45.0f};
  static const float kThreeWay[8] = {0.0f, -90.0f, -90.0f, 0.0f, 0.0f, 0.0f, 90.0f, 90.0f};
  const COrv7MotionNode_SoldierBlend* pShown = Shown();
  const int32_t s = pShown ? pShown->GetSector() : 0;
  const int32_t nMode = pShown ? pShown->GetMode() : 0;
  float g = 0.0f;
  if (nMode == 2 || nMode == 3) g = kDirectional[s];
  else if (nMode == 4) g = kThreeWay[s];
  if ((nMode == 2 || nMode == 3) && (s == 0 || s == 1 || s == 7)) {
    const Vector4& t = pShown->GetTargetPosition();
    return {t.x, t.y, t.z, 1.0f};
  }
  if (!m_pOwner) return {0.0f, 0.0f, 0.0f, 1.0f};
  const zylib::CZyLocator& t = m_pOwner->GetMotionTransform();
  const Vector4& p = t.m_vPosition;
  const Vector4 facing = m_pOwner->GetFacing();
  // With no horizontal facing to normalise, the transform's third row is used instead, without the
  // sector turn.
  if (std::fabs(facing.x) < kEpsilon && std::fabs(facing.z) < kEpsilon) {
    const Vector4& f = t.m_mtxRotation.row[2];
    return {p.x + f.x * 1000.0f, p.y + f.y * 1000.0f, p.z + f.z * 1000.0f, 1.0f};
  }
  const float l = std::sqrt(facing.x * facing.x + facing.z * facing.z);
  const float x = facing.x / l, z = facing.z / l;
  const float c = std::cos(g * kRadians), sn = std::sin(g * kRadians);
  return {p.x + (x * c + z * sn) * 1000.0f, p.y, p.z + (-x * sn + z * c) * 1000.0f, 1.0f};
}

void COrv7MotionNode_SoldierRoot::GetEndRootTransform(const char* pName, LocalTransform* pOut) const {
  const COrv7MotionNode_SoldierBlend* p = Shown();
  // The middle aim node serves only as a way to the library; the lookup goes by name, not by what
  // it plays.
  const COrv7MotionNode_Oneshot* n = p ? p->GetAimNode(p->GetShownAimBlend(), 1) : nullptr;
  if (n) n->GetEndRootTransform(pName, pOut);
  else SetIdentity(pOut);
}

}  // namespace ORV
