/*
 * Turns a cut's binding data and timed records into engine calls that move objects and drive
 * cameras, lights, effects, sounds and post-processing. BindParameter and BindInstance store
 * entries, objects and texture ids in the manager. OnRecord then either updates one instance's
 * state or acts at once. The frame-end record runs FrameEnd, which applies every active instance
 * through ApplyInstance and afterwards steps its local frame. The manager holds the shared state:
 * entries, cut groups, instance states and begin counters. ResetCut clears it when a cut begins,
 * before that cut's frames are applied.
 */
#include "game/cinema/CinemaObject.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effector/EffectFiles.h"
#include "effector/EffectLibrary.h"
#include "engine/cinematics/CutReader.h"
#include "engine/cinematics/Sequencer.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/Actor.h"
#include "file/dpl/DplPackage.h"
#include "game/camera/CameraHangarScene.h"
#include "game/cinema/CinemaFrame.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/cinema/CinemaManager.h"
#include "game/cinema/CinemaTags.h"
#include "game/effect/Effect.h"
#include "game/hud/Hud.h"
#include "game/hud/HudParameter.h"
#include "game/map/MapSet.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjCinema.h"
#include "game/object/core/ObjManager.h"
#include "game/object/Vibration.h"
#include "game/resource/PlayerSwitchManager.h"
#include "core/math/Rotation.h"
#include "render/CameraSet.h"
#include "render/CinemaShadowControl.h"
#include "render/Light.h"
#include "render/PostEffects.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "sound/SoundDirector.h"
#include "win32/misc.h"

namespace cine = QX::FW::IngameCinematics;

namespace {

// The hangar cameras' view of the hangar scene (installed with the cinema object's code: any
// program that can make a scene has this file).
const SOrv7HangarSceneCalls kHangarSceneCalls = {
    []() -> zylib::Vector4* { return g_pHangarScene ? &g_pHangarScene->GetCinemaManager()->m_vDirection : nullptr; },
    [](int32_t nState) {
      if (g_pHangarScene) g_pHangarScene->GetCinemaManager()->RequestState(nState);
    },
};
// The comma expression calls SetHangarSceneCalls while the program's static objects are
// initialised; the bool exists only to give that call a place to run. The table must stay defined
// above this line, because initialisation within a file follows the order of definition.
const bool s_bHangarSceneCallsInstalled = (SetHangarSceneCalls(&kHangarSceneCalls), true);

}  // namespace

namespace {

constexpr float kDegToRad = 0.017453292f;
// Sub-keys that file extra attribute places under the same instance as the small keys 0, 1 and 2
// used elsewhere. BindInstance adds them only when the cut's version is high enough and the
// attribute section holds the bytes.
constexpr uint32_t kLiftKey = 0x5FEB7E16u;
constexpr uint32_t kScaleKey = 0x9938DC5Bu;

uint32_t DefaultRandom() { return static_cast<uint32_t>(std::rand()); }
// Shared by every cinema object, since it is a file-level pointer. It is never null:
// SetRandomSource puts the default back when given null, so the draw in OnRecord calls it without
// a test.
IOrv7CinemaObject::RandomSource g_pfnRandom = &DefaultRandom;

// Packs major and minor so that plain integer comparison orders versions: 2.27 becomes 2 * 256 +
// 27 = 539, which is above 2.25 (537) and below 3.0 (768). V packs the thresholds the same way,
// and the two must stay in step.
uint32_t Version(uint8_t a, uint8_t b) { return static_cast<uint32_t>(a) << 8 | b; }
constexpr uint32_t V(uint32_t a, uint32_t b) { return a << 8 | b; }

// A record's payload: instance id, local frame, on flag, then 32-bit values; each read checked.
struct SRecord {
  // Borrowed pointer and byte count. With a null pointer every Has test fails, so all readers give
  // 0 instead of reading.
  const uint8_t* p;
  uint32_t n;
  bool Has(uint32_t uAt, uint32_t uBytes) const { return p && uAt + uBytes <= n; }
  // Put together byte by byte, low byte first, so the offset need not be aligned. Bytes past the
  // end read as 0.
  uint16_t U16(uint32_t uAt) const { return Has(uAt, 2) ? static_cast<uint16_t>(p[uAt] | p[uAt + 1] << 8) : 0; }
  uint32_t U32(uint32_t uAt) const {
    uint32_t v = 0;
    // Copied rather than cast because the local frame lies at byte 2, which is not a multiple of
    // four.
    if (Has(uAt, 4)) std::memcpy(&v, p + uAt, 4);
    return v;
  }
  // Value k lies after the 8-byte header, so F(5) reads bytes 28 to 31. A missing value reads as 0
  // and looks the same as a stored 0; cases that must tell them apart test Has first.
  float F(uint32_t k) const {
    float f = 0.0f;
    if (Has(8 + 4 * k, 4)) std::memcpy(&f, p + 8 + 4 * k, 4);
    return f;
  }
  int32_t Int(uint32_t k) const { return static_cast<int32_t>(U32(8 + 4 * k)); }
  uint16_t Instance() const { return U16(0); }
  int32_t Frame() const { return static_cast<int32_t>(U32(2)); }
  // The frame before the record's (the instance steps onto the record's own next); the lowest
  // frame stays the lowest.
  int32_t FrameBefore() const { return Frame() == INT32_MIN ? INT32_MIN : Frame() - 1; }
  // The raw 16-bit word, not reduced to 0 or 1. Some records compare it with exactly 1, others
  // take any value but 0, and 0x4511 uses it as a player slot number.
  int32_t On() const { return U16(6); }
};

// Picks the records that go through the per-instance state block of OnRecord, where the bound
// object is also switched on and off. 0x4703 keeps a state too but is left out, since its own case
// fills that state and touches no object.
bool IsInstanceRecord(uint16_t k) {
  switch (k) {
    case 0x4001: case 0x4101: case 0x4103: case 0x4201: case 0x4202: case 0x4203: case 0x4204: case 0x4205:
    case 0x4206: case 0x4207: case 0x4301: case 0x4306: case 0x4307: case 0x4601: case 0x4602: case 0x4603:
    case 0x4604: case 0x4605: case 0x4606:
      return true;
    default:
      return false;
  }
}

// A missing object or actor gives 0, so a test for bit 0x40 treats it as a model that is not
// driven by its own motion.
uint32_t ModelFlags(const ORV::COrv7ObjBase* pObj) {
  const ORV::COrv7Actor* a = pObj ? pObj->m_model.m_pActor : nullptr;
  return a ? a->m_uFlags : 0;
}

// A float of a record as an integer: truncated, saturated at the int32 range, NaN as 0.
int32_t ToInt(float f) {
  if (!(f == f)) return 0;
  // 2147483520 is the largest float below 2^31, so whatever passes this line and the next fits the
  // cast. 3.9 gives 3 and -0.5 gives 0.
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

// A 0..1 colour as 0x00RRGGBB; each channel clamped, NaN as 0.
uint32_t PackColour(float r, float g, float b) {
  // Written as a negated comparison so that NaN, for which every comparison is false, falls into
  // the 0 case. A colour of 1, 0.5, 0 packs to 0xFF7F00, because 127.5 truncates to 127.
  auto c = [](float f) -> uint32_t {
    if (!(f > 0.0f)) return 0;
    return f >= 1.0f ? 255u : static_cast<uint32_t>(f * 255.0f);
  };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// The data of an instance entry when its binding knew at least `uBytes` of it to be readable (a
// record may name an instance another kind bound, whose data may be shorter).
const void* MeasuredData(COrv7CinemaManager& m, uint32_t uCutId, uint16_t uInstanceId, uint32_t uBytes) {
  // Null stands for a missing entry, an entry without data and data that is too short. A resource
  // held as a package is bound with 0 readable bytes, so it always fails here and its object is
  // never read as plain data.
  const COrv7CinemaManager::SInstanceEntry* e = m.FindInstanceEntry(uCutId, uInstanceId, 0);
  return e && e->pData && e->uBytes >= uBytes ? e->pData : nullptr;
}

// The name of a sound instance, no longer than the length its binding measured inside its section.
bool InstanceSoundName(COrv7CinemaManager& m, uint32_t uCutId, uint16_t uInstanceId, char (&szName)[17]) {
  const COrv7CinemaManager::SInstanceEntry* e = m.FindInstanceEntry(uCutId, uInstanceId, 0);
  // All 17 bytes are cleared first, so a name of the full 16 characters is still terminated and a
  // failed lookup leaves an empty string.
  std::memset(szName, 0, sizeof(szName));
  if (!e || !e->pData) return false;
  // BindInstance measured this length and kept it in uValueA; the data behind the pointer need not
  // have a terminator.
  uint32_t uLength = e->uValueA < 16 ? e->uValueA : 16;
  if (uLength > e->uBytes) uLength = e->uBytes;  // an entry another kind bound first
  std::memcpy(szName, e->pData, uLength);
  return true;
}

// The shadow-map record's values that name settings of the cinema's shadow control, in the
// record's order: the switch (r0), the depth and slope biases (bytes 28 and 32) and the three
// split distances (bytes 36 to 44, at most 10000). A bias or distance that is not a finite
// number, or a distance not above 0, is not taken.
void ApplyShadowRecord(const SRecord& r) {
  CinemaShadowControl& c = CinemaShadowControl::GetInstance();
  // Without the switch word nothing is changed. The groups after it are optional, so a short
  // record sets only what it holds in full.
  if (!r.Has(8, 4)) return;
  c.SetEnabled(r.Int(0));
  if (r.Has(28, 8)) {
    const float fDepth = r.F(5), fSlope = r.F(6);
    if (std::isfinite(fDepth)) c.SetDepthBias(fDepth);
    if (std::isfinite(fSlope)) c.SetSlopeBias(fSlope);
  }
  if (r.Has(36, 12)) {
    float af[3];
    for (uint32_t i = 0; i < 3; ++i) {
      af[i] = r.F(7 + i);
      // Leaves before SetFarDistances, so one unusable distance drops all three and the earlier
      // ones stay in force. The switch and the biases set above are kept.
      if (!std::isfinite(af[i]) || af[i] <= 0.0f) return;
      af[i] = std::fmin(af[i], 10000.0f);
    }
    c.SetFarDistances(af[0], af[1], af[2]);
  }
}

}  // namespace

void IOrv7CinemaObject::SetRandomSource(RandomSource pfn) { g_pfnRandom = pfn ? pfn : &DefaultRandom; }

// Fills one side of a normal curve: weight k is exp(-k*k / 2s²) / sqrt(2πs²) times w, for offsets
// 0 to 7. With s = 1 and w = 1 the first three are about 0.399, 0.242 and 0.054. A spread of 0
// would divide by zero, so it gives eight zeros.
void IOrv7CinemaObject::GaussianKernel(float s, float w, float afOut[8]) {
  const float fNorm = s != 0.0f ? 1.0f / std::sqrt(2.0f * 3.14159265f * s * s) : 0.0f;
  for (int32_t k = 0; k < 8; ++k)
    afOut[k] = s != 0.0f ? std::exp(-static_cast<float>(k * k) / (2.0f * s * s)) * fNorm * w : 0.0f;
}

// Returns nothing so that callers can write it as their return statement. It counts the refusal
// and sends one line to the debug output, which snprintf cuts to the buffer if the text is long.
void IOrv7CinemaObject::Skip(const char* pszWhat, uint16_t uCode) {
  ++m_uSkipped;
  char sz[112];
  std::snprintf(sz, sizeof(sz), "IOrv7CinemaObject: record 0x%04X skipped: %s\n", uCode, pszWhat);
  OutputDebugStringA(sz);
}

namespace {

constexpr uint32_t kDeadOrHidden = 0x80007F;  // the life bits of a dead or hidden object
constexpr float kFrameStep = 1.0f / 29.97f;

// False for null as well, so callers need no separate test. Objects with any of these life bits
// keep their last place while the cinema runs on.
bool Usable(const ORV::COrv7ObjBase* pObj) { return pObj && !(pObj->m_life.m_uFlags & kDeadOrHidden); }

ORV::COrv7Actor* ActorOf(ORV::COrv7ObjBase* pObj) { return pObj ? pObj->m_model.m_pActor : nullptr; }

// Part-animation frames of the entry's four codes from slots 8 to 11; -1 is skipped, 224 (and 27
// where `b27`) take the slot's value minus 1.
void SetCodeFrames(ORV::COrv7Actor* a, const COrv7CinemaManager::SInstanceEntry& e, const float* afSlots, bool b27) {
  // BindInstance packed four 16-bit attribute values into the entry's two words, and code i goes
  // with curve slot 8 + i. A slot value of 1.5 is passed on as 0.5 for code 224, and for code 27
  // only when the caller asks for it.
  int32_t anCodes[4];
  CinemaEntryCodes(e.uValueA, e.uValueB, anCodes);
  for (int i = 0; i < 4; ++i) {
    if (anCodes[i] == -1) continue;
    const float v = afSlots[8 + i] - (anCodes[i] == 224 || (b27 && anCodes[i] == 27) ? 1.0f : 0.0f);
    a->SetPartAnimFrameNormalized(anCodes[i], v, 100.0f);
  }
}

}  // namespace

// Applies one instance at its present local frame, choosing the work by the kind that OnRecord
// stored. Cases that lack an evaluator, curves or an object stop early and leave things as they
// were. Every path returns 1. The state's frame is only read here; FrameEnd steps it afterwards.
int32_t IOrv7CinemaObject::ApplyInstance(uint32_t s, uint32_t, uint32_t c, uint32_t uInstance, void* pState) {
  if (!m_pManager || !pState) return 1;
  COrv7CinemaManager& m = *m_pManager;
  auto* st = static_cast<COrv7CinemaManager::SInstanceState*>(pState);
  const SCinemaApplyCalls& calls = GetCinemaApplyCalls();
  const cine::Sequencer* pSequencer = m.GetSequencer();
  // The local frame is whole; the sequencer's sub-frame adds the fraction, so curves are sampled
  // between frames as well.
  const float fFrame = static_cast<float>(st->nLocalFrame) + (pSequencer ? pSequencer->GetSubFrame() : 0.0f);
  const uint16_t uId = static_cast<uint16_t>(uInstance);
  // Slots 0 to 2 hold the position, 4 to 7 a quaternion and 8 onwards the kind's own channels. The
  // helpers below share this array, so locator may run only after evaluate has returned true.
  float afSlots[24];
  // Without an evaluator nothing is looked up.
  auto evaluate = [&](uint32_t uSubKey) {
    if (!calls.pfnEvaluate) return false;
    const void* pCurves = m.FindInstanceData(c, uId, uSubKey);
    if (!pCurves) return false;
    // Cleared before each evaluation, so a channel the evaluator does not write reads as 0 and not
    // as a value left from an earlier lookup.
    std::memset(afSlots, 0, sizeof afSlots);
    return calls.pfnEvaluate(pCurves, fFrame, afSlots);
  };
  auto locator = [&](zylib::CZyLocator* pOut) {
    zylib::QuaternionToMatrix34(&pOut->GetMatrix(), {afSlots[4], afSlots[5], afSlots[6], afSlots[7]});
    pOut->GetPosition() = {afSlots[0], afSlots[1], afSlots[2], 1.0f};
  };
  // The gear position of the entry steps by the state value; W is half the gear length.
  auto gear = [&](ORV::COrv7ObjBase* pObj, COrv7CinemaManager::SInstanceEntry* e) {
    // Calling this moves the gear: the position kept in the entry advances each time. It must
    // therefore run once per applied frame and instance. Without an entry there is nowhere to keep
    // the position, and the result is 0.
    float fGear = 0.0f;
    if (!e) return fGear;
    const float fW = (calls.pfnGearLength ? calls.pfnGearLength(pObj) : 0.0f) * 0.5f;
    StepCinemaGear(static_cast<int32_t>(st->uValueA), fW, &e->fGearPosition, &fGear);
    return fGear;
  };
  switch (st->nKind) {
    // The camera is placed from its curve, adjusted by ApplyCameraWork and only then handed to the
    // camera and the listener, so picture and sound share the adjusted view.
    case 0x4001: {
      if (!evaluate(0)) break;
      CinemaCameraView view;
      locator(&view.locator);
      view.vPosition = view.locator.GetPosition();
      // The curve's horizontal angle is its first further channel.
      view.fFov = CinemaVerticalFov(afSlots[8]);
      view.fFovDegrees = view.fFov * 57.295776f;
      ApplyCameraWork(c, fFrame, &view);
      if (calls.pfnCamera) calls.pfnCamera(view.locator, view.fFov);
      if (calls.pfnListener) calls.pfnListener(view.locator);
      break;
    }
    case 0x4101: {
      if (!evaluate(0)) break;
      ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
      ORV::COrv7ObjBase* pObj = pManager ? pManager->GetPlayerObj() : nullptr;
      ORV::COrv7Actor* a = ActorOf(pObj);
      if (!a) break;
      // Must come before the attachment points are asked for below, so that they are taken from
      // matrices updated on this call.
      a->UpdateMatricesNow(-2);
      COrv7CinemaManager::SInstanceEntry* e = m.FindInstanceEntry(c, uId, 0);
      zylib::CZyLocator place;
      locator(&place);
      // The reference point lands on the curve's position offset by the entry's vector.
      static const struct { int32_t nSlot; uint32_t uPoint; } kPoints[4] = {{-1, 0}, {1, 295}, {0, 225}, {0, 277}};
      // Receives the reference point's place on the model, which the lines below turn into a shift
      // of the whole aircraft.
      zylib::Vector4 vPoint;
      zylib::Matrix34 pointRotation;
      // The range test comes first because the mode indexes kPoints. Row 0 is only filler, so mode
      // 0 and modes above 3 leave the aircraft at the curve's own position.
      if (e && e->nMode >= 1 && e->nMode <= 3 && calls.pfnAttachmentPoint &&
          calls.pfnAttachmentPoint(pObj, kPoints[e->nMode].nSlot, kPoints[e->nMode].uPoint, &vPoint, &pointRotation)) {
        // Mode 3 with state value 3: the seat point 390 of model slot 6 turns the aircraft back.
        zylib::Matrix34 inverse;
        zylib::Vector4 vSeat;
        // The attachment call writes the seat's rotation into the matrix named inverse, and it
        // becomes an inverse only further down. Its content counts only when this flag is true.
        const bool bSeat = e->nMode == 3 && st->uValueA == 3 && calls.pfnAttachmentPoint(pObj, 6, 390, &vSeat, &inverse);
        const zylib::Vector4 d = {vPoint.x - e->afVector[0], vPoint.y - e->afVector[1], vPoint.z - e->afVector[2], 0.0f};
        // The difference is turned by the curve's rotation before it is subtracted. With no
        // rotation, a zero entry vector, a point at (0, 1, 0) and a curve at (10, 5, 0), the
        // aircraft goes to (10, 4, 0) and its point lies at (10, 5, 0).
        const zylib::Vector4 t = place.GetMatrix().RotateVector(d);
        zylib::Vector4& p = place.GetPosition();
        p = {p.x - t.x, p.y - t.y, p.z - t.z, 1.0f};
        if (bSeat) {
          inverse.Invert();
          zylib::Matrix34 turned;
          turned.Multiply(inverse, place.GetMatrix());
          place.GetMatrix() = turned;
          // Corrects the height alone: it adds the difference between the reference point's y
          // before and after the inverse turn. The x and z worked out above stay.
          p.y += vPoint.y - inverse.RotateVector({vPoint.x, vPoint.y, vPoint.z, 0.0f}).y;
        }
      }
      // In the gunner kind the place is handed to a motion call together with the curves, and only
      // for a usable object. The other kinds write the player's place directly and pass it to the
      // follow call.
      if (m.GetKind() == COrv7CinemaManager::kKindGunner) {
        if (Usable(pObj) && calls.pfnFollowedMotion) calls.pfnFollowedMotion(pObj, place, m.FindInstanceData(c, uId, 0), fFrame);
      } else {
        pObj->m_current = place;
        if (calls.pfnFollowLocator) calls.pfnFollowLocator(place);
      }
      // The view is derived from the mode again on each applied frame; view 1 is the one that
      // turns the cockpit on.
      const int32_t nView = CinemaViewMode(st->nMode);
      if (calls.pfnViewMode) calls.pfnViewMode(pObj, nView);
      if (calls.pfnCockpit) calls.pfnCockpit(nView == 1);
      const CCinemaQFICInfo::SCutEntry* pCut = m.GetSceneInfo().FindEntry(s, c);
      // True from version 2.13 upwards: 2.9 fails, 2.13 and 3.0 pass. A cut without an entry
      // counts as older. The answer selects how CinemaFlightInputs reads the slots.
      const bool b213 = pCut && (pCut->uVersionA > 2 || (pCut->uVersionA == 2 && pCut->uVersionB >= 13));
      float afInputs[12];
      const uint32_t n = CinemaFlightInputs(afSlots, b213, afInputs);
      if (calls.pfnFlightInputs) calls.pfnFlightInputs(pObj, afInputs, n, true);
      if (e) {
        // Steps the gear once and feeds the result to the part animation; the code frames are set
        // after that step, so they have the last word on their parts.
        const float fGear = gear(pObj, e);
        float afAnim[8];
        CinemaPartAnimInputs(afSlots, fGear, afAnim);
        if (calls.pfnPartAnimStep) calls.pfnPartAnimStep(pObj, afAnim, nullptr);
        SetCodeFrames(a, *e, afSlots, false);
      }
      // Cutscene settings for groups 51 and 52 are written first, so the switches remembered from
      // the record, applied next, can override them.
      if (m.GetKind() == COrv7CinemaManager::kKindCutscene) {
        a->SetMeshGroupState(52, 0, 1);
        a->SetMeshGroupState(51, 1, 1);
        a->SetMeshGroupState(51, 0, 0);
        a->SetMeshGroupState(51, 0, 2);
      }
      // Bit pairs written by OnRecord from the signed group codes: 1 and 2 for group 288, 4 and 8
      // for 51, 16 and 32 for 52, the lower bit meaning on. They are applied again every frame. A
      // pair with neither bit set leaves its group alone.
      const uint32_t b = st->uValueB;
      if (b & 1) {
        // Groups 288 and 291 are always set as opposites, so one of the two is on whenever the
        // record named 288.
        a->SetMeshGroupState(288, 1, -1);
        a->SetMeshGroupState(291, 0, -1);
      } else if (b & 2) {
        a->SetMeshGroupState(288, 0, -1);
        a->SetMeshGroupState(291, 1, -1);
      }
      if (b & 4) a->SetMeshGroupState(51, 1, -1);
      else if (b & 8) a->SetMeshGroupState(51, 0, -1);
      if (b & 16) a->SetMeshGroupState(52, 1, -1);
      else if (b & 32) a->SetMeshGroupState(52, 0, -1);
      if (m.GetKind() == COrv7CinemaManager::kKindDd) {
        // The factor is 1 / 3.6, so a channel value of 900 becomes 250. The speed has to be set
        // before UpdateVelocity, which then advances by one frame of 1 / 29.97 seconds.
        pObj->SetMoveSpeed(afSlots[12] * 0.2777778f);
        pObj->UpdateVelocity(kFrameStep);
      }
      break;
    }
    case 0x4103: case 0x4202: case 0x4203: case 0x4204: case 0x4205: {
      ORV::COrv7ObjBase* pObj = nullptr;
      // 0x4103 drives the object manager's switch object; the other four kinds take the object
      // that BindInstance bound to this instance.
      if (st->nKind == 0x4103) {
        ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
        pObj = pManager ? pManager->GetSwitchObj() : nullptr;
      } else {
        pObj = m.FindBoundObject(s, c, uId);
      }
      ORV::COrv7Actor* a = ActorOf(pObj);
      if (!Usable(pObj) || !a) break;
      // Actors with bit 0x40 are posed by their own motion at this frame, so neither the curves
      // nor the codes below are applied to them.
      if (a->m_uFlags & 0x40) {
        pObj->SetMotionProgress(fFrame);
        break;
      }
      const void* pCurves = m.FindInstanceData(c, uId, 0);
      if (!pCurves) break;
      uint32_t uFrames = 2;
      bool bRoot = true;
      // If the shape call is absent or fails, the set is taken as two frames with a root, which
      // leads to the ordinary moving path. The values are written again because a failed call may
      // have changed them.
      if (calls.pfnCurveShape && !calls.pfnCurveShape(pCurves, &uFrames, &bRoot)) {
        uFrames = 2;
        bRoot = true;
      }
      if (uFrames <= 1 || !bRoot) {
        // A pose without a root: the object may follow the player, its skeleton takes the curves.
        const COrv7CinemaManager::SBinding* b = st->nKind == 0x4103 ? nullptr : m.FindBinding(s, c, uId);
        ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
        ORV::COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
        // The binding is left null for 0x4103, so only bound objects can follow the player. Both
        // the current and the next place are set, then the transform is rebuilt before the
        // skeleton is posed.
        if (b && b->pWrapper && b->pWrapper->m_bFollow && pPlayer) {
          pObj->m_next = pPlayer->m_current;
          pObj->m_current = pPlayer->m_current;
          pObj->UpdateTransform(false);
        }
        // Bit 0x100 is set only when the pose call reports success; the bone rotations of 0x4205
        // do the same.
        if (calls.pfnPoseSkeleton && calls.pfnPoseSkeleton(pObj, pCurves, fFrame)) a->m_uFlags |= 0x100;
        break;
      }
      // The shape test above looked only at the curve set's layout. This call samples it and fills
      // the slots that everything below reads.
      if (!evaluate(0)) break;
      locator(&pObj->m_current);
      COrv7CinemaManager::SInstanceEntry* e = m.FindInstanceEntry(c, uId, 0);
      if (st->nKind == 0x4205) {
        if (!e) break;
        int32_t anCodes[4];
        CinemaEntryCodes(e->uValueA, e->uValueB, anCodes);
        for (int i = 0; i < 4; ++i) {
          // A code with a bone axis turns that bone by its slot value, given in degrees: 90
          // becomes about 1.571 radians. Code 399 has part-animation frames instead, and other
          // codes do nothing.
          if (const char cAxis = CinemaBoneAxis(static_cast<uint32_t>(anCodes[i]))) {
            if (calls.pfnBoneRotation &&
                calls.pfnBoneRotation(pObj, static_cast<uint32_t>(anCodes[i]), cAxis, afSlots[8 + i] * kDegToRad))
              a->m_uFlags |= 0x100;
          } else if (anCodes[i] == 399) {
            a->SetPartAnimFrameNormalized(399, afSlots[8 + i], 100.0f);
          }
        }
        break;
      }
      if (st->nKind == 0x4202) break;
      float afInputs[12];
      const uint32_t n = CinemaFlightInputs(afSlots, false, afInputs);
      if (calls.pfnFlightInputs) calls.pfnFlightInputs(pObj, afInputs, n, false);
      if (st->nKind == 0x4204) {
        // Unlike the player's aircraft, this kind passes the entry's afCarried, storage that lives
        // on between frames. Without an entry the gear and the step are left out.
        if (e) {
          float afAnim[8];
          CinemaPartAnimInputs(afSlots, gear(pObj, e), afAnim);
          if (calls.pfnPartAnimStep) calls.pfnPartAnimStep(pObj, afAnim, e->afCarried);
        }
        // Mode bits work in pairs: 1 and 2 switch group 29 on and off, 4 and 8 do so for group 30.
        // If both bits of a pair are set, on wins.
        const int32_t g = st->nMode;
        if (g & 1) a->SetMeshGroupState(29, 1, -1);
        else if (g & 2) a->SetMeshGroupState(29, 0, -1);
        if (g & 4) a->SetMeshGroupState(30, 1, -1);
        else if (g & 8) a->SetMeshGroupState(30, 0, -1);
      }
      // The last argument lowers code 27 by 1 as well as code 224, which the player's aircraft
      // does not do.
      if (e) SetCodeFrames(a, *e, afSlots, true);
      break;
    }
    case 0x4201: {
      ORV::COrv7ObjBase* pObj = m.FindBoundObject(s, c, uId);
      if (!pObj) break;
      // The object is posed by frame number, not by curves, so this runs even when the instance
      // has none.
      pObj->SetMotionProgress(fFrame);
      // Only a record of this code itself (not a 0x4202 turned into it) drives the light override.
      if (st->uValueA != 0x4201 || !ActorOf(pObj) || !calls.pfnLightOverride) break;
      // Sub-key 1 holds the light curves that BindInstance added when the second resource word was
      // at most 255. Null tells the callee that this frame has no override values.
      calls.pfnLightOverride(pObj, evaluate(1) ? afSlots : nullptr);
      break;
    }
    case 0x4207: {
      ORV::COrv7ObjBase* pObj = m.FindBoundObject(s, c, uId);
      // The path block was checked whole at its binding; an entry another kind bound first may be shorter.
      const COrv7CinemaManager::SInstanceEntry* pPath = m.FindInstanceEntry(c, uId, 1);
      // The block is read by fixed offsets: base position at 0, heading at 16 and start frame at
      // 24, which makes 28 bytes the least that will do.
      const uint8_t* q = pPath && pPath->uBytes >= 28 ? static_cast<const uint8_t*>(pPath->pData) : nullptr;
      if (!pObj || !q || !calls.pfnPathMotion) break;
      float afBase[3], fHeading;
      int32_t nStart;
      std::memcpy(afBase, q, 12);
      std::memcpy(&fHeading, q + 16, 4);
      std::memcpy(&nStart, q + 24, 4);
      zylib::Vector4 vMotion = {0.0f, 0.0f, 0.0f, 0.0f};
      bool bFollows = false;
      // The start offset shifts the instance along its path: local frame 10.5 with an offset of 30
      // asks for the motion at 40.5.
      const float fAt = fFrame + static_cast<float>(nStart);
      if (!calls.pfnPathMotion(pObj, fAt, &vMotion, &bFollows)) break;
      ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
      ORV::COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
      // A following object takes the player's whole place, rotation included. If there is no
      // player it falls through to the base position plus motion, turned about Y by the heading.
      if (bFollows && pPlayer) {
        pObj->m_current = pPlayer->m_current;
      } else {
        pObj->m_current.GetPosition() = {afBase[0] + vMotion.x, afBase[1] + vMotion.y, afBase[2] + vMotion.z, 1.0f};
        pObj->m_current.GetMatrix().SetRotationY(fHeading);
      }
      break;
    }
    case 0x4301: case 0x4306: case 0x4307: {
      // Effects are left alone in reverse play and when no hash was bound. The speed is truncated
      // first, so -0.5 counts as 0 and still updates, while -1 does not.
      if (ToInt(m.m_fSpeed) < 0 || st->uValueA == 0 || !evaluate(0)) break;
      zylib::CZyLocator place;
      locator(&place);
      UpdateEffect(st, place.GetPosition(), place.GetMatrix(), st->nKind == 0x4306);
      break;
    }
    case 0x4703: {
      char szName[17];
      // Three things must exist: a bound name, the cut's group and curves under sub-key 1.
      // Otherwise the sound keeps its last position.
      if (!InstanceSoundName(m, c, uId, szName) || !m.FindCutGroup(c) || !evaluate(1)) break;
      zylib::CZyLocator turn;
      turn.SetIdentity();
      // Here slots 4 to 6 are used as angles, not as part of a quaternion. The order Z, Y, X
      // matters, since rotations do not commute. The sound's direction is the negated third row of
      // the result.
      turn.RotateZ(afSlots[6]);
      turn.RotateY(afSlots[5]);
      turn.RotateX(afSlots[4]);
      const zylib::Matrix34& r = turn.GetMatrix();
      const zylib::Vector4 vDir = {-r.row[2].x, -r.row[2].y, -r.row[2].z, 0.0f};
      m.GetSoundManager().UpdatePosition(szName, {afSlots[0], afSlots[1], afSlots[2], 1.0f}, vDir);
      break;
    }
    default:
      break;
  }
  return 1;
}

// Changes the curve's camera view in place: first the free look or the blend back from it, then
// the branch view on top. Each call advances the running blend by one frame step, so it must be
// called once per frame. The manager has to be set, as it is not tested here.
void IOrv7CinemaObject::ApplyCameraWork(uint32_t c, float fFrame, CinemaCameraView* pView) {
  COrv7CinemaManager& m = *m_pManager;
  const SCinemaApplyCalls& calls = GetCinemaApplyCalls();
  const int32_t nKind = m.GetKind();
  const float kStep = 1.0f / 29.97f;
  // Free look: another cut's camera ends it.
  if (m_look.nActive && m_look.uCutId != c) {
    // Ends the look and arms the return at the same time, so the blend towards the new cut's
    // camera already begins on this call.
    m_look.nActive = 0;
    m_look.nReturn = 1;
    m_look.fYaw = m_look.fPitch = m_look.fRoll = 0.0f;
  }
  if (m_look.nActive) {
    float x = 0.0f, y = 0.0f;
    if (calls.pfnStick) calls.pfnStick(nKind, &x, &y);
    // The stick is first limited by ClampStick and then per axis to -1..1; in this second step
    // fmin and fmax also replace a NaN axis by a bound.
    ClampStick(&x, &y);
    x = std::fmin(1.0f, std::fmax(-1.0f, x));
    y = std::fmin(1.0f, std::fmax(-1.0f, y));
    if (calls.pfnDemoUi) calls.pfnDemoUi(7);
    // When the start record gave no limits they are asked for again on every frame, before the
    // step uses them.
    if (m_look.nDeriveLimits && calls.pfnLookRange) calls.pfnLookRange(&m_look.fUp, &m_look.fDown, &m_look.fSide);
    // The one side limit is passed twice, as the last two fields, so the look has the same range
    // to both sides.
    SCinemaLookStep look = {m_look.fYaw, m_look.fPitch, m_look.fRoll, m_look.fUp, m_look.fDown, m_look.fSide, m_look.fSide};
    StepFreeLook(nKind, x, y, calls.pfnFrameTime ? calls.pfnFrameTime() : 1.0f / 30.0f, &look);
    m_look.fYaw = look.fYaw;
    m_look.fPitch = look.fPitch;
    m_look.fRoll = look.fRollFactor;
    // Must be read before the rotations below, which change what GetRoll returns. The last
    // rotation takes back this roll scaled by the factor: 0.2 with a factor of 0.5 turns by -0.1.
    const float fRoll = pView->locator.GetRoll();
    pView->locator.RotateY(m_look.fYaw);
    pView->locator.RotateX(m_look.fPitch);
    pView->locator.RotateZ(-(fRoll * m_look.fRoll));
    // Keeps the latest view under free look as the starting point for the blend back once the look
    // ends.
    m_lookView = *pView;
  } else if (m_look.nReturn) {
    CinemaCameraView out = *pView;
    // Blends from the kept look view to the live curve view, so the target may move meanwhile. The
    // call's result tells that the blend is finished.
    if (BlendCameraView(kStep, &m_look.fReturnBlend, 1.0f, m_lookView, *pView, &out, false)) m_look.nReturn = 0;
    *pView = out;
  }
  // Branch view.
  if (m_branch.nRequested && !m_branch.nActive) {
    if (calls.pfnDemoUi) calls.pfnDemoUi(1);
    // A request only offers the branch; the view changes once input bit 4 is seen. The next block
    // is tested after this one, so blending starts on the same call.
    if (calls.pfnInputFlags && (calls.pfnInputFlags() & 4)) {
      m_branch.nActive = 1;
      m_branch.fBlendTime = 0.0f;
      if (calls.pfnDemoUi) calls.pfnDemoUi(2);
    }
  }
  if (m_branch.nRequested && m_branch.nActive) {
    const void* pCurves = m.FindInstanceData(m_branch.uCutId, static_cast<uint16_t>(m_branch.uInstanceId), 0);
    float afSlots[24] = {};
    // The branch camera is sampled at the main camera's frame from the cut and instance remembered
    // by the 0x4003 record. If that fails, the last branch view stays in use.
    if (pCurves && calls.pfnEvaluate && calls.pfnEvaluate(pCurves, fFrame, afSlots)) {
      zylib::QuaternionToMatrix34(&m_branchView.locator.GetMatrix(), {afSlots[4], afSlots[5], afSlots[6], afSlots[7]});
      m_branchView.locator.GetPosition() = {afSlots[0], afSlots[1], afSlots[2], 1.0f};
      m_branchView.vPosition = m_branchView.locator.GetPosition();
      m_branchView.fFov = CinemaVerticalFov(afSlots[8]);
      m_branchView.fFovDegrees = m_branchView.fFov * 57.295776f;
    }
    CinemaCameraView out = *pView;
    BlendCameraView(kStep, &m_branch.fBlendTime, m_branch.fBlendIn, *pView, m_branchView, &out, true);
    *pView = out;
  } else if (!m_branch.nRequested && m_branch.nActive) {
    // A cut change drops the branch view at once. In the same cut it blends back over fBlendOut,
    // starting from the blend time that the off record set to 0.
    if (m_branch.uCutId != c) {
      m_branch.nActive = 0;
    } else {
      CinemaCameraView out = *pView;
      if (BlendCameraView(kStep, &m_branch.fBlendTime, m_branch.fBlendOut, m_branchView, *pView, &out, true))
        m_branch.nActive = 0;
      *pView = out;
    }
  }
}

// Keeps one effect in step with its instance state. The mode is the wish (1 runs, 0 stops), nFlag
// means a start is still due, and nSecond holds the live effect's handle or -1. Starting clears
// the flag and stopping sets it, so each switch to on starts the effect once.
void IOrv7CinemaObject::UpdateEffect(void* pState, const zylib::Vector4& vPosition, const zylib::Matrix34& rotation,
                                     bool bComposite) {
  auto* st = static_cast<COrv7CinemaManager::SInstanceState*>(pState);
  const SCinemaApplyCalls& calls = GetCinemaApplyCalls();
  // Takes over an effect that is already running under the second id, and clears the flag so that
  // no second one is started beside it.
  if (st->uValueB != 0 && st->nSecond == -1 && st->nMode == 1 && calls.pfnFindLiveEffect) {
    const int32_t h = calls.pfnFindLiveEffect(st->uValueB);
    if (h != -1) {
      st->nSecond = h;
      st->nFlag = 0;
    }
  }
  // Drops a handle whose effect has ended before it is used below. A missing liveness call counts
  // as ended.
  if (st->nSecond != -1 && !(calls.pfnIsLiveEffect && calls.pfnIsLiveEffect(st->nSecond))) st->nSecond = -1;
  if (st->nMode == 1 && st->nFlag) {
    if (calls.pfnAcceptsEffect && calls.pfnAcceptsEffect(st->uValueA, bComposite)) {
      if (calls.pfnStartEffect) st->nSecond = calls.pfnStartEffect(st->uValueA, st->nSecond, vPosition, rotation, bComposite);
    } else if (calls.pfnSpawnOneShotEffect) {
      // An effect that is not accepted is fired off without a handle, so it can be neither moved
      // nor stopped later.
      calls.pfnSpawnOneShotEffect(st->uValueA, vPosition, rotation);
    }
    st->nFlag = 0;
  } else if (st->nMode == 0) {
    // The handle is kept after the stop; the liveness test above clears it on a later call once
    // the effect is gone.
    if (st->nSecond != -1 && calls.pfnStopEffect) calls.pfnStopEffect(st->nSecond);
    st->nFlag = 1;
  }
  // Runs for effects just started as well as for older ones, so they follow the instance's curve
  // on every applied frame.
  if (st->nSecond != -1 && calls.pfnMoveEffect) calls.pfnMoveEffect(st->nSecond, vPosition, rotation);
}

IOrv7CinemaObject::~IOrv7CinemaObject() {
  Effector::CBCF& bcf = Effector::CBCF::Get();
  // The library refers to the bytes inside m_composite, so they must be unloaded before the vector
  // is destroyed. The pointer comparison leaves alone a block that somebody else loaded into slot
  // 2.
  if (!m_composite.empty() && bcf.GetBlock(2) == m_composite.data()) bcf.Unload(2);
}

// Loads the instance's composite data into the effect library's slot 2. While the slot is taken,
// further requests return silently and the first composite stays until something unloads it, as
// ResetCut does for kinds other than gunner.
void IOrv7CinemaObject::LoadComposite(uint32_t c, uint16_t uInstance, uint16_t k) {
  Effector::CBCF& bcf = Effector::CBCF::Get();
  // Slot 2 loads only while empty.
  if (bcf.IsLoaded(2)) return;
  const COrv7CinemaManager::SInstanceEntry* e = m_pManager->FindInstanceEntry(c, uInstance, 1);
  if (!e || !e->pData || e->uBytes == 0) return Skip("no composite data", k);
  // The library goes on referring to this buffer, so it may be refilled only while the slot is
  // empty, which the test above ensures.
  m_composite.assign(static_cast<const uint8_t*>(e->pData), static_cast<const uint8_t*>(e->pData) + e->uBytes);
  if (!bcf.Load(2, m_composite.data(), m_composite.size())) {
    m_composite.clear();
    Skip("a composite the effect library refused", k);
  }
}

// Takes only parameter 3, the cut's offset of three floats, and ignores anything shorter than 12
// bytes. ResetCut later makes this offset the camera set's origin.
void IOrv7CinemaObject::BindParameter(Context*, uint32_t uSegmentID, uint32_t uCutID, uint16_t uParameterID,
                                      const void* pData, uint32_t uSize) {
  if (!m_pManager || uParameterID != 3 || !pData || uSize < 12) return;
  COrv7CinemaManager::SCutGroup* g = m_pManager->FindCutGroup(uCutID);
  if (!g) {
    COrv7CinemaManager::SSegmentSlot* slot = m_pManager->GetSegmentSlot(uSegmentID);
    if (!slot) return;
    // The parameter may arrive before the cut's first instance, so the group is made here if
    // needed; BindInstance does the same for the opposite order.
    g = m_pManager->AddCutGroup(slot->nIndex, uCutID);
    if (!g) return;
  }
  std::memcpy(g->afOffset, pData, 12);
}

// Links one instance to its resources, game object and attributes. It finds the tagged sections in
// the data, resolves resource indices through the segment's tables and stores the results as
// entries by sub-key. The record code decides the layout, and ApplyInstance and OnRecord later
// rely on the same sub-keys and offsets.
void IOrv7CinemaObject::BindInstance(Context* pContext, uint32_t s, uint32_t c, uint16_t i, uint16_t k,
                                     const void* pData, uint32_t n) {
  if (!m_pManager) return;
  COrv7CinemaManager& m = *m_pManager;
  COrv7CinemaManager::SSegmentSlot* slot = m.GetSegmentSlot(s);
  if (!slot) return;
  CCinemaQFICInfo::SCutEntry* cut = m.GetSceneInfo().FindEntry(s, c);
  // This call counts segments from 0, whereas the lookups around it count from 1.
  const uint32_t f = static_cast<uint32_t>(m.GetSceneInfo().GetResourceSet(s - 1, c));
  // The instance's row in the resource tables is the position of its name in the cut's name list.
  // If a name occurs twice the last one counts. -1 means no row, and then no resource or object is
  // found.
  int32_t l = -1;
  if (cut && pContext) {
    if (const char* pszName = pContext->GetInstanceName(s, c, i)) {
      for (size_t j = 0; j < cut->instanceNames.size(); ++j)
        if (cut->instanceNames[j] == pszName) l = static_cast<int32_t>(j);
    }
  }
  if (!m.FindCutGroup(c)) m.AddCutGroup(slot->nIndex, c);
  // Without a cut entry the version is 0, so every attribute that needs a minimum version is left
  // out.
  const uint32_t uVersion = cut ? Version(cut->uVersionA, cut->uVersionB) : 0;
  const SCinemaTag D = FindCinemaTag(pData, n, "DEMORESOURCE");
  const SCinemaTag G = FindCinemaTag(pData, n, "GAMERESOURCE");
  const SCinemaTag O = FindCinemaTag(pData, n, "OTHERATTRIBUTE");
  const uint8_t* o = O.pData;
  // What an entry points at and how many bytes there its binding knows to be readable.
  struct SBound {
    const void* p;
    uint32_t uBytes;
  };
  // v[D[j]]: the demo-resource index of the instance's row, false when there is none.
  auto row = [&](uint32_t j, uint16_t* pv) -> bool {
    // Two steps: word j of the DEMORESOURCE section gives a column, and the table in item 3 gives
    // the resource number for this set, row and column.
    uint32_t d = 0;
    return l >= 0 && ReadTagWord(D, j, &d) &&
           ReadResourceRow(slot->aItems[3].pData, slot->aItems[3].uSize, f, static_cast<uint32_t>(l), d, pv);
  };
  auto entry = [&](uint32_t j) -> COrv7CinemaManager::SResourceEntry* {
    uint16_t v = 0;
    return row(j, &v) ? m.GetResourceEntry(s, v) : nullptr;
  };
  // A light texture pack: the pack of resource v[D[j]] made under the id base plus the slot's
  // place plus v[D[j]]; the id, or 0 when nothing was made.
  auto textures = [&](uint32_t j, uint32_t uBase, uint32_t uSlotPart) -> uint32_t {
    uint16_t v = 0;
    COrv7CinemaManager::SResourceEntry* e = row(j, &v) ? m.GetResourceEntry(s, v) : nullptr;
    if (!e) return 0;
    // Slot 1 and resource 5 on base 0x44E01000 give 0x44E01000 + 0x10000 + 5 = 0x44E11005, so
    // packs of different slots do not share ids.
    const uint32_t t = uBase + uSlotPart + v;
    const uint32_t uFlags = 0x94u | (static_cast<uint32_t>(slot->nIndex) & 1u);
    const uint32_t uGroup = COrv7CinemaManager::kTextureGroup + static_cast<uint32_t>(slot->nIndex);
    int32_t nMade = -2;
    if (e->pPackage) {
      CDplPackage& p = *e->pPackage;
      // Both items must exist, and the relocation has to succeed before textures are made from the
      // pack. Otherwise nMade stays at -2 and is reported as a pack that made nothing.
      if (p.GetItemCount() >= 2 && p.GetItemData(0) && p.GetItemData(1) &&
          QxTextureRelocatePack(p.GetItemData(0), p.GetItemSize(0), p.GetItemData(1), p.GetItemSize(1)))
        nMade = QxTextureCreateFromPack(p.GetItemData(0), p.GetItemSize(0), t, uFlags, uGroup, p.GetItemData(1),
                                        p.GetItemSize(1));
    } else if (e->pData) {
      nMade = QxTextureCreateFromPack(e->pData, static_cast<size_t>(e->uSize), t, uFlags, uGroup);
    }
    // The entry gives its pack to the textures.
    e->pPackage = nullptr;
    // The entry is emptied whether or not a texture was made, so one resource is turned into
    // textures only once.
    e->pData = nullptr;
    e->uSize = 0;
    if (nMade <= 0) {
      Skip("a light texture pack made no texture", k);
      return 0;
    }
    slot->nTextures = 1;
    return t;
  };
  // item(j): the resource of demo-resource index v[D[j]] (a package has no bytes to read); a curve
  // set where the kind takes one, readable to the end of its set's copy.
  auto item = [&](uint32_t j, bool bCurve = true) -> SBound {
    COrv7CinemaManager::SResourceEntry* e = entry(j);
    if (!e) return {nullptr, 0};
    if (bCurve && e->pCurves) {
      // The curves begin inside the copy, so the readable part is what is left after them: a copy
      // of 1000 bytes with curves at 64 leaves 936.
      const uint64_t uAt = static_cast<uint64_t>(reinterpret_cast<const uint8_t*>(e->pCurves) -
                                                 static_cast<const uint8_t*>(e->pCurveCopy));
      return {e->pCurves, static_cast<uint32_t>(e->uSize - uAt)};
    }
    if (e->pPackage) return {e->pPackage, 0};
    return {e->pData, e->uSize < UINT32_MAX ? static_cast<uint32_t>(e->uSize) : UINT32_MAX};
  };
  auto object = [&](int32_t* pnSlot) -> ORV::COrv7ObjBase* {
    // Works like row, but with the GAMERESOURCE section and the table in item 1. The slot number
    // is written as soon as the row is found, even if that slot holds no object, and the final
    // count of bindings relies on this.
    uint32_t g = 0;
    uint16_t w = 0;
    if (l < 0 || !slot->pObjects || !ReadTagWord(G, 0, &g) ||
        !ReadResourceRow(slot->aItems[1].pData, slot->aItems[1].uSize, f, static_cast<uint32_t>(l), g, &w))
      return nullptr;
    *pnSlot = w;
    return slot->pObjects->GetObj(w);
  };
  auto add = [&](SBound x, uint32_t key) { return m.AddInstanceEntry(s, c, i, x.p, key, x.uBytes); };
  auto oat = [&](uint32_t uAt, uint32_t uBytes) -> const uint8_t* {
    // Null unless the whole range lies inside the attribute section, so one call serves as both
    // test and pointer. o16 builds on it and gives 0 for missing values.
    return o && uAt + uBytes <= O.uSize ? o + uAt : nullptr;
  };
  // A place inside the attribute section, readable to the section's end.
  auto in_o = [&](const uint8_t* q) -> SBound {
    return {q, q ? O.uSize - static_cast<uint32_t>(q - o) : 0};
  };
  auto o16 = [&](uint32_t uAt) -> uint16_t {
    const uint8_t* q = oat(uAt, 2);
    return q ? static_cast<uint16_t>(q[0] | q[1] << 8) : 0;
  };
  COrv7CinemaManager::SInstanceEntry* e = nullptr;
  int32_t nObjSlot = -1;
  switch (k) {
    case 0x4001: case 0x4003:
      e = add(item(0), 0);
      break;
    case 0x4404: case 0x4305:
      // Bound as plain bytes instead of curves, because OnRecord reads these as blocks of 768 and
      // 116 bytes.
      e = add(item(0, false), 0);
      break;
    case 0x4101: {
      e = add(item(0), 0);
      if (!e) break;
      // Bytes 2 to 9 hold the four part codes that SetCodeFrames reads back; the mode follows at
      // byte 10.
      e->uValueA = o16(2) | static_cast<uint32_t>(o16(4)) << 16;
      e->uValueB = o16(6) | static_cast<uint32_t>(o16(8)) << 16;
      e->nMode = o16(10);
      // One vector of 12 bytes for each mode 0 to 3 fills bytes 12 to 59, so mode 2 reads from
      // byte 36. Higher modes have no vector, and the next field starts at 60.
      if (e->nMode <= 3)
        if (const uint8_t* q = oat(12 + 12 * static_cast<uint32_t>(e->nMode), 12)) std::memcpy(e->afVector, q, 12);
      if (uVersion >= V(2, 27) && oat(60, 4)) add(in_o(oat(60, 4)), kScaleKey);
      if (ORV::COrv7ObjBase* pObj = object(&nObjSlot)) m.BindGameObject(s, c, i, nObjSlot, pObj);
      break;
    }
    case 0x4103: case 0x4202: case 0x4203: case 0x4204: case 0x4205: {
      e = add(item(0), 0);
      if (!e) break;
      // These three kinds keep their codes from byte 2, as the player's aircraft does. For 0x4205
      // they begin at byte 0, and 0x4202 has none.
      if (k == 0x4103 || k == 0x4203 || k == 0x4204) {
        e->uValueA = o16(2) | static_cast<uint32_t>(o16(4)) << 16;
        e->uValueB = o16(6) | static_cast<uint32_t>(o16(8)) << 16;
        if ((k == 0x4203 || k == 0x4204) && uVersion >= V(2, 25) && oat(10, 2)) add(in_o(oat(10, 2)), kLiftKey);
        if ((k == 0x4203 || k == 0x4204) && uVersion >= V(2, 27) && oat(16, 4)) add(in_o(oat(16, 4)), kScaleKey);
      } else if (k == 0x4202 && uVersion >= V(2, 20) && o) {
        add(in_o(o), kLiftKey);
      } else if (k == 0x4205) {
        e->uValueA = oat(0, 4) ? o16(0) | static_cast<uint32_t>(o16(2)) << 16 : 0;
        e->uValueB = oat(4, 4) ? o16(4) | static_cast<uint32_t>(o16(6)) << 16 : 0;
      }
      if (ORV::COrv7ObjBase* pObj = object(&nObjSlot)) m.BindGameObject(s, c, i, nObjSlot, pObj);
      break;
    }
    case 0x4201: {
      e = add(item(0), 0);
      uint32_t d1 = 0;
      // A second resource word above 255 means that there are no light curves. Otherwise they go
      // under sub-key 1, where ApplyInstance looks for them.
      if (ReadTagWord(D, 1, &d1) && d1 <= 255) add(item(1), 1);
      ORV::COrv7ObjBase* pObj = object(&nObjSlot);
      if (pObj && (ModelFlags(pObj) & 0x40)) {
        // Added only when the first four bytes are present and not all zero; the bitwise or binds
        // tighter than the logical and.
        if (uVersion >= V(2, 10) && oat(0, 4) && o16(0) | o16(2)) add(in_o(o), 2);
        if (uVersion >= V(2, 25) && oat(4, 2)) add(in_o(oat(4, 2)), kLiftKey);
      }
      if (pObj) m.BindGameObject(s, c, i, nObjSlot, pObj);
      break;
    }
    case 0x4206: case 0x4912:
      if (ORV::COrv7ObjBase* pObj = object(&nObjSlot)) {
        m.BindGameObject(s, c, i, nObjSlot, pObj);
        // The object is activated while binding, before any record runs, and only if it is not
        // active already. 0x4206 just binds.
        if (k == 0x4912 && !pObj->HasState(ORV::COrv7ObjBase::kActivated)) pObj->Activate();
      }
      break;
    case 0x4207: {
      e = add(item(0), 0);
      ORV::COrv7ObjBase* pObj = object(&nObjSlot);
      if (pObj && (ModelFlags(pObj) & 0x40)) {
        // The path block (base position, heading, start offset) is read whole later: it must fit.
        if (oat(0, 28)) add(in_o(o), 1);
        m.BindGameObject(s, c, i, nObjSlot, pObj);
      }
      break;
    }
    case 0x4301: case 0x4307: case 0x4306: {
      e = add(item(0), 0);
      const SCinemaTag H = FindCinemaTag(pData, n, "EFFECTHASH");
      // Starts at 0 because the result of the read is not tested; ApplyInstance takes a hash of 0
      // as no effect.
      uint32_t uHash = 0;
      ReadTagWord(H, 0, &uHash);
      if (e) {
        e->uValueA = uHash;
        uint32_t uB = 0;
        // Only 0x4307 carries the second id by which UpdateEffect finds an effect that is already
        // running; for the others it stays 0.
        if (k == 0x4307 && oat(0, 4)) std::memcpy(&uB, o, 4);
        e->uValueB = uB;
      }
      // The composite's plain bytes go under sub-key 1, from which LoadComposite fetches them.
      if (k == 0x4306) add(item(1, false), 1);
      break;
    }
    case 0x4501:
      if (oat(2, 1)) e = add(in_o(oat(2, 1)), 0);
      break;
    case 0x4523:
      // The message block (id, duration) is read whole by the record: it must fit.
      if (oat(0, 8)) e = add(in_o(o), 0);
      break;
    case 0x4602: case 0x4712: case 0x4901: case 0x4902: case 0x4903: case 0x4904: case 0x4906: case 0x4911:
      if (o) e = add(in_o(o), 0);
      break;
    case 0x4907:
      e = add({pData, pData ? n : 0}, 0);
      break;
    case 0x4702: case 0x4703: {
      const uint8_t* pName = oat(2, 1);
      if (!pName) break;
      // The name is inside the section: it ends at the section's end at the latest.
      const size_t uMax = O.uSize - 2;
      // The marker is eight characters long, so when the text at byte 2 begins with it, byte 10 is
      // the first character after it. The search stops at the name's end or the section's end.
      const void* pTiming = memmem(pName, strnlen(reinterpret_cast<const char*>(pName), uMax), "timing__", 8);
      if (pTiming && oat(10, 1)) pName = oat(10, 1);
      const size_t uLeft = O.uSize - static_cast<size_t>(pName - o);
      char szName[17] = {};
      const size_t uLength = strnlen(reinterpret_cast<const char*>(pName), uLeft < 16 ? uLeft : 16);
      // At most 16 characters go into the cleared 17-byte buffer, so the name handed to Register
      // is always terminated.
      std::memcpy(szName, pName, uLength);
      e = add(in_o(pName), 0);
      if (e) e->uValueA = static_cast<uint32_t>(uLength);  // the name's bounded length
      m.GetSoundManager().Register(szName);
      if (k == 0x4703) add(item(0), 1);
      break;
    }
    case 0x4303: {
      // The mask leaves only the lowest bit of the slot index in the id: slots 0 and 2 give the
      // same part, slot 1 gives 0x10000.
      const uint32_t t = textures(0, 0x44E01000u, (static_cast<uint32_t>(slot->nIndex) << 16) & 0x1FFFFu);
      if (COrv7CinemaManager::SCutGroup* g = t ? m.FindCutGroup(c) : nullptr) g->uValueC = t;
      break;
    }
    case 0x4304: {
      const uint32_t uSlotPart = static_cast<uint32_t>(slot->nIndex) << 16;
      const uint32_t a = textures(0, 0x44E02000u, uSlotPart);
      const uint32_t b = textures(1, 0x44E03000u, uSlotPart);
      if (COrv7CinemaManager::SCutGroup* g = m.FindCutGroup(c)) {
        // Each id is stored on its own, so if one pack makes no texture the group keeps its
        // earlier value for that one.
        if (a) g->uValueA = a;
        if (b) g->uValueB = b;
      }
      break;
    }
    case 0x4A03:
      // Marks the segment complete when the instance's name is at the last place of the run: with
      // 5 cuts the position must be 4.
      if (cut && l >= 0 && static_cast<uint32_t>(l) + 1 == m.GetSceneInfo().GetRun(s).uCount) slot->nComplete = 1;
      break;
    default:
      break;
  }
  // Counts an instance when it got a main entry or a resolved object slot; one that yields neither
  // is not counted.
  if (e || nObjSlot >= 0) ++m_uBound;
}

// All conditions must hold: the Dd kind, not skipped, the sequencer on its end frame, and
// information that says a game resource is needed. ResetCut uses the answer to keep effects alive.
bool IOrv7CinemaObject::IsLastFrameWaitingForGame() const {
  if (!m_pManager || m_pManager->GetKind() != COrv7CinemaManager::kKindDd || m_pManager->m_bSkipped) return false;
  const cine::Sequencer* p = m_pManager->GetSequencer();
  return p && p->GetFrame() == p->GetEndFrame() &&
         COrv7CinemaInfoManager::GetInstance().NeedsGameResource(m_pManager->GetCinemaId());
}

// Brings scene state back to a clean start when a cut begins in either direction. OnRecord calls
// it only while that direction's begin counter is zero, and the increment at the end prevents a
// second reset during the same run.
void IOrv7CinemaObject::ResetCut(uint32_t uSegmentID, uint32_t uCutID, bool bReverse) {
  COrv7CinemaManager& m = *m_pManager;
  m.ResetObjects(1);
  m.ResetInstanceStates();
  // The camera set's world offset is the cut's.
  if (const COrv7CinemaManager::SCutGroup* g = m.FindCutGroup(uCutID)) {
    // A cut without a group leaves the origin of the previous cut in place.
    COrv7CameraSet::GetInstance().m_vOrigin = {g->afOffset[0], g->afOffset[1], g->afOffset[2], 1.0f};
  }
  if (m.GetKind() != COrv7CinemaManager::kKindGunner) {
    m.ReleaseBindingEffects(uSegmentID);
    // Every light slot is emptied, so a light the previous cut left on does not reach into the new
    // one; the light records fill the slots again.
    for (uint32_t n = 0; n < COrv7CinemaManager::kLights; ++n) COrv7CinemaManager::SetCinemaLightSlot(nullptr, n);
    COrv7Light::SetLightTextures(0, 0);
    COrv7Light::ClearCinemaColor();
    m.RebuildPostScene();
    // Empties the slot so that LoadComposite can take the new cut's composite, since it loads only
    // into an empty one.
    Effector::CBCF::Get().Unload(2);
    // A gunner scene plays inside a mission, whose effects stay.
    CEffect* pEffects = CEffect::GetInstance();
    // Effects are cleared on each begin except a reverse one on the last frame while the game's
    // resource is still needed.
    if (pEffects && (!bReverse || !IsLastFrameWaitingForGame())) pEffects->ClearAll(false);
    // The cut's music, by the name the cinema information gives the cinema.
    const SOrv7CinemaInfo* pInfo = COrv7CinemaInfoManager::GetInstance().FindInfo(m.GetCinemaId());
    // Music starts only going forward, with a name and a speed other than 0. The buffer is one
    // byte longer than the name field, so a name that fills the field is still terminated.
    if (!bReverse && pInfo && pInfo->szName[0] && m.m_fSpeed != 0.0f) {
      char szName[sizeof pInfo->szName + 1] = {};
      std::memcpy(szName, pInfo->szName, sizeof pInfo->szName);
      COrv7SoundDirector::GetInstance().PlayMusic(szName, static_cast<int32_t>(uCutID), 1);
    }
  }
  // Each direction's begin clears the other's counter.
  if (bReverse) {
    m.ClearBeginCounter();
    m.IncrementReverseBeginCounter();
  } else {
    m.ClearReverseBeginCounter();
    m.IncrementBeginCounter();
  }
}

// Closes one track's frame. On track 1 it first gives the frame number to the sound manager, then
// it applies the track's active instances and steps them.
void IOrv7CinemaObject::FrameEnd(uint32_t uSegmentID, uint32_t uTrack, uint32_t uCutID, const uint8_t* r,
                                 uint32_t n) {
  COrv7CinemaManager& m = *m_pManager;
  if (uTrack == 1) {
    const SRecord rec{r, n};
    // This payload begins with the frame number itself, not with the instance header, so the word
    // is read at byte 0.
    const int32_t nFrame = ToInt(static_cast<float>(rec.U32(0)) + m.m_fFrameOffset);
    m.GetSoundManager().FrameKey(nFrame);
  }
  const uint32_t t = uTrack - 1;
  const cine::Sequencer* pSequencer = m.GetSequencer();
  // Only whole steps move the local frame: a speed of 0.5 truncates to 0, and a speed of -1 steps
  // back.
  const int32_t nStep = ToInt(m.m_fSpeed);
  const float fSub = pSequencer ? pSequencer->GetSubFrame() : 0.0f;
  for (uint32_t i = 0; i < COrv7CinemaManager::kInstances; ++i) {
    COrv7CinemaManager::SInstanceState* st = m.GetInstanceState(t, i);
    if (!st || !st->nKind || !st->nActive) continue;
    // Applied before it is stepped. At speed 1, a record for frame 10 stored 9, so this call shows
    // 9 plus the sub-frame and leaves 10 for the next one.
    ApplyInstance(uSegmentID, t, uCutID, i, st);
    if (nStep != 0 && fSub >= 0.0f) {
      // Summed wide: a frame from the data near the int range's ends must not overflow.
      const int64_t nNext = static_cast<int64_t>(st->nLocalFrame) + nStep;
      // Limited to 0 below and INT32_MAX above, so reverse play rests at frame 0.
      st->nLocalFrame = nNext < 0 ? 0 : nNext > INT32_MAX ? INT32_MAX : static_cast<int32_t>(nNext);
    }
  }
}

void IOrv7CinemaObject::PostProcessRecord(uint32_t c, uint16_t k, const uint8_t* p, uint32_t n) {
  const SRecord r{p, n};
  if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
  PostProcessScene* pScene = PostProcessSceneSlot::GetScene();
  // Having no scene is an ordinary situation and is not counted as a skipped record, unlike a
  // short payload.
  if (!pScene) return;
  PostProcessScene::SCinemaValues& v = pScene->m_cinema;
  switch (k) {
    case 0x4401:
      if (n < 16) return Skip("sun record shorter than 16 bytes", k);
      pScene->m_uFlags |= 1u;
      v.nSunSwitch = 1;
      for (uint32_t j = 0; j < 3; ++j) v.afSunVector[j] = r.F(j);
      break;
    case 0x4402:
      if (n < 16) return Skip("blur record shorter than 16 bytes", k);
      pScene->m_uFlags |= 2u;
      for (uint32_t j = 0; j < 5; ++j) v.afBlur[j] = r.F(j);
      // Values the record does not reach read as 0, and a spread of 0 makes GaussianKernel fill
      // the weights with zeros.
      GaussianKernel(r.F(5), r.F(6), pScene->m_afBlurWeights);
      v.afBlurDistance[0] = r.F(7) * 0.01f;
      v.afBlurDistance[1] = r.F(8) * 0.01f;
      break;
    case 0x4405: {
      if (!r.Has(8, 40)) return Skip("curve record shorter than its ten values", k);
      if (r.On()) pScene->m_uFlags |= 8u;
      else pScene->m_uFlags &= ~8u;
      // Curve numbers outside 0..3 name no weight: that weight is left 0.
      auto weigh = [&](float* pSet, int32_t nCurve, float fWeight) {
        if (nCurve >= 0 && nCurve < 4) pSet[nCurve] = fWeight;
      };
      // Both sets are cleared first, so curves named by an earlier record do not keep a weight.
      for (float* pSet : v.afCurveWeight)
        for (int j = 0; j < 4; ++j) pSet[j] = 0.0f;
      // Two curves share a weight of 1: with F(5) = 0.25, the curve in value 3 gets 0.75 and the
      // one in value 4 gets 0.25. The second set does the same with values 0, 1 and 2.
      weigh(v.afCurveWeight[0], r.Int(3), 1.0f - r.F(5));
      weigh(v.afCurveWeight[0], r.Int(4), r.F(5));
      weigh(v.afCurveWeight[1], r.Int(0), 1.0f - r.F(2));
      weigh(v.afCurveWeight[1], r.Int(1), r.F(2));
      v.afValue[0] = r.F(6);
      // Values 7 and 8 change places here: slot 1 takes value 8 and slot 2 takes value 7.
      v.afValue[1] = r.F(8);
      v.afValue[2] = r.F(7);
      v.afValue[3] = r.F(9);
      break;
    }
    case 0x4406:
      if (!r.Has(8, 4)) return Skip("tone record shorter than its value", k);
      v.fTone = r.F(0) * 0.01f;
      break;
    case 0x4712: case 0x4713: {
      if (!r.Has(8, 4)) return Skip("payload shorter than its value", k);
      uint32_t f = 0;
      if (k == 0x4712) {
        // 0x4712 takes its word from the data bound to the instance, while 0x4713 carries it in
        // the record behind the value.
        const void* pMain = MeasuredData(*m_pManager, c, r.Instance(), 4);
        if (!pMain) return Skip("no word in the main data", k);
        std::memcpy(&f, pMain, 4);
      } else {
        if (!r.Has(12, 4)) return Skip("payload shorter than its word", k);
        f = r.U32(12);
      }
      // The product wraps at 32 bits and always has a zero low byte, which leaves room for the
      // scaled value. A word of 1 with a value of 0.5 gives 0xFFFFFF7F; a word of 0 leaves only
      // the low byte.
      v.uWord = f * 0xFFFFFF00u | (static_cast<uint32_t>(ToInt(r.F(0) * 255.0f)) & 0xFFu);
      break;
    }
    default:
      break;
  }
}

// Receives each timed record. Instance records update a stored state that FrameEnd applies later;
// all others act at once or leave a request in the manager. A payload that is too short goes to
// Skip and is counted.
void IOrv7CinemaObject::OnRecord(Context*, uint32_t s, uint32_t t, uint32_t c, float, uint16_t k, const void* pData,
                                 uint32_t uSize) {
  if (!m_pManager) return;
  COrv7CinemaManager& m = *m_pManager;
  const SRecord r{static_cast<const uint8_t*>(pData), pData ? uSize : 0};
  // The first record of a waiting segment triggers the switch, before anything looks up that
  // segment's objects. The flag is cleared, so it happens once.
  if (COrv7CinemaManager::SSegmentSlot* slot = m.GetSegmentSlot(s); slot && slot->nNeedsSwitch) {
    m.SwitchToSegment(s);
    slot->nNeedsSwitch = 0;
  }
  if (t < 1 || t > COrv7CinemaManager::kTracks) return;
  // Tracks count from 1 in the stream and from 0 in the state table.
  const uint32_t uTrack = t - 1;
  if (IsInstanceRecord(k)) {
    if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
    const uint16_t uId = r.Instance();
    COrv7CinemaManager::SInstanceState* st = m.GetInstanceState(uTrack, uId);
    if (!st) return Skip("instance past the state table", k);
    ORV::COrv7ObjBase* pObj = m.FindBoundObject(s, c, uId);
    int32_t nKind = k;
    if (k == 0x4202) {
      // 0x4202 is never stored as such. A bound model with bit 0x40 makes it 0x4201, any other
      // 0x4203. Without an object the gunner kind decides for 0x4201.
      const bool bAnimated = pObj ? (ModelFlags(pObj) & 0x40) != 0 : m.GetKind() == COrv7CinemaManager::kKindGunner;
      nKind = bAnimated ? 0x4201 : 0x4203;
    }
    st->nKind = nKind;
    st->nLocalFrame = r.FrameBefore();
    switch (nKind) {
      case 0x4201: case 0x4207:
        if (st->nMode == 0) st->nMode = 1;
        // Keeps the code as it came in, so ApplyInstance can tell a true 0x4201 from a 0x4202 that
        // was turned into one.
        st->uValueA = k;
        break;
      case 0x4101: {
        st->nMode = r.U16(8);
        st->uValueA = r.U16(10);
        st->nSecond = r.U16(12);
        ORV::COrv7Actor* a = pObj ? pObj->m_model.m_pActor : nullptr;
        if (a) a->SetDisplayMode(st->nSecond + 1);
        // Four signed group codes: group |code| on when positive; 288, 51 and 52 are remembered
        // in the second flag word as on/off bit pairs.
        for (uint32_t j = 0; j < 4 && r.Has(14 + 2 * j, 2); ++j) {
          // The sign is the switch: 0xFFCD reads as -51 and turns group 51 off. Zero means an
          // empty place, and the loop ends at the first code the payload lacks.
          const int32_t nCode = static_cast<int16_t>(r.U16(14 + 2 * j));
          if (nCode == 0) continue;
          const int32_t nGroup = nCode < 0 ? -nCode : nCode;
          const bool bOn = nCode > 0;
          if (a) a->SetMeshGroupState(nGroup, bOn ? 1 : 0, -1);
          const uint32_t uPair = nGroup == 288 ? 0x3u : nGroup == 51 ? 0xCu : nGroup == 52 ? 0x30u : 0u;
          // Clears the group's pair and sets one bit of it: 0x15 holds the lower bits for on, 0x2A
          // the upper ones for off. Group 51 has the pair 0xC, so on gives 4 and off gives 8, as
          // ApplyInstance tests them.
          if (uPair) st->uValueB = (st->uValueB & ~uPair) | (uPair & (bOn ? 0x15u : 0x2Au));
        }
        break;
      }
      case 0x4103: case 0x4204:
        st->uValueA = r.U16(8);
        break;
      case 0x4301: case 0x4307: case 0x4306: {
        st->nMode = r.U16(8);
        const COrv7CinemaManager::SInstanceEntry* e = m.FindInstanceEntry(c, uId, 0);
        st->uValueA = e ? e->uValueA : 0;
        // Composites get no second id, so UpdateEffect never takes over a running effect for them.
        st->uValueB = e && nKind != 0x4306 ? e->uValueB : 0;
        if (nKind == 0x4306) LoadComposite(c, uId, k);
        break;
      }
      case 0x4601: case 0x4603: case 0x4604: case 0x4605: case 0x4606: {
        // Codes 0x4603 to 0x4606 map to lights 1 to 4 and 0x4601 to light 0. 0x4602 is the shadow
        // record and has its own case.
        const uint32_t uLight = nKind == 0x4601 ? 0 : static_cast<uint32_t>(nKind - 0x4602);
        if (!r.Has(8, 28)) return Skip("light record shorter than its seven values", k);
        float* pLight = m.GetCinemaLight(uLight);
        for (uint32_t j = 0; j < 7; ++j) pLight[j] = r.F(j);
        // The optional 24 bytes start at 36, directly behind the header and the seven values.
        if (nKind == 0x4601 && r.Has(36, 24)) std::memcpy(m.GetSunRecord(), r.p + 36, 24);
        COrv7CinemaManager::SetCinemaLightSlot(r.On() ? pLight : nullptr, uLight);
        break;
      }
      case 0x4602:
        if (r.On()) ApplyShadowRecord(r);
        break;
      default:
        break;
    }
    // The bound object appears while its instance is on and goes when it turns off.
    if (r.On() != st->nActive && pObj) {
      if (r.On())
        m.ActivateObject(pObj);
      else
        pObj->Deactivate();
    }
    st->nActive = r.On();
    return;
  }
  switch (k) {
    case 0x4002:
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      if (!m_look.nActive && r.On() == 1) {
        m_look.nReturn = 0;
        m_look.fYaw = m_look.fPitch = m_look.fRoll = 0.0f;
        // Only kind 0 with three zero limits asks for derived limits; in other kinds zeros are
        // taken as real limits. Degrees become radians here, since ApplyCameraWork works in
        // radians.
        if (m.GetKind() != 0 || r.F(0) != 0.0f || r.F(1) != 0.0f || r.F(2) != 0.0f) {
          m_look.fUp = r.F(0) * kDegToRad;
          m_look.fDown = r.F(1) * kDegToRad;
          m_look.fSide = r.F(2) * kDegToRad;
          m_look.nDeriveLimits = 0;
        } else {
          m_look.nDeriveLimits = 1;
        }
        m_look.uCutId = c;
        m_look.fReturnBlend = 0.0f;
      } else if (m_look.nActive && r.On() == 0) {
        // Switching off starts the blend back from the last look view, whose blend time was set to
        // 0 when the look began.
        m_look.nReturn = 1;
        m_look.fYaw = m_look.fPitch = m_look.fRoll = 0.0f;
      }
      m_look.nActive = r.On();
      break;
    case 0x4003:
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      if (r.On() == 1 && !m_branch.nRequested) {
        // The values follow the struct's field order, so a change there must be matched here. A
        // second on record during a request is ignored.
        m_branch = {1, c, r.Instance(), r.F(0), r.F(1), 0.0f, 0};
      } else if (r.On() == 0) {
        // The active flag stays as it is, so ApplyCameraWork sees a branch without a request and
        // blends back.
        m_branch.nRequested = 0;
        m_branch.fBlendTime = 0.0f;
      }
      break;
    case 0x4004:
      if (r.On()) {
        m.m_nPendingBranchTarget = r.Int(0);
        m.m_uPendingBranchCut = c;
        m.m_nPendingBranchValue = r.Int(1);
      } else {
        m.m_nPendingBranchTarget = 0;
        m.m_uPendingBranchCut = 0;
        m.m_nPendingBranchValue = 0;
      }
      break;
    case 0x4303: {
      // The light set's cinema colour with the cut group's texture id C while on.
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      const COrv7CinemaManager::SCutGroup* g = r.On() ? m.FindCutGroup(c) : nullptr;
      if (g && g->uValueC) {
        if (!r.Has(8, 16)) return Skip("colour record shorter than its four values", k);
        const float afColor[4] = {r.F(0), r.F(1), r.F(2), r.F(3)};
        COrv7Light::SetCinemaColor(afColor, g->uValueC);
      } else {
        COrv7Light::ClearCinemaColor();
      }
      break;
    }
    case 0x4607: {
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      if (!r.On()) break;
      if (!r.Has(8, 4 * COrv7Light::kDirectionalValues)) return Skip("light record shorter than its nine values", k);
      float afValues[COrv7Light::kDirectionalValues];
      for (int32_t j = 0; j < COrv7Light::kDirectionalValues; ++j) afValues[j] = r.F(static_cast<uint32_t>(j));
      COrv7Light::SetCinemaDirectional(afValues);
      break;
    }
    case 0x4524:
      // A DD cinema waits on the tips screen: text 12004, the event-sequence flag, its sounds stopped.
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      // The wait flag makes this act only once, so a repeated record does not set the text or stop
      // the sounds again.
      if (m.GetKind() != COrv7CinemaManager::kKindDd || !r.On() || m.m_nHudWait) break;
      if (COrv7Hud* pHud = COrv7Hud::GetInstance()) pHud->GetDisplay().SetTipText(12004);
      SetHudFlag(COrv7HudParameter::kFlagEventSequence);
      m.m_nHudWait = 1;
      m.GetSoundManager().StopAll();
      break;
    case 0x4304: {
      // The light set's two texture ids: the cut group's values A and B while on.
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      const COrv7CinemaManager::SCutGroup* g = r.On() ? m.FindCutGroup(c) : nullptr;
      // Off, or a missing group, sets both ids to 0, the same values ResetCut uses.
      COrv7Light::SetLightTextures(g ? g->uValueA : 0, g ? g->uValueB : 0);
      break;
    }
    case 0x4401: case 0x4402: case 0x4405: case 0x4406: case 0x4712: case 0x4713:
      return PostProcessRecord(c, k, r.p, r.n);
    case 0x4404: {
      // The cinema's scene takes the instance's colour curves.
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      const void* pCurves = MeasuredData(m, c, r.Instance(), 768);
      if (!pCurves) return Skip("no colour curves of 768 bytes in the main data", k);
      if (!m.SetPostCurves(pCurves)) return Skip("the active scene is not the cinema's", k);
      break;
    }
    case 0x4407: {
      // A curve set of the scene the cinema began over.
      if (!r.Has(8, 4)) return Skip("payload shorter than its curve set", k);
      const PostProcessScene* pSaved = m.GetSavedPostScene();
      // No remembered scene or no curves in it passes silently; only a set number that cannot be
      // applied counts as skipped.
      if (!pSaved || !pSaved->GetColourCurves()) break;
      if (!m.ApplyRememberedCurveSet(r.Int(0))) return Skip("no such curve set in the remembered scene", k);
      break;
    }
    case 0x4906: {
      // The flare of the sun-and-flare block (14 words); the sun object itself is the map's.
      const uint8_t* q = static_cast<const uint8_t*>(MeasuredData(m, c, r.Instance(), 56));
      if (!q) return Skip("no sun and flare block of 56 bytes", k);
      PostProcessScene* pScene = PostProcessSceneSlot::GetScene();
      if (!pScene) break;
      float w[14];
      std::memcpy(w, q, sizeof w);
      PostProcessScene::SCinemaValues& v = pScene->m_cinema;
      v.fFlareA = w[8];
      v.fFlareB = w[4];
      v.bFlareFlagA = w[12] != 0.0f;
      v.bFlareFlagB = w[13] != 0.0f;
      v.uFlareColour1 = PackColour(w[5], w[6], w[7]);
      v.uFlareColour2 = PackColour(w[9], w[10], w[11]);
      // The two bounds may come in either order: 8 and 3 are stored as 3 and 8.
      v.afFlareRange[0] = std::fmin(w[2], w[3]);
      v.afFlareRange[1] = std::fmax(w[2], w[3]);
      break;
    }
    case 0x4523: {
      if (!r.On()) break;
      const COrv7CinemaManager::SInstanceEntry* pEntry = m.FindInstanceEntry(c, r.Instance(), 0);
      // The message block (id, duration) must be whole: an entry another kind bound may be shorter.
      const void* pMain = pEntry && pEntry->uBytes >= 8 ? pEntry->pData : nullptr;
      if (!pMain) return Skip("no message data", k);
      int32_t nId;
      float fDuration;
      std::memcpy(&nId, pMain, 4);
      std::memcpy(&fDuration, static_cast<const uint8_t*>(pMain) + 4, 4);
      // A message the manager already knows is not queued again, so replaying the record has no
      // effect.
      if (m.IsMessageKnown(nId)) break;
      // Ids 150 and 151 always use 479, and 180 and 181 use 497; for all others the record's first
      // value is taken.
      const int32_t p = (nId == 150 || nId == 151)   ? 479
                        : (nId == 180 || nId == 181) ? 497
                                                     : ToInt(r.F(0));
      m.QueueTimedMessage(nId, p, ToInt(r.F(1)), fDuration);
      break;
    }
    case 0x4A01: {
      // A jump that is still waiting wins over later records. 255 asks for a random cut, and any
      // other value is the target itself.
      if (m.m_nForcedJump != 0) break;
      if (!r.On()) {
        m.m_nForcedJump = 0;
        break;
      }
      if (r.Int(0) != 255) {
        m.m_nForcedJump = r.Int(0);
        break;
      }
      if (m.m_uRecentCount == COrv7CinemaManager::kRecentCuts) {
        // The history is full, so the oldest entry is shifted out to make room for the current cut
        // at the end.
        std::memmove(m.m_auRecent, m.m_auRecent + 1, sizeof(m.m_auRecent) - sizeof(m.m_auRecent[0]));
        --m.m_uRecentCount;
      }
      m.m_auRecent[m.m_uRecentCount++] = c;
      const uint32_t uCuts = s >= 1 && s <= CCinemaQFICInfo::kMaxSegments ? m.GetSceneInfo().GetRun(s).uCount : 0;
      if (uCuts == 0) break;
      uint32_t uDraw = 0;
      // Draws until a cut outside the history comes up. The limit is needed because the history
      // can cover the whole run, as with a single cut; then the last draw is used. With 5 cuts a
      // random 37 gives 1 + 37 % 5 = 3.
      for (int32_t nDraw = 0; nDraw < 100; ++nDraw) {
        uDraw = 1 + g_pfnRandom() % uCuts;
        bool bRecent = false;
        for (uint32_t j = 0; j < m.m_uRecentCount; ++j) bRecent |= m.m_auRecent[j] == uDraw;
        if (!bRecent) break;
      }
      m.m_nForcedJump = static_cast<int32_t>(uDraw);
      break;
    }
    case 0x4A02:
      m.m_nEndReached = r.On();
      break;
    case 0x4305: {
      if (!r.On()) break;
      const void* pBlock = MeasuredData(m, c, r.Instance(), 116);
      if (!pBlock) return Skip("no environment block of 116 bytes", k);
      if (Effector::CCommonParameter* pCommon = Effector::CLibrary::GetCommonParameter()) pCommon->SetMapBlock(pBlock, 116);
      break;
    }
    case 0x4901: {
      // The cloud layer switches: values 0, 1, 2, 4 and 3 of the main data in this order.
      const uint8_t* q = static_cast<const uint8_t*>(MeasuredData(m, c, r.Instance(), 10));
      if (!q) return Skip("no cloud values", k);
      int16_t v[5];
      std::memcpy(v, q, sizeof v);
      CEffect::SetCloudFlags(v[0], v[1], v[2], v[4], v[3]);
      break;
    }
    case 0x4403: {
      // The map's fog height words 179 to 182 (the mesh's own cinema values have no reader).
      if (!r.Has(8, 32)) return Skip("payload shorter than its eight values", k);
      if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) {
        float* b = pSet->GetParameterBlock(2, 1);
        // The record must hold all eight values, but only the last four, bytes 24 to 39, are
        // written.
        for (uint32_t j = 0; j < 4; ++j) b[179 + j] = r.F(4 + j);
      }
      break;
    }
    case 0x4903: case 0x4904: {
      // Five values of the main data into the map's sky slot 1 or 2.
      const void* q = MeasuredData(m, c, r.Instance(), 20);
      if (!q) return Skip("no five values in the main data", k);
      if (COrv7MapSet* pSet = COrv7MapSet::GetInstance())
        std::memcpy(pSet->GetSkyColorSlot(k == 0x4903 ? 1 : 2, 2, 1), q, 20);
      break;
    }
    case 0x4711: {
      // The far clip of views 0 and 3; the near kept (view 0's 0.1 by the display's aspect).
      if (!r.Has(8, 4)) return Skip("payload shorter than its value", k);
      COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
      for (int32_t v : {0, 3}) cameras.SetDepthRange(cameras.m_afNear[v], r.F(0), v);
      break;
    }
    case 0x4511: {
      // Player slot (the on flag) becomes active, objects swapped and activated, then the object
      // of the second player slot is activated.
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      ORV::COrv7PlayerSwitchManager::GetInstance().SwitchPlayer(r.On(), 5);
      ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
      if (ORV::COrv7ObjBase* pSecond = pObjects ? pObjects->GetSwitchObj() : nullptr) pSecond->Activate();
      break;
    }
    case 0x4521:
      if (r.On() && GetCinemaApplyCalls().pfnDemoUi) GetCinemaApplyCalls().pfnDemoUi(8);
      break;
    case 0x4522:
      if (!r.On()) break;
      if (GetCinemaApplyCalls().pfnDemoUi) {
        GetCinemaApplyCalls().pfnDemoUi(10);
        GetCinemaApplyCalls().pfnDemoUi(11);
      }
      m.m_nSkipPromptShown = 1;
      break;
    case 0x4608:
      // A pattern number outside the table starts nothing.
      if (r.On() && r.Int(0) >= 0) ORV::COrv7VibrationManager::GetInstance().PlayPattern(static_cast<uint32_t>(r.Int(0)), 1.0f);
      break;
    case 0x4912: {
      if (!r.Has(0, 10)) return Skip("payload shorter than its value", k);
      ORV::COrv7ObjBase* pObj = m.FindBoundObject(s, c, r.Instance());
      // Acts only on an object that is not yet dead and only for the value 1, so a repeated record
      // does not destroy it twice.
      if (pObj && !(pObj->m_life.m_uFlags & ORV::COrv7Obj_Life::kDead) && r.U16(8) == 1) pObj->Destroy(0x2801, 0.0f);
      break;
    }
    case 0x4702: {
      if (!r.Has(8, 24)) return Skip("sound record shorter than its position", k);
      char szName[17];
      const bool bName = InstanceSoundName(m, c, r.Instance(), szName);
      const COrv7CinemaManager::SCutGroup* g = m.FindCutGroup(c);
      const float gx = g ? g->afOffset[0] : 0.0f, gy = g ? g->afOffset[1] : 0.0f, gz = g ? g->afOffset[2] : 0.0f;
      // The record's position is scaled by a hundredth and then made relative to the cut's offset:
      // 500 with an offset of 2 gives 3.
      const zylib::Vector4 vPos = {r.F(0) * 0.01f - gx, r.F(1) * 0.01f - gy, r.F(2) * 0.01f - gz, 1.0f};
      const zylib::Vector4 vDir = {r.F(3), r.F(4), r.F(5), 0.0f};
      if (bName) {
        m.GetSoundManager().UpdatePosition(szName, vPos, vDir);
        m.GetSoundManager().SetStartedMark(szName, 1);
      }
      break;
    }
    case 0x4703: {
      if (!r.Has(0, 8)) return Skip("payload shorter than its header", k);
      COrv7CinemaManager::SInstanceState* st = m.GetInstanceState(uTrack, r.Instance());
      if (!st) return Skip("instance past the state table", k);
      char szName[17];
      if (InstanceSoundName(m, c, r.Instance(), szName)) m.GetSoundManager().SetStartedMark(szName, 1);
      // The state is filled here because this code skips the shared instance block. FrameEnd then
      // finds an active 0x4703, and ApplyInstance moves the sound along its curves.
      st->nKind = 0x4703;
      st->nActive = r.On();
      st->nLocalFrame = r.FrameBefore();
      break;
    }
    case 0x4905:
      if (!r.Has(8, 4)) return Skip("payload shorter than its value", k);
      if (COrv7MotionBlur* pBlur = COrv7MotionBlur::GetInstance()) pBlur->m_fExtra = r.F(0);
      break;
    case 0x8002: {
      if (t != 1) break;
      if (!r.Has(0, 4)) return Skip("payload shorter than its frame word", k);
      const uint32_t w = r.U32(0);
      // Any frame word but 1 clears the begin counter, so the next stream start counts as a new
      // beginning and resets the cut.
      if (w != 1) m.ClearBeginCounter();
      // The reverse counter holds while the word names the cut record at the segment's first
      // record plus the cut id; a place past the records names none.
      const CCinemaQFICInfo& info = m.GetSceneInfo();
      // Summed in 64 bits so a large cut id cannot wrap to a valid place. A segment outside the
      // range becomes UINT64_MAX, which the bound test on the next line refuses.
      const uint64_t uAt = s >= 1 && s <= CCinemaQFICInfo::kMaxSegments ? uint64_t{info.GetRun(s).uFirst} + c : UINT64_MAX;
      if (uAt >= info.GetEntryCount() || info.GetEntry(static_cast<uint32_t>(uAt)).uCutId != w) m.ClearReverseBeginCounter();
      if (COrv7MotionBlur* pBlur = COrv7MotionBlur::GetInstance()) pBlur->m_bSkip = w != 1;
      break;
    }
    case cine::kCodeStreamStart:
      if (t != 1) break;
      // Only the first start resets the cut; later ones just raise the counter until a frame
      // record clears it.
      if (m.IsBeginCounterZero(c)) ResetCut(s, c, false);
      else m.IncrementBeginCounter();
      break;
    case 0x8006:
      // The small negative threshold keeps a speed that is zero apart from rounding from counting
      // as reverse play.
      if (t != 1 || !(m.m_fSpeed < -1.0f / 65536.0f)) break;
      if (m.IsReverseBeginCounterZero(c)) ResetCut(s, c, true);
      else m.IncrementReverseBeginCounter();
      break;
    case cine::kCodeFrameEnd:
      FrameEnd(s, t, c, r.p, r.n);
      break;
    default:
      break;
  }
}
