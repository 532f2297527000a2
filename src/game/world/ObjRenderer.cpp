/*
 * Draws the game's objects for the scene and shadow passes through callbacks placed in slots of
 * the render pass. Prepare works out level of detail, culling and fading for each actor and fills
 * a shared draw list; the opaque and faded passes walk that list with different filters, while the
 * translucent and shadow passes iterate over the objects directly. In pilot missions, and under
 * object manager 1, Prepare also moves the actors into the view's space, and RestoreTranslation
 * moves them back, so the draws of a frame belong between the two. Shader constants, forced draw
 * flags and render modes are shared state, which is why most methods set them before drawing and
 * undo them afterwards.
 */
#include "game/world/ObjRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "core/math/Locator.h"
#include "d3d9/d3d9.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxDrawState.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/Actor.h"
#include "engine/model/ModelRenderMode.h"
#include "engine/model/TranslucentModelSet.h"
#include "game/arms/ArmsLightManager.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/camera/CameraManager.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionModelSet.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "render/CameraFrustums.h"
#include "render/Light.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "render/RenderingEvent.h"
#include "render/ShadowMap.h"
#include "save/Property.h"

namespace ORV {

namespace {

// Direct3D values the callbacks set.
constexpr DWORD kCmpGreater = 5;
constexpr DWORD kFilterLinear = 2;
constexpr DWORD kAddressClamp = 3;
// The view the scene light's lock region is given for.
constexpr int32_t kViewScene = 3;
constexpr DWORD kAddressBorder = 4;
constexpr uint32_t kProjectedTexture = 0x87000001u;
constexpr uint32_t kActorProjected = 0x20000;  // the actor receives the projected texture
constexpr uint32_t kMapTexture = 0x401011A;
constexpr uint32_t kObjectFlagActivated = 0x2;
// Prepare and SortDrawList skip actors without this bit, so such an actor is neither culled nor
// listed.
constexpr uint32_t kActorHasMeshSet = 0x400;
// Two bits in one mask: a non-zero test against it means the actor is hidden for either reason.
constexpr uint32_t kActorHidden = 0x200 | COrv7Actor::kCulled;
constexpr int32_t kMeshGroupSecondPass = 303;
constexpr uint32_t kRenderTextureA = 0x4010118;
// GetEntryFlags chooses between these two outline bits and DrawActor reads them. They are per-draw
// values, not flags stored on the actor.
constexpr uint32_t kEntryOutlineOwn = 0x10000;
constexpr uint32_t kEntryOutlineOther = 0x20000;
constexpr uint32_t kTranslucentFlags = 0x40008;

using Event = COrv7RenderingEvent<COrv7Obj_Renderer>;

// The null test matters: if neither the current manager nor manager 1 existed, a bare comparison
// of the two pointers would report a match.
bool IsManager1() {
  COrv7ObjManager* p = CurrentObjManager();
  return p != nullptr && p == GetObjManager(1);
}

// Runs f on each object in the current manager's list, stepping over empty entries. It does
// nothing without a manager, so the passes need no check of their own.
template <class F>
void ForEachObject(F&& f) {
  COrv7ObjManager* m = CurrentObjManager();
  if (!m) return;
  const COrv7ObjIterator& it = m->GetIterator();
  for (int32_t i = 0; i < it.GetCount(); ++i)
    if (COrv7ObjBase* p = it.m_apList[i]) f(*p);
}

bool IsActivated(const COrv7ObjBase& o) { return o.HasState(kObjectFlagActivated); }

// A mission key of 0 gives play type 0, which matches none of the play-type tests made here (3 to
// 5).
int32_t CurrentPlayType() {
  const int32_t nKey = GetCurrentMissionKey(COrv7Property::GetInstance());
  return nKey != 0 ? COrv7MissionInformation::GetInstance().GetPlayType(nKey) : 0;
}

// The current camera director's view mode (0 outside, 1 cockpit, 2 HUD); 0 without cameras.
int32_t DirectorMode() {
  COrv7CameraManager* c = COrv7CameraManager::GetInstance();
  const COrv7CameraDirector* d = c ? c->GetCurrentDirector() : nullptr;
  return d ? d->m_nEffectiveView : 0;
}

// The light's own material texture wins; the renderer's fixed one is used while the light reports
// 0.
uint32_t MaterialTexture() {
  const uint32_t u = COrv7Light::GetMaterialTexture();
  return u != 0 ? u : COrv7Obj_Renderer::kMaterialTexture;
}

// This and the two functions after it are free functions because the translucent model set stores
// plain function pointers. The two binding ones reach the renderer through its singleton.
void ApplyLight(int32_t nView) { COrv7Light::ApplyShaderParameters(nView, true); }
void BindDefaultHook() { COrv7Obj_Renderer::GetInstance().BindDefaultMaterial(); }
void BindTranslucentHook(COrv7Actor* pActor) {
  if (pActor) COrv7Obj_Renderer::GetInstance().BindTranslucentMaterial(*pActor);
}

float Distance(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

void SetConstant(const char* pszName, float a, float b, float c, float d) {
  const float v[4] = {a, b, c, d};
  QxShaderSetConstantByName(pszName, v, 0);
}

void SetGlobal(uint32_t uIndex, const float* v) { QxShaderSetGlobalConstantVector(uIndex, v); }

// Constructs the event in memory that the pass owns, so nothing here allocates or deletes it. The
// event keeps a pointer to the owner, which must outlive it; the renderer is a static singleton. A
// slot without memory is skipped.
void Build(COrv7RenderPass* pPass, uint32_t nSlot, COrv7Obj_Renderer* pOwner, void (COrv7Obj_Renderer::*pfn)(void*)) {
  if (void* p = pPass->GetEvent(nSlot)) new (p) Event(pOwner, pfn);
}

// The map's texture-present flags of package items 4, 8 and 10 are the renderer's switches: a
// further object texture (item 4's, the material texture), fog with the objects' use of
// texture 0x04010118 (item 8's), the map-object lighting constants (item 10's).
bool MapSwitch(int32_t nPackageItem) {
  // Package item 4 is index 0, item 8 is index 4 and item 10 is index 6. An item below 4 turns
  // negative and reads as off, as does a missing map.
  const int32_t n = nPackageItem - 4;
  return g_pMap && n >= 0 && n < COrv7Map::kTextureSlots && g_pMap->m_abTexturePresent[n] != 0;
}
bool MapHasFog() { return MapSwitch(8); }
bool MapHasParameters() { return MapSwitch(10); }

// Whether class flags match the shadow map's receiver mask (1: 0x10000, 4: 0xF00000,
// 2: 0xFF0E0000).
bool MatchesReceiverClass(uint32_t f, int32_t nMask) {
  // Each mask bit is paired with its own group of flags and one matching pair is enough: mask 5
  // with flags 0x100000 matches through bit 0x4.
  const uint32_t m = static_cast<uint32_t>(nMask);
  return ((m & 0x1) && (f & 0x10000)) || ((m & 0x4) && (f & 0xF00000)) || ((m & 0x2) && (f & 0xFF0E0000u));
}

}  // namespace

// Fixed storage for the draw order. Just the first m_nDrawListCount entries are valid, and they
// hold raw object pointers, so the list is good only while the objects of the last Prepare still
// exist.
COrv7Obj_Renderer::SEntry COrv7Obj_Renderer::s_aDrawList[kDrawListSize];

COrv7Obj_Renderer& COrv7Obj_Renderer::GetInstance() {
  static COrv7Obj_Renderer s_renderer;
  return s_renderer;
}

// Besides the six pass callbacks this fills the hooks of the translucent model set, which lets
// that set apply light and material the same way the renderer does.
void COrv7Obj_Renderer::Install(COrv7RenderPass* pPass) {
  if (!pPass) return;
  Build(pPass, kSlotShadowDepth, this, &COrv7Obj_Renderer::DrawShadowDepth);
  Build(pPass, kSlotPrepare, this, &COrv7Obj_Renderer::Prepare);
  Build(pPass, kSlotOpaque, this, &COrv7Obj_Renderer::DrawOpaqueScene);
  Build(pPass, kSlotTranslucent, this, &COrv7Obj_Renderer::DrawTranslucentScene);
  Build(pPass, kSlotRestore, this, &COrv7Obj_Renderer::RestoreTranslation);
  Build(pPass, kSlotFaded, this, &COrv7Obj_Renderer::DrawFadedScene);
  STranslucentModelHooks& h = COrv7TranslucentModelSet::Hooks();
  h.pfnApplyLight = ApplyLight;
  h.pfnLightSetup = BindDefaultHook;
  h.pfnSelectLight = BindTranslucentHook;
}

namespace {

// Cockpit (1) and HUD (2) pass through; any other view mode is reported as 0.
int32_t ShadowViewClass(void*) {
  const int32_t n = DirectorMode();
  return n == 1 || n == 2 ? n : 0;
}

int32_t ShadowCameraKind(void*) {
  COrv7CameraManager* c = COrv7CameraManager::GetInstance();
  const COrv7CameraDirector* d = c ? c->GetCurrentDirector() : nullptr;
  return d ? d->GetCameraNumber() : -1;
}

int32_t ShadowControlKind(void*) {
  const COrv7MissionControl* c = g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl() : nullptr;
  return c ? c->GetKind() : COrv7MissionControl::kKindNone;
}

bool ShadowHasCameraManager(void*) { return COrv7CameraManager::GetInstance() != nullptr; }

COrv7ObjBase* CurrentPlayer() {
  COrv7ObjManager* m = CurrentObjManager();
  return m ? m->GetPlayerObj() : nullptr;
}

// The plane's altitude and its state bits 9 to 12.
bool ShadowPlayerPlane(void*, float* pDistance, bool* pSpecial) {
  const COrv7ObjPlayerPlane* p = COrv7ObjPlayerPlane::From(CurrentPlayer());
  if (!p) return false;
  *pDistance = p->m_fAltitude;
  *pSpecial = (p->m_uState & 0x1E00u) != 0;
  return true;
}

bool ShadowPlayerPosition(void*, zylib::Vector4* pPosition) {
  const COrv7ObjBase* p = CurrentPlayer();
  if (!p) return false;
  *pPosition = p->GetPosition();
  return true;
}

// The offset runs from the anchor to the camera: a camera at (10, 5, 0) with an anchor at (10, 0,
// 0) gives (0, 5, 0). Its w is 0 because it is a difference, while the anchor is a point with w 1.
// Neither output is written without a camera manager.
bool ShadowCameraAnchor(void*, zylib::Vector4* pOffset, zylib::Vector4* pAnchor) {
  COrv7CameraManager* c = COrv7CameraManager::GetInstance();
  if (!c) return false;
  zylib::Vector4 anchor = c->GetView().GetAnchorPosition();
  anchor.w = 1.0f;
  const zylib::Vector4& p = COrv7CameraSet::GetInstance().m_aCameras[0].vPosition;
  *pOffset = {p.x - anchor.x, p.y - anchor.y, p.z - anchor.z, 0.0f};
  *pAnchor = anchor;
  return true;
}

// The split's casters around the camera (the camera offset from the anchor is the split
// centre), drawn with camera 2.
int32_t ShadowSubmitCasters(void* pUser, int32_t nVariant, int32_t nSplit, float fNear, float fFar,
                            const zylib::Vector4& offset, const zylib::Vector4&, const zylib::Matrix44* pSplit,
                            int32_t nMask, int32_t nKind) {
  auto* r = static_cast<COrv7Obj_Renderer*>(pUser);
  // The offset arrives as a difference with w 0 and becomes a point here, since the caster tests
  // measure distances from it.
  const zylib::Vector4 centre = {offset.x, offset.y, offset.z, 1.0f};
  // Keeps the three class bits that MatchesShadowClass tests.
  const uint32_t uAccepted = static_cast<uint32_t>(nMask) & 0x7u;
  // Variant 2 needs a matrix. Without one it fails the variant 1 test as well and falls through to
  // the plain casters.
  if (nVariant == 2 && pSplit)
    return r->DrawShadowCastersMatrix(nSplit, fNear, fFar, centre, 0.0f, *pSplit, 2, uAccepted, nKind);
  if (nVariant == 1) return r->DrawShadowCastersPlayer(nSplit, fNear, fFar, centre, 0.0f, 2, uAccepted, nKind);
  return r->DrawShadowCasters(nSplit, fNear, fFar, centre, 0.0f, 2, uAccepted, nKind);
}

// Stores the value that Prepare uses as the level-of-detail scale while manager 1 runs a cinema
// scene.
void ShadowMirroredFloat(void* pUser, float f) { static_cast<COrv7Obj_Renderer*>(pUser)->m_fLodScale = f; }

}  // namespace

void COrv7Obj_Renderer::InstallShadowFocus(COrv7RenderPass* pPass) {
  if (!pPass) return;
  Build(pPass, kSlotShadowFocus, this, &COrv7Obj_Renderer::SetupShadowFocus);
  // The hooks are filled in before the shadow map installs its own events at the end, so they are
  // in place by the time those events can run. pUser carries this renderer, and two of the hooks
  // cast it back.
  COrv7ShadowMap* pShadow = COrv7ShadowMap::GetInstance();
  SShadowMapHooks& h = pShadow->m_hooks;
  h.pUser = this;
  h.pfnViewClass = ShadowViewClass;
  h.pfnCameraKind = ShadowCameraKind;
  h.pfnControlKind = ShadowControlKind;
  h.pfnHasCameraManager = ShadowHasCameraManager;
  h.pfnPlayerPlane = ShadowPlayerPlane;
  h.pfnPlayerPosition = ShadowPlayerPosition;
  // No source gives the aircraft's shadow ranges, the default fields of view or the zoom.
  h.pfnAircraftRanges = nullptr;
  h.pfnDefaultFov = nullptr;
  h.pfnActiveZoom = nullptr;
  h.pfnCameraAnchor = ShadowCameraAnchor;
  h.pfnSubmitCasters = ShadowSubmitCasters;
  h.pfnMirroredFloat = ShadowMirroredFloat;
  pShadow->Install(pPass);
}

// Resets the same six slots that Install builds; a slot added to Install has to be added to this
// list as well.
void COrv7Obj_Renderer::Uninstall(COrv7RenderPass* pPass) {
  if (!pPass) return;
  for (uint32_t n : {kSlotShadowDepth, kSlotPrepare, kSlotOpaque, kSlotTranslucent, kSlotRestore, kSlotFaded})
    pPass->ResetEvent(n);
}

// The player wins whenever there is one. The hangar director's object is a fallback for the hangar
// scene, and a negative slot there means nothing is shown.
COrv7ObjBase* COrv7Obj_Renderer::GetFollowedObject() const {
  COrv7ObjManager* m = CurrentObjManager();
  if (!m) return nullptr;
  if (COrv7ObjBase* p = m->GetPlayerObj()) return p;
  if (!m_bHangarScene) return nullptr;
  COrv7CameraManager* c = COrv7CameraManager::GetInstance();
  return c && c->m_hangarDirector.m_nObjectSlot >= 0 ? m->GetObj(c->m_hangarDirector.m_nObjectSlot) : nullptr;
}

// Draws the activated actors under the given view without using the draw list: no material is
// bound, no filter runs and the hidden bits are not tested here. Returns the number of actors
// drawn.
int32_t COrv7Obj_Renderer::DrawAllActors(const zylib::Matrix44& view) {
  QX::Model::QueueModelRenderMode(1);
  QxMatrixPush();
  // Reads the matrix in place as a D3DXMATRIX, so both types must keep the same layout of 16
  // floats.
  QxMatrixSet(reinterpret_cast<const D3DXMATRIX*>(&view));
  const int32_t nMode = DirectorMode();
  int32_t nDrawn = 0;
  ForEachObject([&](COrv7ObjBase& o) {
    COrv7Actor* a = o.GetActor();
    if (!IsActivated(o) || !a) return;
    // In cockpit and HUD view the camera sits in the player's own aircraft, so its outside model
    // is left out.
    if (o.IsPlayer() && (nMode == 1 || nMode == 2)) return;
    if (m_pObserver) m_pObserver->OnDrawActor(a, 0);
    a->Draw(-1);
    ++nDrawn;
  });
  QxMatrixPop();
  QX::Model::QueueModelRenderModeReset();
  return nDrawn;
}

int32_t COrv7Obj_Renderer::DrawAllActorsForCamera() {
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  // A view index outside the camera array falls back to camera 0 rather than reading past the
  // array.
  const int32_t n = cams.m_nViewIndex >= 0 && cams.m_nViewIndex < COrv7CameraSet::kCameraCount ? cams.m_nViewIndex : 0;
  return DrawAllActors(cams.m_aCameras[n].mtxView);
}

// Receives the draw requests while DrawTranslucentScene has it set as the order callback and hands
// them to the translucent set with their depth. Without a set the requests are dropped.
void COrv7Obj_Renderer::ForwardTranslucentRequests(QX::Draw::IRequestBase* pFirst, QX::Draw::IRequestBase* pSecond,
                                                   float fDepth) {
  if (COrv7TranslucentModelSet* s = COrv7TranslucentModelSet::GetInstance()) s->AddRequests(pFirst, pSecond, fDepth);
}

// ---- prepare and sort ----

bool COrv7Obj_Renderer::ComputeFade(float d, float fFar, float fMargin, float* pAlpha, uint8_t* pFading) {
  // True tells the caller to cull; alpha and the fading mark then keep their old values.
  if (d > fFar) return true;
  // Fading happens in the last fMargin before the far distance. With far 1000 and margin 200, a
  // distance of 700 gives alpha 1 and no fading, 900 gives (1000 - 900) / 200 = 0.5, and 1000
  // gives 0. With margin 0 a distance exactly at the far limit would divide 0 by 0, so the guard
  // below returns alpha 0.
  const float fNear = fFar - fMargin;
  if (d < fNear) {
    *pAlpha = 1.0f;
    *pFading = 0;
    return false;
  }
  *pAlpha = fFar - fNear > 0.0f ? (fFar - d) / (fFar - fNear) : 0.0f;
  *pFading = 1;
  return false;
}

// The order matters: the frustums are needed by the visibility test, the fade is computed only for
// actors that passed it, and the actors are moved only after the fade distances were measured from
// their untranslated positions. The draw list is built last.
void COrv7Obj_Renderer::Prepare(void*) {
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const zylib::Vector4& o = cams.m_vOrigin;
  const zylib::Vector4& c = cams.m_vCameraPosition;
  // Adds the camera set's origin to its camera position, giving the viewpoint from which the fade
  // distances are measured.
  m_vCameraOrigin = {c.x + o.x, c.y + o.y, c.z + o.z, 1.0f};
  ComputeCameraFrustums(cams);
  const bool bManager1 = IsManager1();
  // Each actor uses its own scale, except in a cinema scene of manager 1, where the one scale
  // mirrored from the shadow map applies to all of them.
  const bool bOwnScale = !(bManager1 && m_bCinema);
  COrv7ObjManager* m = CurrentObjManager();
  COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
  COrv7MapSet* pMapSet = COrv7MapSet::GetInstance();
  const int32_t nPlayType = CurrentPlayType();
  ForEachObject([&](COrv7ObjBase& obj) {
    COrv7Actor* a = obj.GetActor();
    if (!IsActivated(obj) || !a || (a->m_uFlags & kActorHasMeshSet) == 0) return;
    // A player in draw mode 2 is left out here, so its culling and fade state stay as they were.
    if (&obj == pPlayer && a->m_nDrawMode == 2) return;
    // Set before the visibility call, which works with this scale; RetestCastAnyway swaps the same
    // field for its second test and puts it back.
    a->m_fDistanceScale = (bOwnScale ? a->m_fScale : m_fLodScale) * a->m_fBaseDistance;
    if (nPlayType == 5)
      for (uint8_t& b : a->m_abPlayType5Switch) b = 1;
    // Under manager 1, objects with this attribute bit are tested without the origin offset.
    const bool bNoOffset = bManager1 && (obj.m_attribute.m_uFlags & 0x200) != 0;
    const zylib::Vector4* pOffset = bNoOffset ? nullptr : &cams.m_vOrigin;
    const int32_t nFrustum = obj.GetKind() == 9 ? 1 : 0;
    const int32_t bVisible = a->UpdateLodAndVisibility(pOffset, nullptr, nFrustum);
    // An actor outside the view can still throw a shadow into it. In play types 3 to 5 a culled
    // actor with bit 0x8 is therefore tested again, for its shadow alone.
    if (nPlayType >= 3 && nPlayType <= 5 && (a->m_uFlags & COrv7Actor::kCulled) && (a->m_uFlags2 & 0x8))
      RetestCastAnyway(*a, pOffset, nFrustum, bOwnScale ? a->m_fScale : m_fLodScale);
    // Fading is for actors that survived culling. A negative fade class means the actor has no
    // fade distance.
    if (!bVisible || (a->m_uFlags & COrv7Actor::kCulled) || a->m_nFadeClass < 0 || !pMapSet) return;
    if (a->m_nFadeClass >= COrv7MapSet::kFadeClasses) return;
    // The map environment's distance classes and fade width (committed ocean entries 0..7, 9).
    const float* pBands = pMapSet->GetOceanBlock(1);
    // Beyond the far distance of its class the actor gets the culled bit, the same bit the frustum
    // test uses, so the draw passes need no separate distance check.
    if (ComputeFade(Distance(a->m_vPosition, m_vCameraOrigin), pBands[a->m_nFadeClass],
                    pBands[COrv7MapSet::kFadeWidthEntry], &a->m_fFadeAlpha, &a->m_bFading))
      a->m_uFlags |= COrv7Actor::kCulled;
  });
  // RestoreTranslation repeats these mission and manager conditions to move everything back.
  // Change both together, or the actors are moved without being returned.
  if (g_pMissionManager && (COrv7PlayMode::IsPilotMission() || bManager1) && m) {
    m_nViewIndex = 3;
    m->TranslateActorsToView(bManager1);
    // Read after the actors were moved. The mission models are shifted by the negated vector, and
    // cinema scenes leave them alone in both directions.
    const zylib::Vector4& t = m->m_vViewTranslation;
    if (!m_bCinema) COrv7MissionModelSet::GetInstance()->Translate({-t.x, -t.y, -t.z, 1.0f});
  }
  SortDrawList(bManager1);
}

// Repeats the visibility test with a different distance scale and keeps the answer in the
// kCastAnyway bit, which DrawCasters lets override culling. In a cinema scene the bit is cleared
// and no test is made.
void COrv7Obj_Renderer::RetestCastAnyway(COrv7Actor& a, const zylib::Vector4* pOffset, int32_t nFrustum,
                                         float fScale) {
  if (m_bCinema) {
    a.m_uFlags &= ~COrv7Actor::kCastAnyway;
    return;
  }
  a.m_fDistanceScale = kCastRetestScale * a.m_fBaseDistance;
  const bool bVisible = a.UpdateLodAndVisibility(pOffset, nullptr, nFrustum) && !(a.m_uFlags & COrv7Actor::kCulled);
  if (bVisible) a.m_uFlags |= COrv7Actor::kCastAnyway;
  else a.m_uFlags &= ~COrv7Actor::kCastAnyway;
  // Puts the normal scale back and sets the culled bit again, because the second test may have
  // changed it and the actor must still stay out of the scene passes.
  a.m_fDistanceScale = fScale * a.m_fBaseDistance;
  a.m_uFlags |= COrv7Actor::kCulled;
}

// A full list drops further objects without a message, so they are not drawn by the list passes in
// that frame.
void COrv7Obj_Renderer::AddEntry(COrv7ObjBase* pObj, int32_t nKey, int32_t nKind) {
  if (m_nDrawListCount >= kDrawListSize) return;
  s_aDrawList[m_nDrawListCount++] = SEntry{pObj, nKey, nKind};
}

// Rebuilds the list from empty with one of four orderings: cinema, pilot mission, other missions,
// or manager 1. Smaller keys are drawn first. The third field of an entry tells DrawActor which
// half of a two-part actor to draw, with 0 meaning the whole.
void COrv7Obj_Renderer::SortDrawList(bool bManager1) {
  m_nDrawListCount = 0;
  COrv7ObjManager* m = CurrentObjManager();
  COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
  auto qualifies = [](const COrv7ObjBase& o) {
    const COrv7Actor* a = o.GetActor();
    return IsActivated(o) && a && (a->m_uFlags & kActorHasMeshSet) != 0;
  };
  // std::sort does not keep the order of equal keys, so objects that share a key may be drawn in
  // any order among themselves.
  auto sort = [&] {
    std::sort(s_aDrawList, s_aDrawList + m_nDrawListCount,
              [](const SEntry& x, const SEntry& y) { return x.nKey < y.nKey; });
  };
  if (m_bCinema) {
    const zylib::Vector4& eye = COrv7CameraSet::GetInstance().m_aCameras[3].vPosition;
    ForEachObject([&](COrv7ObjBase& o) {
      if (!qualifies(o)) return;
      const COrv7Actor* a = o.GetActor();
      // An actor of draw type 5 is listed twice. 0x80000001 is a very large negative number as a
      // signed key, so the kind 2 half comes first, and 0x7FFFFFFF puts the kind 1 half behind
      // everything else.
      if (a->m_nDrawType == 5) {
        AddEntry(&o, static_cast<int32_t>(0x80000001u), 2);
        AddEntry(&o, 0x7FFFFFFF, 1);
        return;
      }
      const zylib::Vector4& s = a->m_vWorldSphere;
      const float x = s.x - eye.x, y = s.y - eye.y, z = s.z - eye.z;
      // Ten times the squared distance, so nearer objects come first and no square root is needed.
      // A sphere centre 10 units from the eye gets 10 * 100 = 1000.
      AddEntry(&o, static_cast<int32_t>(10.0f * (x * x + y * y + z * z)), 0);
    });
    sort();
    return;
  }
  if (!bManager1) {
    // No sort is needed here: the player is added first and the rest follow in the manager's
    // order, all with key 0.
    if (!g_pMissionManager || COrv7PlayMode::IsPilotMission()) {
      if (pPlayer && qualifies(*pPlayer)) AddEntry(pPlayer, 0, 0);
      ForEachObject([&](COrv7ObjBase& o) {
        if (&o != pPlayer && qualifies(o)) AddEntry(&o, 0, 0);
      });
      m_nListValid = 1;
      return;
    }
    ForEachObject([&](COrv7ObjBase& o) {
      if (!qualifies(o)) return;
      if (&o == pPlayer) {
        AddEntry(&o, 2, 0);
        return;
      }
      const COrv7ActorModelData* d = o.GetActor()->m_pModelData;
      int32_t nKey = 3;
      // The bits are tested in order, so model flags 0x60 give key 0 and not 1. With the player at
      // 2, bits 0x20 and 0x40 place an object before the player; objects with bit 0x10 go last.
      if (d) nKey = (d->m_uFlags & 0x20) ? 0 : (d->m_uFlags & 0x40) ? 1 : (d->m_uFlags & 0x10) ? 4 : 3;
      AddEntry(&o, nKey, 0);
    });
    sort();
    m_nListValid = 1;
    return;
  }
  // Key for draw type 6 actors with tone 1. At 1 they precede the player's key 2; a player in draw
  // mode 4 raises it to 3 for the objects visited after it.
  int32_t nDefault = 1;
  ForEachObject([&](COrv7ObjBase& o) {
    if (!qualifies(o)) return;
    const COrv7Actor* a = o.GetActor();
    // An actor's own non-zero sort key goes before the other rules, even for the player.
    if (a->m_nSortKey != 0) {
      AddEntry(&o, a->m_nSortKey, 0);
    } else if (&o == pPlayer) {
      AddEntry(&o, 2, 0);
      if (a->m_nDrawMode == 4) nDefault = 3;
    } else {
      AddEntry(&o, a->m_nDrawType == 6 && a->m_bTone == 1 ? nDefault : 4, 0);
    }
  });
  sort();
}

// ---- list passes ----

bool COrv7Obj_Renderer::FilterNotType4(const COrv7Obj_Renderer&, const COrv7Actor& a) { return a.m_nDrawType != 4; }
bool COrv7Obj_Renderer::FilterType4NotFading(const COrv7Obj_Renderer&, const COrv7Actor& a) {
  return a.m_nDrawType == 4 && !a.m_bFading;
}
// More than a test: an accepted actor's fade alpha is written to shader global 35. The filter
// therefore has to run right before that actor is drawn, which is how DrawList calls it.
bool COrv7Obj_Renderer::FilterType4Fading(const COrv7Obj_Renderer&, const COrv7Actor& a) {
  if (a.m_nDrawType != 4 || !a.m_bFading) return false;
  const float v[4] = {a.m_fFadeAlpha, a.m_fFadeAlpha, a.m_fFadeAlpha, a.m_fFadeAlpha};
  if (COrv7Map::Exists()) SetGlobal(35, v);
  return true;
}
bool COrv7Obj_Renderer::FilterType6(const COrv7Obj_Renderer&, const COrv7Actor& a) { return a.m_nDrawType == 6; }

// Receiving is forced for an actor that cannot cast, or whose class matches the shadow map's mask.
// The counter that DrawCasters raises starts again at 0 here.
void COrv7Obj_Renderer::ApplyShadowReceive(COrv7Actor& actor) {
  COrv7ShadowMap* pShadows = COrv7ShadowMap::GetInstance();
  const bool bCasts = actor.CanCastShadow();
  if (pShadows && (!bCasts || MatchesReceiverClass(actor.m_uModelListFlags, pShadows->m_nReceiverMask)))
    pShadows->SetForcedReceiverFlags();
  actor.m_nShadowCounter = 0;
}

// Draw type 1 is decided before the model flag, so in the hangar such an actor gets mode 2 even
// when its model has bit 0x4000.
int32_t COrv7Obj_Renderer::GetBlendMode(const COrv7Actor& actor) const {
  if (actor.m_nDrawType == 1) return m_bHangarScene ? 2 : 0;
  if (actor.m_pModelData && (actor.m_pModelData->m_uFlags & 0x4000)) return 0;
  return m_bHangarScene ? 4 : 6;
}

// The forced flag is set or cleared on each call, so one actor's choice does not carry over to the
// next. The texture argument is ignored; the material comes from MaterialTexture.
void COrv7Obj_Renderer::BindMaterial(COrv7Actor& actor, uint32_t) {
  if (actor.m_uFlags2 & 0x100) QxDrawSetForcedFlags(0x10000);
  else QxDrawClearForcedFlags(0x10000);
  COrv7Light::SelectMaterial(GetBlendMode(actor), actor.m_nDrawType == 5, MaterialTexture());
}

void COrv7Obj_Renderer::BindTranslucentMaterial(COrv7Actor& actor) {
  COrv7Light::SelectMaterial(GetBlendMode(actor), actor.m_nDrawType == 5, 0);
}

void COrv7Obj_Renderer::BindDefaultMaterial() {
  QxDrawClearForcedFlags(0x10000);
  COrv7Light::SelectMaterial(6, false, MaterialTexture());
}

// The arms light is ended only if it was begun, which keeps the two calls paired when no light
// applies.
void COrv7Obj_Renderer::DrawOne(COrv7Actor& actor, int32_t nKind) {
  const bool bLight = BeginArmsObjectLight();
  if (m_pObserver) m_pObserver->OnDrawActor(&actor, nKind);
  actor.Draw(-1);
  if (bLight) EndArmsObjectLight();
}

void COrv7Obj_Renderer::SetReflections(COrv7Actor& actor) {
  if (!actor.m_pReflectionItem) return;
  // Reflection needs both textures. If either key is 0, the flag mask 0x2000 is set and no texture
  // is bound.
  if (actor.m_auTextureKeys[1] == 0 || actor.m_auTextureKeys[2] == 0) {
    QxDrawSetFlagMask(0x2000);
    return;
  }
  QxDrawPushStateRecord(6, actor.m_auTextureKeys[1], kQxOrderOpaque);
  QxDrawPushStateRecord(7, actor.m_auTextureKeys[2], kQxOrderOpaque);
  float m[2][16];
  // Stops the build if the actor's array changes size, because the copy below would then read or
  // write the wrong number of bytes.
  static_assert(sizeof(m) == sizeof(actor.m_afReflection));
  std::memcpy(m, actor.m_afReflection, sizeof(m));
  QxShaderSetGlobalConstantVector(4, m[0]);
  QxShaderSetGlobalConstantVector(5, m[1]);
}

float COrv7Obj_Renderer::OutlinePulse(uint32_t uMilliseconds) {
  // Half the milliseconds taken as degrees gives a period of 720 ms. Time 0 gives 1, 180 ms is 90
  // degrees and gives 0.5, and 360 ms is 180 degrees and gives 0.
  const float t = static_cast<float>((uMilliseconds / 2) % 360) * 0.017453292f;
  return (std::cos(t) + 1.0f) * 0.5f;
}

// Draws one actor that is not the player, with its projected texture, outline, reflections and,
// for draw type 5, both halves. Forced flags set for this actor are cleared before returning so
// that the next one starts without them.
void COrv7Obj_Renderer::DrawActor(COrv7Actor& actor, uint32_t, uint32_t uFlags, int32_t nKind) {
  if (actor.m_uFlags & kActorProjected) {
    QxDrawSetForcedFlags(0x1000);
    QxDrawPushStateRecord(11, kProjectedTexture, kQxOrderAll);
    QxDrawPushCallbackOpaque(BindProjectedTexture, nullptr);
    SetGlobal(38, COrv7Light::GetProjectorValues());
  }
  // Outlines appear in the HUD view alone, even if the entry carries an outline bit.
  const bool bOutline = (uFlags & (kEntryOutlineOwn | kEntryOutlineOther)) != 0 && DirectorMode() == 2;
  if (bOutline) {
    // The override is reset before and after the outlined draw, so its forced flags and full mask
    // apply to this actor only.
    QxDrawResetFlagOverride();
    QxDrawSetForcedFlags(0x100001);
    QxDrawSetFlagMask(0xFFFFFFFFu);
    // Own side and other side differ in colour, and the fourth value pulses for the own side while
    // it stays at 1 for the other.
    const float own[4] = {0.685f, 0.92f, 2.0f, OutlinePulse(static_cast<uint32_t>(CGlobalTimer::GetInstance().GetTimeMs()))};
    const float other[4] = {1.025f, 0.975f, 0.885f, 1.0f};
    SetGlobal(28, (uFlags & kEntryOutlineOwn) ? own : other);
  }
  SetReflections(actor);
  if (actor.m_nDrawType != 5) {
    DrawOne(actor, 0);
  } else {
    // The kind 2 half switches mesh group 303 on and zeroes global 20, the kind 1 half switches
    // the group off and puts the fog colour there. Both set their state in full, so either can be
    // drawn alone, as the two cinema entries need.
    auto second = [&] {
      const float z[4] = {};
      SetGlobal(20, z);
      actor.SetMeshGroupState(kMeshGroupSecondPass, 1, -1);
      DrawOne(actor, 2);
    };
    auto first = [&] {
      float fog[4] = {};
      if (COrv7MapSet* p = COrv7MapSet::GetInstance()) p->GetFogColor(fog);
      SetGlobal(20, fog);
      actor.SetMeshGroupState(kMeshGroupSecondPass, 0, -1);
      DrawOne(actor, 1);
    };
    // Kind 0 draws both halves in one go, in the same order that the cinema keys give them.
    if (nKind == 2) second();
    else if (nKind == 1) first();
    else {
      second();
      first();
    }
  }
  QxDrawClearForcedFlags(0x1000);
  if (bOutline) QxDrawResetFlagOverride();
}

void COrv7Obj_Renderer::DrawPlayerScene(COrv7ObjBase& player, uint32_t uTexture) {
  COrv7Actor* a = player.GetActor();
  // The lock display's region goes to the light for view 3 while the player draws.
  bool bRegion = false;
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  // The lock region is looked up only when the map has fog and the weapons manager exists, and it
  // is left out for a player in draw mode 1.
  if (MapHasFog() && pArms && !(a && a->m_nDrawMode == 1)) {
    zylib::Vector4 point, vector;
    if (pArms->GetLockDisplayRegion(&point, &vector)) {
      COrv7Light::SetLockRegion(kViewScene, &point.x, &vector.x, 1.0f);
      bRegion = true;
    }
  }
  // Runs even if the player's actor is missing or hidden, because the objects drawn after it use
  // the same constants.
  SetSceneConstants(uTexture);
  if (a && !(a->m_uFlags & kActorHidden)) {
    BindMaterial(*a, uTexture);
    ApplyShadowReceive(*a);
    SetReflections(*a);
    a->m_nRenderPassKind = 0;
    DrawOne(*a, 0);
    // In draw mode 2 the carried weapons are left out along with their launchers.
    if (a->m_nDrawMode != 2) DrawEquipment(player, 0);
  }
  // Null pointers take the region away again before the light is reapplied, so the objects drawn
  // next are not lit with it.
  if (bRegion) COrv7Light::SetLockRegion(kViewScene, nullptr, nullptr, 1.0f);
  COrv7Light::ApplyShaderParameters(m_nViewIndex, true);
}

// A weapon has one shared actor, which is moved to each ready launcher in turn and drawn there.
// The result counts drawn launchers, not slots, and is 0 for an object that is not a player.
int32_t COrv7Obj_Renderer::DrawEquipment(COrv7ObjBase& obj, int32_t nKind) {
  COrv7ObjPlayer* pPlayer = COrv7ObjPlayer::From(&obj);
  if (!pPlayer) return 0;
  constexpr int32_t kPodType = 25;
  const COrv7ObjEquipmentPlayerUnit& set = pPlayer->m_weapons;
  int32_t nDrawn = 0;
  for (const ::COrv7ObjEquipment* pSlot : {set.m_pMissile, set.m_pSpecial}) {
    COrv7Actor* a = set.GetWeaponModel(pSlot);
    if (!a) continue;
    a->m_nRenderPassKind = nKind;
    if (nKind != 1) BindMaterial(*a, MaterialTexture());
    const int32_t nLaunchers = pSlot->GetLauncherCount();
    for (int32_t i = 0; i < nLaunchers; ++i) {
      // A launcher that is not ready shows no weapon, so the carried load visibly shrinks as it is
      // fired.
      if (!pSlot->IsLauncherReady(i)) continue;
      // For this weapon type the launcher index selects one of three mesh groups: 0 shows 170, 1
      // shows 171, and 2 or more shows 172. The other two are switched off because the actor is
      // reused between launchers.
      if (pSlot->m_nWeaponType == kPodType) {
        a->SetMeshGroupState(170, i == 0 ? 1 : 0, -1);
        a->SetMeshGroupState(171, i == 1 ? 1 : 0, -1);
        a->SetMeshGroupState(172, i >= 2 ? 1 : 0, -1);
      }
      zylib::Matrix44 m;
      m.SetIdentity();
      pSlot->GetLauncherMatrix(&m, i, -1);
      zylib::Matrix34 rotation;
      zylib::Vector4 position;
      zylib::MatrixDecompose(m, &rotation, &position);
      for (int k = 0; k < 3; ++k) a->m_mtxRotation.row[k] = {rotation.row[k].x, rotation.row[k].y, rotation.row[k].z, 0.0f};
      a->m_mtxRotation.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
      a->m_vPosition = {position.x, position.y, position.z, 1.0f};
      // The matrices are updated at once since the next turn of the loop overwrites the position
      // of the same actor.
      a->UpdateMatricesNow(-1);
      if (m_pObserver) m_pObserver->OnDrawActor(a, nKind);
      if (nKind == 1) a->DrawWithCompanions();
      else if (nKind == 2) a->DrawTranslucent(-1);
      else a->Draw(-1);
      ++nDrawn;
    }
  }
  return nDrawn;
}

// An object gets an outline while it can be locked on or for a short time after its death timer
// starts. With start time 5, current time 4.2 and threshold 1, the difference 0.8 still counts.
// Without a player to compare sides with, the other-side outline is used.
uint32_t COrv7Obj_Renderer::GetEntryFlags(COrv7ObjBase& obj, const COrv7ObjBase* pPlayer, float fThreshold) {
  const Util::CTimer& t = obj.m_deathTimer;
  const bool bDying = t.IsRunning() && t.GetStartTime() - t.GetTime() < fThreshold;
  if (!obj.CanLockOn(nullptr) && !bDying) return 0;
  return pPlayer && obj.m_nSide == pPlayer->m_nSide ? kEntryOutlineOwn : kEntryOutlineOther;
}

void COrv7Obj_Renderer::DrawList(bool bPlayer, bool bOthers, uint32_t uTexture, Filter pfnFilter) {
  COrv7ObjManager* m = CurrentObjManager();
  COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
  const bool bOutlines = CurrentPlayType() == 5;
  for (int32_t i = 0; i < m_nDrawListCount; ++i) {
    const SEntry& e = s_aDrawList[i];
    if (!e.pObj) continue;
    // The player has its own drawing path and skips the filter, so bPlayer alone decides whether
    // it appears in a pass.
    if (e.pObj == pPlayer) {
      if (bPlayer) DrawPlayerScene(*pPlayer, uTexture);
      continue;
    }
    if (!bOthers) continue;
    COrv7Actor* a = e.pObj->GetActor();
    // The filter comes last in the test because it may write a shader constant, which should
    // happen only for an actor that is about to be drawn.
    if (!a || (a->m_uFlags & kActorHidden) || (pfnFilter && !pfnFilter(*this, *a))) continue;
    ApplyShadowReceive(*a);
    const uint32_t uFlags = bOutlines ? GetEntryFlags(*e.pObj, pPlayer, m_fOutlineDeathTime) : 0;
    a->m_nRenderPassKind = 0;
    // Consecutive actors with the same model data keep the bound material while the list is marked
    // valid. Draw type 4 binds none here, as its passes work with the map constants.
    if (a->m_nDrawType != 4 && !(m_nListValid && a->m_pModelData == m_pLastMaterialKey)) BindMaterial(*a, uTexture);
    m_pLastMaterialKey = a->m_pModelData;
    DrawActor(*a, uTexture, uFlags, e.nKind);
  }
}

// Draws the player and everything but draw type 4 first, then the type 4 actors that are not
// fading, under the map's lighting constants. Fading ones are left to DrawFadedScene, so no type 4
// actor is drawn twice.
void COrv7Obj_Renderer::DrawOpaqueScene(void*) {
  QX::Model::QueueModelRenderMode(4);
  QX::Model::SetRenderTextures(kRenderTextureA, 0x4010119);
  SetSceneConstants(MaterialTexture());
  COrv7Light::ApplyShaderParameters(m_nViewIndex, true);
  DrawList(true, true, MaterialTexture(), FilterNotType4);
  QX::Model::QueueModelRenderMode(5);
  SetMapConstants();
  DrawList(false, true, MaterialTexture(), FilterType4NotFading);
  QX::Model::QueueModelRenderMode(4);
  // SetMapConstants forces draw flags for the map objects; they are dropped here so the mission
  // models do not inherit them.
  QxDrawResetFlagOverride();
  if (g_pMissionManager && !m_bCinema) COrv7MissionModelSet::GetInstance()->Draw();
  QxModelSetDrawFlags(0);
  QX::Model::QueueModelRenderModeReset();
}

void COrv7Obj_Renderer::DrawFadedScene(void*) {
  QX::Model::QueueModelRenderMode(6);
  QxDrawResetFlagOverride();
  COrv7Light::ApplyShaderParameters(m_nViewIndex, true);
  SetMapConstants();
  DrawList(false, true, MaterialTexture(), FilterType4Fading);
  QxDrawResetFlagOverride();
  QxModelSetDrawFlags(0);
  QX::Model::QueueModelRenderModeReset();
  // A null argument makes the callback switch the alpha test off, undoing what SetSceneConstants
  // queued.
  QxDrawPushCallbackNear(SetAlphaTest, nullptr);
}

void COrv7Obj_Renderer::DrawTranslucentScene(void*) {
  QX::Model::QueueModelRenderMode(2);
  if (COrv7TranslucentModelSet* s = COrv7TranslucentModelSet::GetInstance()) {
    // Emptied at the start of the pass, so requests from an earlier frame are not drawn again.
    s->Clear();
    s->m_nView = 3;
  }
  // While this callback is set, model draws hand their requests to the translucent set. It is
  // taken off at the end so that later passes draw normally.
  QxModelSetOrderCallback(ForwardTranslucentRequests);
  COrv7Light::ApplyShaderParameters(3, false);
  QxModelSetDrawFlags(QxModelGetDrawFlags() | kTranslucentFlags);
  COrv7ObjManager* m = CurrentObjManager();
  COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
  // The hangar can show several player aircraft, so each of them is drawn. Elsewhere the followed
  // object alone is drawn here.
  if (m_bHangarScene) {
    ForEachObject([&](COrv7ObjBase& o) {
      COrv7Actor* a = o.GetActor();
      if (!o.IsPlayer() || !IsActivated(o) || !a || a->m_nDrawMode == 2) return;
      a->DrawTranslucent(-1);
      DrawEquipment(o, 2);
    });
  } else {
    COrv7ObjBase* pFollowed = GetFollowedObject();
    if (pFollowed && pFollowed->GetActor() && IsActivated(*pFollowed)) {
      pFollowed->GetActor()->DrawTranslucent(-1);
      DrawEquipment(*pFollowed, 2);
    }
  }
  COrv7Light::ApplyShaderParameters(3, true);
  ForEachObject([&](COrv7ObjBase& o) {
    COrv7Actor* a = o.GetActor();
    // Player objects are left out because they belong to the block above; drawing them here as
    // well would blend them twice.
    if (&o == pPlayer || o.IsPlayer() || !IsActivated(o) || !a) return;
    if ((a->m_uFlags & COrv7Actor::kMaterialFlag) && !(a->m_uFlags & kActorHidden)) a->DrawTranslucent(-1);
  });
  QxModelSetOrderCallback(nullptr);
  // Clears the two bits rather than restoring a saved value, so they end up off even if they were
  // set before the pass.
  QxModelSetDrawFlags(QxModelGetDrawFlags() & ~kTranslucentFlags);
}

void COrv7Obj_Renderer::DrawShadowDepth(void*) {
  QxModelSetDrawFlags(QxModelGetDrawFlags() | 0x80000);
  ForEachObject([&](COrv7ObjBase& o) {
    COrv7Actor* a = o.GetActor();
    if (!IsActivated(o) || !a || (a->m_uFlags & kActorHidden)) return;
    // Marks the actor for the shadow pass; the scene passes set the same field back to 0 before
    // they draw.
    a->m_nRenderPassKind = 3;
    if (m_pObserver) m_pObserver->OnDrawShadow(a);
    a->DrawShadow();
  });
  if (g_pMissionManager && !m_bCinema) COrv7MissionModelSet::GetInstance()->DrawShadow(m_nViewIndex);
  QxModelSetDrawFlags(QxModelGetDrawFlags() & ~0x80000u);
}

// Undoes the move that Prepare made, under the same conditions. It has to run after the passes
// that draw with the moved actors.
void COrv7Obj_Renderer::RestoreTranslation(void*) {
  if (!g_pMissionManager) return;
  const bool bManager1 = IsManager1();
  if (!COrv7PlayMode::IsPilotMission() && !bManager1) return;
  if (COrv7ObjManager* m = CurrentObjManager()) m->TranslateActorsBack(bManager1);
  if (!m_bCinema) COrv7MissionModelSet::GetInstance()->TranslateBack();
}

// ---- shadow casters ----

bool COrv7Obj_Renderer::MatchesShadowClass(const COrv7Actor& a, uint32_t uAccepted) {
  // Bit 0x2 covers more here than in MatchesReceiverClass: flags 0x10000 with only 0x2 accepted
  // match as a caster but not as a receiver.
  const uint32_t f = a.m_uModelListFlags;
  return ((uAccepted & 0x1) && (f & 0x10000)) || ((uAccepted & 0x4) && (f & 0xF00000)) ||
         ((uAccepted & 0x2) && (f & 0xFF0F0000u));
}

// Shared body of the three caster draws: picks the casters of one shadow split by class, distance
// and size, and draws them with their companions. Returns how many were drawn.
int32_t COrv7Obj_Renderer::DrawCasters(ECasterVariant eVariant, float fNear, float fFar, const zylib::Vector4& centre,
                                       float fOffset, const zylib::Matrix44* pSplit, uint32_t uAccepted,
                                       int32_t nKind) {
  COrv7ObjManager* m = CurrentObjManager();
  COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  // Objects near the edge of a split can still throw a shadow into it, so the range is widened by
  // a multiple of the object's radius, twice as much for the matrix variant.
  const float fReach = eVariant == kMatrix ? 8.0f : 4.0f;
  QxModelSetDrawFlags(QxModelGetDrawFlags() | 0x100000);
  QX::Model::QueueModelRenderMode(3);
  // The matrix variant draws under the split's matrix; the current matrix is given back after.
  D3DXMATRIX saved;
  if (pSplit) {
    QxMatrixGet(&saved);
    QxMatrixSet(reinterpret_cast<const D3DXMATRIX*>(pSplit));
  }
  int32_t nDrawn = 0;
  // No caster produces -2, so the first one drawn is certain to set the render flags.
  int32_t nLastFlags = -2;
  ForEachObject([&](COrv7ObjBase& o) {
    COrv7Actor* a = o.GetActor();
    if (!IsActivated(o) || !a) return;
    if (eVariant == kPlayerOnly && &o != pPlayer) return;
    if (!MatchesShadowClass(*a, uAccepted) || !a->CanCastShadow()) return;
    const zylib::Vector4& p = a->m_vPosition;
    const zylib::Vector4& s = a->m_vWorldSphere;
    const float r = s.w;
    // A position this close to zero is taken as not set. Its distance then counts as 0, which,
    // with an offset of 0, keeps the range test from rejecting the actor; the player is treated
    // the same way.
    const bool bAtOrigin = std::fabs(p.x) <= 1.0f / 65536.0f && std::fabs(p.y) <= 1.0f / 65536.0f &&
                           std::fabs(p.z) <= 1.0f / 65536.0f;
    const float d1 = bAtOrigin || o.IsPlayer() ? 0.0f : Distance(centre, p);
    // Measured to the lowest point of the bounding sphere, so a tall object counts by its foot if
    // that is nearer than its position.
    const float d2 = Distance(centre, {s.x, s.y - r, s.z, 1.0f}) - fOffset;
    const float d = std::min(d1, d2);
    bool bCulled = false;
    // With near 100, far 500, radius 10 and reach 4, the caster is kept strictly between 60 and
    // 540. Kind 1 leaves this test out for actors with bit 0x8.
    if (!(nKind == 1 && (a->m_uFlags2 & 0x8)) && d != 0.0f && (d >= fFar + fReach * r || d <= fNear - fReach * r))
      bCulled = true;
    if (eVariant == kMatrix) {
      // The matrix variant drops category 7 for kinds 2 and 3 and makes no size test.
      if ((nKind == 2 || nKind == 3) && o.GetCategory() == 7) bCulled = true;
    } else if (!bCulled) {
      const float size = COrv7Actor::ScreenSize(s, cams.m_aCameras[0].mtxViewProjection, cams.m_mtxCamera.row[1]);
      // Small casters are not worth drawing: a screen size of 0.004 gives 2.592 and is dropped,
      // 0.005 gives 3.24 and stays.
      if (size * 648.0f < 3.0f) bCulled = true;
    }
    const bool bVisible = (a->m_uFlags & kActorHidden) == 0;
    // The kCastAnyway bit overrides both the hidden state and the culling above, which is how an
    // actor outside the view keeps its shadow.
    if ((!bVisible || bCulled) && !(a->m_uFlags & COrv7Actor::kCastAnyway)) return;
    ++a->m_nShadowCounter;
    // -1 is a marker for resetting to the default flags. Companions are tested first, so the
    // name-shield bit has no effect on an actor with both.
    const int32_t nFlags = (a->m_uFlags & COrv7Actor::kCompanions) ? -1
                           : (a->m_uFlags & COrv7Actor::kStaticNameShield) ? 0x7800001
                                                                            : 0x7800003;
    // Render flags are pushed only when they differ from the last caster's, which saves state
    // changes over runs of similar actors.
    if (nFlags != nLastFlags) {
      if (nFlags == -1) QxDrawResetRenderFlags(2, 0.0f);
      else QxDrawPushRenderFlags(nFlags, 2, 0.0f);
      nLastFlags = nFlags;
    }
    a->m_nShadowSlot = 1;
    if (m_pObserver) m_pObserver->OnDrawShadow(a);
    a->DrawWithCompanions();
    ++nDrawn;
  });
  // Gives back the matrix, the render flags and the draw flag, so later draws do not run under the
  // split's settings.
  if (pSplit) QxMatrixSet(&saved);
  QxDrawResetRenderFlags(2, 0.0f);
  QxModelSetDrawFlags(QxModelGetDrawFlags() & ~0x100000u);
  return nDrawn;
}

// The split number and the camera number are accepted but not used, here and in the two variants
// below; the split is described by its near and far distances and centre.
int32_t COrv7Obj_Renderer::DrawShadowCasters(int32_t, float fNear, float fFar, const zylib::Vector4& centre,
                                             float fOffset, int32_t, uint32_t uAccepted, int32_t nKind) {
  return DrawCasters(kPlain, fNear, fFar, centre, fOffset, nullptr, uAccepted, nKind);
}

int32_t COrv7Obj_Renderer::DrawShadowCastersPlayer(int32_t, float fNear, float fFar, const zylib::Vector4& centre,
                                                   float fOffset, int32_t, uint32_t uAccepted, int32_t nKind) {
  return DrawCasters(kPlayerOnly, fNear, fFar, centre, fOffset, nullptr, uAccepted, nKind);
}

int32_t COrv7Obj_Renderer::DrawShadowCastersMatrix(int32_t, float fNear, float fFar, const zylib::Vector4& centre,
                                                   float fOffset, const zylib::Matrix44& split, int32_t,
                                                   uint32_t uAccepted, int32_t nKind) {
  return DrawCasters(kMatrix, fNear, fFar, centre, fOffset, &split, uAccepted, nKind);
}

// ---- shadow focus ----

zylib::Matrix44 COrv7Obj_Renderer::DirectionMatrix(const zylib::Vector4& d, const zylib::Vector4& p,
                                                   const zylib::Vector4& up) {
  // Builds a view matrix with the three axes as columns and the negated dot products of the
  // position in the last row. Direction (0, 0, -1) with up (0, 1, 0) gives the plain x, y and z
  // axes, and a position of (0, 0, 5) then puts -5 in the z column.
  zylib::Matrix44 m{};
  m.SetIdentity();
  auto len = [](const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
  auto cross = [](const zylib::Vector4& a, const zylib::Vector4& b) {
    return zylib::Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
  };
  const float dl = len(d);
  // A direction too short to normalise leaves the identity matrix, as does an up vector that is
  // zero or parallel to the direction.
  if (dl < 0.01f) return m;
  const zylib::Vector4 f = {-d.x / dl, -d.y / dl, -d.z / dl, 0.0f};
  zylib::Vector4 r = cross(up, f);
  const float rl = len(r);
  if (rl < 0.01f) return m;
  r = {r.x / rl, r.y / rl, r.z / rl, 0.0f};
  zylib::Vector4 u = cross(f, r);
  const float ul = len(u);
  if (ul < 0.01f) return m;
  u = {u.x / ul, u.y / ul, u.z / ul, 0.0f};
  const zylib::Vector4 axes[3] = {r, u, f};
  for (int k = 0; k < 3; ++k) {
    m.At(0, k) = axes[k].x;
    m.At(1, k) = axes[k].y;
    m.At(2, k) = axes[k].z;
    m.At(3, k) = -(p.x * axes[k].x + p.y * axes[k].y + p.z * axes[k].z);
  }
  return m;
}

void COrv7Obj_Renderer::SetupShadowFocus(void* pSplit) {
  COrv7ShadowMap* pShadow = COrv7ShadowMap::GetInstance();
  if (!pShadow) return;
  // The shadow map follows the player while its focused-perspective flag is set.
  if (pShadow->m_settings.bFocusedPerspective) {
    COrv7ObjManager* m = CurrentObjManager();
    COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
    const COrv7Actor* a = pPlayer ? pPlayer->GetActor() : nullptr;
    // While the focus follows the player there is nothing to focus on without an actor, so the
    // whole setup is skipped and the shadow map keeps its last input.
    if (!a) return;
    ShadowSettings& s = pShadow->m_settings;
    s.fFocusDiameter = 2.0f * a->GetBoundingRadius(0);
    // View 3 works with the actor's position, which Prepare may have moved into the view's space;
    // the other views take the object's own position.
    s.vFocusPosition = m_nViewIndex == 3 ? a->m_vPosition : pPlayer->GetPosition();
    s.vFocusPosition.w = 1.0f;
  }
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const int32_t n = m_nViewIndex >= 0 && m_nViewIndex < COrv7CameraSet::kCameraCount ? m_nViewIndex : 0;
  const COrv7CameraSet::SCameraRecord& c = cams.m_aCameras[n];
  COrv7ShadowMap::SFocusInput& in = pShadow->m_focusInput;
  in.mtxView = c.mtxView;
  // The current view's up vector: the second row of the camera set's camera rotation.
  in.mtxDirection = DirectionMatrix(c.vDirection, c.vPosition, cams.m_mtxCamera.row[1]);
  in.afProjection[0] = cams.m_afFieldOfView[n];
  in.afProjection[1] = cams.m_afFieldOfView[n];
  in.afProjection[2] = cams.m_afNear[n];
  in.afProjection[3] = cams.m_afFar[n];
  in.vEyePoint = {c.vPosition.x, c.vPosition.y, c.vPosition.z, 1.0f};
  const zylib::Vector4& d = c.vDirection;
  in.vEyeVector = {d.x, d.y, d.z, 0.0f};
  // Uses the same 0.01 limit as DirectionMatrix, so the flag is 0 whenever the direction was too
  // short to build axes from.
  in.bDirectionValid = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > 0.01f ? 1 : 0;
  // The pass hands over a pointer to the split index; null means split 0.
  const int32_t* pIndex = static_cast<const int32_t*>(pSplit);
  pShadow->Setup(pIndex ? *pIndex : 0);
}

// ---- constants and device callbacks ----

void COrv7Obj_Renderer::SetSceneConstants(uint32_t uTexture) {
  // Stays zero when the map has no fog or there is no camera manager. The shader constant is
  // written in either case, so an old anchor does not linger.
  zylib::Vector4 anchor = {0.0f, 0.0f, 0.0f, 0.0f};
  if (MapHasFog()) {
    COrv7Light::ApplyShaderParameters(m_nViewIndex, true);
    QxDrawPushStateRecord(8, kRenderTextureA, kQxOrderAll);
    float fog[4] = {};
    COrv7MapSet* pSet = COrv7MapSet::GetInstance();
    if (pSet) pSet->GetFogColor(fog);
    SetConstant("ORV_vFogColor", fog[0], fog[1], fog[2], fog[3]);
    SetConstant("ORV_vCanopyParam", 5.0f, 3.0f, 0.3f, 0.0f);
    if (MapSwitch(4)) QxDrawPushStateRecord(9, uTexture, kQxOrderOpaque);
    SetConstant("ORV_vIBLParam", 1.0f, 0.3f, 5.0f, 1.0f);
    if (COrv7CameraManager::Exists()) {
      // Manager 1 works from the camera set's origin, the others from the camera view's anchor.
      anchor = IsManager1() ? COrv7CameraSet::GetInstance().m_vOrigin
                            : COrv7CameraManager::GetInstance()->GetView().GetAnchorPosition();
      anchor.w = 1.0f;
    }
  }
  SetConstant("ORV_vCameraOriginPosition", anchor.x, anchor.y, anchor.z, anchor.w);
  // The view's reversed-depth projection terms (x and y scales, depth scale and offset; w is
  // minus the view depth): ORV_mView is the view alone, so the scene's shaders project with these.
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const int32_t nView = m_nViewIndex >= 0 && m_nViewIndex < COrv7CameraSet::kCameraCount ? m_nViewIndex : 0;
  const zylib::Matrix44& proj = cams.m_aCameras[nView].mtxReversedProjection;
  SetConstant("ORV_vProjParam1", proj.At(0, 0), proj.At(1, 1), proj.At(2, 2), proj.At(3, 2));
  const COrv7TranslucentModelSet* s = COrv7TranslucentModelSet::GetInstance();
  // Draw flag 4 is the default, also without a translucent set; it is dropped only while that set
  // is marked disabled.
  QxModelSetDrawFlags(s && s->m_nDisabled == 1 ? 0 : 4);
  // The pointer is used as a plain on switch for SetAlphaTest and is not dereferenced there.
  QxDrawPushCallbackOpaque(SetAlphaTest, reinterpret_cast<void*>(1));
  QxDrawPushCallbackFar(SetAlphaTest, reinterpret_cast<void*>(1));
}

void COrv7Obj_Renderer::SetMapConstants() {
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  const float* s2 = pSet ? pSet->GetParameterBlock(2, 1) : nullptr;
  // The lighting block needs both the map's switch and its parameter block. The alpha reference at
  // the end depends on the map set alone, so it is set for maps without these parameters too.
  if (MapHasParameters() && s2) {
    // The texture id travels inside the callback's pointer argument and BindMapTexture converts it
    // back, so no storage has to outlive the queue.
    QxDrawPushCallbackOpaque(BindMapTexture, reinterpret_cast<void*>(static_cast<uintptr_t>(kMapTexture)));
    QxDrawResetFlagOverride();
    QxDrawSetForcedFlags(0x1000A);
    QxDrawClearFlagMask(0xFFFFFFFFu);
    QxDrawSetFlagMask(0xCFCFF7EFu);
    SetConstant("ORV_vMapParamPS", s2[191], s2[194], s2[197], s2[196]);
    SetConstant("ORV_vMapParam2PS", 0.0f, 0.0f, 0.0f, s2[200]);
    SetConstant("ORV_vMapParamVS", s2[190], 1.0f, 0.0f, 0.0f);
    SetConstant("ORV_vMapPartsSpecularCol", s2[148], s2[149], s2[150], s2[151]);
    SetConstant("ORV_vMapObjAmbCol", s2[152], s2[153], s2[154], s2[155]);
    SetConstant("ORV_vMapObjDirCol", s2[156], s2[157], s2[158], s2[159]);
    SetConstant("ORV_vFogHeightParam", s2[182], s2[179], s2[181], s2[180]);
    // The same four values, in the same order, go to the shader constant above and to the light,
    // so both work with one height fog.
    const float fogHeight[4] = {s2[182], s2[179], s2[181], s2[180]};
    COrv7Light::SetFogHeightParameters(fogHeight);
  }
  // The map environment's alpha reference (committed ocean entry 8, as the map parts take it).
  if (pSet) QX::Model::SetAlphaReference(static_cast<uint32_t>(static_cast<int32_t>(pSet->GetOceanBlock(1)[8])));
}

// On lets pixels with an alpha above 8 of 255 through. Off disables the test and leaves a
// reference of 1 behind.
void COrv7Obj_Renderer::SetAlphaTest(IDirect3DDevice9* pDevice, void* pOn) {
  if (!pDevice) return;
  const bool bOn = pOn != nullptr;
  pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, bOn ? 1 : 0);
  pDevice->SetRenderState(D3DRS_ALPHAREF, bOn ? 8 : 1);
  pDevice->SetRenderState(D3DRS_ALPHAFUNC, kCmpGreater);
}

// The argument is the reference value itself packed into a pointer, not an address.
void COrv7Obj_Renderer::SetAlphaRef(IDirect3DDevice9* pDevice, void* pValue) {
  if (!pDevice) return;
  pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  pDevice->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pValue)));
}

void COrv7Obj_Renderer::BindProjectedTexture(IDirect3DDevice9* pDevice, void*) {
  if (!pDevice) return;
  QxTextureSetDeviceTexture(pDevice, 11, kProjectedTexture);
  for (D3DSAMPLERSTATETYPE t : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
    pDevice->SetSamplerState(11, t, kFilterLinear);
  // Border addressing makes samples outside the projected image return the border colour instead
  // of repeating its edge.
  pDevice->SetSamplerState(11, D3DSAMP_ADDRESSU, kAddressBorder);
  pDevice->SetSamplerState(11, D3DSAMP_ADDRESSV, kAddressBorder);
  pDevice->SetSamplerState(11, D3DSAMP_MAXANISOTROPY, 1);
  // The matrix is read when the callback runs, not when it was queued, so camera 4 must still hold
  // the projector's view at that time. It fills vertex registers 91 to 94.
  const zylib::Matrix44& vp = COrv7CameraSet::GetInstance().m_aCameras[4].mtxViewProjection;
  pDevice->SetVertexShaderConstantF(91, &vp.row[0].x, 4);
}

void COrv7Obj_Renderer::SetPixelConstantBlock(IDirect3DDevice9* pDevice, void* pBlock) {
  if (!pDevice || !pBlock) return;
  const float* v = static_cast<const float*>(pBlock);
  pDevice->SetPixelShaderConstantF(180, v, 16);
  pDevice->SetPixelShaderConstantF(184, v + 16, 8);
}

// Uses sampler 11, the same one as BindProjectedTexture, so whichever callback ran last decides
// the texture there. Edges are clamped here, so samples outside the map take its border texels.
void COrv7Obj_Renderer::BindMapTexture(IDirect3DDevice9* pDevice, void* pTextureId) {
  if (!pDevice) return;
  QxTextureSetDeviceTexture(pDevice, 11, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pTextureId)));
  for (D3DSAMPLERSTATETYPE t : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
    pDevice->SetSamplerState(11, t, kFilterLinear);
  pDevice->SetSamplerState(11, D3DSAMP_ADDRESSU, kAddressClamp);
  pDevice->SetSamplerState(11, D3DSAMP_ADDRESSV, kAddressClamp);
  pDevice->SetSamplerState(11, D3DSAMP_MAXANISOTROPY, 1);
}

}  // namespace ORV
