// Cinema objects from arbitrary bytes: an instance data block with its tagged sections bound under
// every instance kind, two resource row tables as the segment slot's tables, a stream of frame
// records (code, length, payload) handed to the object, the frame ends included, and a resource
// item (a curve set when it is a sound "MOP2" set, evaluated by the game's own services); the
// post-processing records write into an active scene and the motion blur; the shadow-map records keep
// the shadow settings' split distances and biases in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/FuzzInput.h"
#include "engine/model/Actor.h"
#include "game/cinema/CinemaApplyCalls.h"
#include "game/cinema/CinemaFrame.h"
#include "game/cinema/CinemaManager.h"
#include "game/object/ObjAircraft.h"
#include "game/object/core/ObjManager.h"
#include "render/PostEffects.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "render/ShadowMap.h"

namespace {

class Names : public QX::FW::IngameCinematics::IObject::Context {
 public:
  const char* GetInstanceName(uint32_t, uint32_t, uint16_t) const override { return "inst"; }
  const char* GetInstanceKindName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetParameterName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetObjectName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
};

const uint16_t kKinds[] = {0x4001, 0x4003, 0x4101, 0x4103, 0x4201, 0x4202, 0x4203, 0x4204, 0x4205, 0x4206,
                           0x4207, 0x4301, 0x4303, 0x4304, 0x4305, 0x4306, 0x4307, 0x4404, 0x4501, 0x4523,
                           0x4602, 0x4702, 0x4703, 0x4712, 0x4901, 0x4906, 0x4907, 0x4912, 0x4A03};

// A scene of one segment and one track with cuts 1, 2 and 3 (the cinema file writer's form of
// "scene 1 scene 1 / segments 1 / track 1 track1 / cuts 1 1:c1 2:c2 3:c3").
const uint8_t kScene[] = {
    0x51, 0x46, 0x49, 0x43, 0x53, 0x43, 0x45, 0x4E, 0x02, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x10, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x06, 0x00, 0x73, 0x63,
    0x65, 0x6E, 0x65, 0x00, 0x00, 0x20, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x20, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
    0x07, 0x00, 0x74, 0x72, 0x61, 0x63, 0x6B, 0x31, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x20, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x03, 0x20, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x63, 0x31, 0x00, 0x03, 0x00, 0x63, 0x32, 0x00, 0x03, 0x00,
    0x63, 0x33, 0x00, 0x00,
};

// The evaluated slots of every curve set: taken from the input, never from the instance data
// (whose size the evaluator does not know).
float g_afSlots[24];
const SCinemaApplyCalls& Game() {
  static const SCinemaApplyCalls c = GameCinemaApplyCalls();
  return c;
}
bool Evaluate(const void* p, float fFrame, float afSlots[24]) {
  if (COrv7CinemaManager::IsCurveSet(p)) return Game().pfnEvaluate(p, fFrame, afSlots);
  std::memcpy(afSlots, g_afSlots, sizeof g_afSlots);
  return true;
}
bool Bone(ORV::COrv7ObjBase*, uint32_t, char, float) { return true; }
float GearLength(ORV::COrv7ObjBase*) { return 2.0f; }
int32_t FindEffect(uint32_t uKey) { return uKey & 1 ? static_cast<int32_t>(uKey & 0xFF) : -1; }
bool LiveEffect(int32_t nHandle) { return nHandle % 3 != 0; }
bool Accepts(uint32_t uHash, bool) { return uHash & 2; }
int32_t Start(uint32_t uHash, int32_t nHandle, const zylib::Vector4&, const zylib::Matrix34&, bool) {
  return nHandle == -1 ? static_cast<int32_t>(uHash & 0xFF) : nHandle;
}
void Stick(int32_t, float* pX, float* pY) {
  *pX = g_afSlots[20];
  *pY = g_afSlots[21];
}
uint32_t Input() { return 4; }
bool Shape(const void* p, uint32_t* pFrames, bool* pRoot) {
  if (COrv7CinemaManager::IsCurveSet(p)) return Game().pfnCurveShape(p, pFrames, pRoot);
  *pFrames = g_afSlots[5] > 0.0f ? 1 : 3;
  *pRoot = g_afSlots[6] > 0.0f;
  return g_afSlots[7] >= 0.0f;
}
bool Pose(ORV::COrv7ObjBase* pObj, const void* p, float fFrame) {
  return COrv7CinemaManager::IsCurveSet(p) ? Game().pfnPoseSkeleton(pObj, p, fFrame) : true;
}
bool Point(ORV::COrv7ObjBase*, int32_t, uint32_t uPoint, zylib::Vector4* pPos, zylib::Matrix34* pRot) {
  *pPos = {g_afSlots[9], g_afSlots[10], g_afSlots[11], 1.0f};
  pRot->SetRotationY(g_afSlots[14]);
  return uPoint != 225;
}
void Light(ORV::COrv7ObjBase*, const float* p) {
  volatile float f = p ? p[7] : 0.0f;
  (void)f;
}
bool Path(ORV::COrv7ObjBase*, float, zylib::Vector4* pPos, bool* pFollows) {
  *pPos = {g_afSlots[1], g_afSlots[2], g_afSlots[3], 0.0f};
  *pFollows = g_afSlots[4] > 0.0f;
  return true;
}
bool LookRange(float* pUp, float* pDown, float* pSide) {
  *pUp = g_afSlots[15];
  *pDown = g_afSlots[16];
  *pSide = g_afSlots[17];
  return true;
}

struct State {
  std::unique_ptr<COrv7CinemaManager> manager = std::make_unique<COrv7CinemaManager>();
  std::vector<uint8_t> scene{kScene, kScene + sizeof kScene};
  ORV::COrv7ObjManager objects;
  ORV::COrv7Actor actor;
  ORV::COrv7ObjAircraft player{1};
  ORV::COrv7ObjAircraft second{1};
  PostProcessScene post;
  std::vector<uint8_t> curveTable = std::vector<uint8_t>(2 * 768, 0x55);
  State() {
    // The records of the active scene and the motion blur write into these; the cinema's own
    // scene plays over this one, whose curve table holds two sets.
    post.Init();
    post.m_pColourCurves = curveTable.data();
    post.m_uColourCurveSize = static_cast<uint32_t>(curveTable.size());
    PostProcessSceneSlot::SetScene(&post);
    CreateMotionBlur();
    SCinemaApplyCalls calls;
    calls.pfnEvaluate = &Evaluate;
    calls.pfnBoneRotation = &Bone;
    calls.pfnGearLength = &GearLength;
    calls.pfnFindLiveEffect = &FindEffect;
    calls.pfnIsLiveEffect = &LiveEffect;
    calls.pfnAcceptsEffect = &Accepts;
    calls.pfnStartEffect = &Start;
    calls.pfnStick = &Stick;
    calls.pfnInputFlags = &Input;
    calls.pfnLookRange = &LookRange;
    calls.pfnAttachmentPoint = &Point;
    calls.pfnLightOverride = &Light;
    calls.pfnPathMotion = &Path;
    calls.pfnCurveShape = &Shape;
    calls.pfnPoseSkeleton = &Pose;
    SetCinemaApplyCalls(&calls);
    player.m_model.m_pActor = &actor;
    second.m_model.m_pActor = &actor;
    objects.m_pPlayer = &player;
    objects.m_pSwitch = &second;
    ORV::SetCurrentObjManager(&objects);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static State state;
  static Names names;
  const auto items = fuzzinput::Split(pData, uSize, 5);
  COrv7CinemaManager& m = *state.manager;
  std::memset(g_afSlots, 0, sizeof g_afSlots);
  if (!items[1].empty())
    std::memcpy(g_afSlots, items[1].data(), items[1].size() < sizeof g_afSlots ? items[1].size() : sizeof g_afSlots);
  state.actor.m_uFlags = uSize & 0x40;
  m.SetKind(static_cast<int32_t>(uSize % 3));
  m.ReleasePlayback();
  m.ResetSegmentSlot(0, 0);
  m.ResetSegmentSlot(1, 0);
  m.ResetInstanceStates();
  m.m_nForcedJump = 0;
  if (!m.GetSceneInfo().RegisterScene(state.scene.data(), state.scene.size(), false)) __builtin_trap();
  m.ResetSegmentSlot(0, 1);
  for (uint32_t c = 1; c <= 3; ++c) {
    CCinemaQFICInfo::SCutEntry* e = m.GetSceneInfo().FindEntry(1, c);
    e->instanceNames = {"inst"};
    e->uVersionA = 2;
    e->uVersionB = static_cast<uint8_t>(uSize % 32);
  }
  // The row tables and two resource entries.
  m.SetSegmentItem(0, 3, items[1].data(), items[1].size());
  m.SetSegmentItem(0, 1, items[2].data(), items[2].size());
  const uint8_t abResource[4] = {1, 2, 3, 4};
  // The item in a block of its own size, as it stays while its entry lives.
  static std::vector<uint8_t> curves;
  curves = items[4];
  m.AddResourceEntry(1, nullptr, curves.empty() ? nullptr : curves.data(), curves.size());
  m.AddResourceEntry(1, nullptr, abResource, sizeof abResource);
  m.AddResourceEntry(1, nullptr, abResource, sizeof abResource);
  IOrv7CinemaObject& o = *m.GetObject();
  m.BeginPostScene();
  const std::vector<uint8_t>& block = items[0];
  uint16_t uInstance = 0;
  for (uint16_t k : kKinds) {
    o.BindInstance(&names, 1, 1 + uInstance % 3, uInstance, k, block.data(), static_cast<uint32_t>(block.size()));
    ++uInstance;
  }
  // A prepared curve set also drives instances 0 to 3 of every cut, the object bound to instance 1.
  if (const COrv7CinemaManager::SResourceEntry* e = m.GetResourceEntry(1, 0); e && e->pCurves) {
    for (uint32_t c = 1; c <= 3; ++c) {
      for (uint16_t i = 0; i < 4; ++i) m.AddInstanceEntry(1, c, i, e->pCurves, i == 3 ? 1 : 0);
      m.BindGameObject(1, c, 1, 1, &state.second);
    }
  }
  // Records: u16 code, u8 track, u8 length, then the payload (cut at the end of the input).
  const std::vector<uint8_t>& r = items[3];
  for (size_t at = 0; at + 4 <= r.size();) {
    const uint16_t uCode = static_cast<uint16_t>(r[at] | r[at + 1] << 8);
    const uint32_t uTrack = r[at + 2] % 5;
    size_t n = r[at + 3];
    at += 4;
    if (n > r.size() - at) n = r.size() - at;
    // The payload in a block of its own size, so a read past it is seen.
    std::vector<uint8_t> payload(r.begin() + static_cast<long>(at), r.begin() + static_cast<long>(at + n));
    m.m_fSpeed = (uCode & 1) ? -1.0f : 1.0f;
    o.OnRecord(nullptr, 1, uTrack, 1 + uCode % 3, 1.0f, uCode, payload.empty() ? nullptr : payload.data(),
               static_cast<uint32_t>(payload.size()));
    at += n;
  }
  // The cinema's scene holds whole curves: its own copy or a set of the remembered table.
  const uint8_t* pCurves = m.GetPostScene().GetColourCurves();
  const uint8_t* pTable = state.curveTable.data();
  if (pCurves && pCurves != pTable && pCurves != pTable + 768 && m.GetPostScene().m_uColourCurveSize != 768)
    __builtin_trap();
  m.EndPostScene();
  if (PostProcessSceneSlot::GetScene() != &state.post) __builtin_trap();
  // The shadow-map records leave the split distances positive, finite and at most 10000 (as
  // negative depths) and the biases finite.
  const ShadowSettings& shadows = COrv7ShadowMap::GetInstance()->m_settings;
  for (float f : shadows.aafRangeSet[0])
    if (!(f < 0.0f && f >= -10000.0f)) __builtin_trap();
  if (!std::isfinite(shadows.fDepthBias) || !std::isfinite(shadows.fSlopeBias)) __builtin_trap();
  for (uint32_t t = 0; t < 4; ++t)
    for (uint32_t i = 0; i < 256; ++i)
      if (const COrv7CinemaManager::SInstanceState* st = m.GetInstanceState(t, i); st->nLocalFrame < -1 && st->nKind == 0)
        __builtin_trap();
  return 0;
}
