/*
 * Checks the object renderer from choosing what to draw down to the device states and shader
 * constants it sets. The list tests register objects, refresh the manager's snapshot, sort the
 * draw list and then draw it, in that order, while a recording observer notes which actors come
 * out and with which pass kind. Another group runs the engine on a simulated Direct3D device and
 * reads states and constants back. Much of what is touched is shared by the process, such as the
 * camera set, light, map and arms manager, so tests that change it put it back before they end.
 */
#include "game/world/ObjRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "app/info/InfoTables.h"
#include "d3d9/d3d9.h"
#include "d3d9/d3dx9math.h"
#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxDrawState.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ModelRenderMode.h"
#include "engine/model/TranslucentModelSet.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipmentMissile.h"
#include "game/arms/ObjEquipmentSpecial.h"
#include "game/camera/CameraManager.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "game/mission/MissionManager.h"
#include "game/world/HangarObjects.h"
#include "game/mission/MissionModelSet.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/ObjTestSupport.h"
#include "render/RenderPass.h"
#include "render/Light.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"
#include "save/Property.h"

namespace {

using ORV::COrv7Actor;
using ORV::COrv7Obj_Renderer;
using ORV::COrv7ObjBase;

struct Drawn {
  COrv7Actor* pActor;
  int32_t nKind;
};

// Keeps the calls in the order they arrive, so a test can check sequence and pass kind as well as
// which actors were drawn. Shadow draws go to a list of their own.
class Recorder : public ORV::IObjRendererObserver {
public:
  void OnDrawActor(COrv7Actor* pActor, int32_t nKind) override { draws.push_back({pActor, nKind}); }
  void OnDrawShadow(COrv7Actor* pActor) override { shadows.push_back(pActor); }
  std::vector<Drawn> draws;
  std::vector<COrv7Actor*> shadows;
};

// An object that owns its actor.
class Drawable : public COrv7ObjBase {
public:
  // The defaults let the object pass the list's checks: without state 0x2 it counts as not
  // activated, and without actor flag 0x400 as having no mesh set. Tests switch one of them off to
  // have an object left out.
  Drawable() {
    m_model.m_pActor = &actor;
    m_uState = 0x2;
    m_nOptionWord = 0;
    actor.m_uFlags = 0x400;
  }
  // The actor is a member and is destroyed before the base class destructor runs, so the base must
  // not be left with a pointer to it.
  ~Drawable() override { m_model.m_pActor = nullptr; }
  COrv7Actor actor;
};

class DrawablePlayer : public Drawable {
public:
  bool IsPlayer() const override { return true; }
};

// Renderer, recorder and objects live in the fixture, so the objects outlast TearDown and are
// still valid while the manager is taken down.
class ObjRendererTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    r.m_pObserver = &rec;
  }
  void TearDown() override {
    r.m_pObserver = nullptr;
    r.m_bCinema = 0;
    // Empties the list because its entries point at objects that are about to go away.
    r.m_nDrawListCount = 0;
    ManagerTest::TearDown();
  }
  // The fixture owns the result. A test must refresh the snapshot after its last Add, or the sort
  // won't see the new object. The check is an EXPECT because an ASSERT can't be used in a function
  // that returns a value.
  Drawable* Add(int32_t nDrawType = 0) {
    auto* p = new Drawable();
    p->actor.m_nDrawType = nDrawType;
    objects.emplace_back(p);
    EXPECT_GE(m->RegisterObj(p, -5), 0);
    return p;
  }
  COrv7Obj_Renderer r;
  Recorder rec;
  std::vector<std::unique_ptr<Drawable>> objects;
};

// Alpha is the distance left to the far limit divided by the margin: with far 100 and margin 20,
// 90 gives (100 - 90) / 20 = 0.5, and anything up to 80 stays at 1. The limit itself is still
// drawn, at alpha 0; culling starts beyond it.
TEST(ObjRendererFade, FadesBetweenMarginAndFarAndAtOnceWithoutMargin) {
  const struct {
    float d, fFar, fMargin;
    bool bCulled;
    float fAlpha;
    uint8_t bFading;
  } kCases[] = {
      {50, 100, 20, false, 1.0f, 0}, {90, 100, 20, false, 0.5f, 1}, {100, 100, 20, false, 0.0f, 1},
      {101, 100, 20, true, 0, 0},    {99, 100, 0, false, 1.0f, 0},  {100, 100, 0, false, 0.0f, 1},
      {100.5f, 100, 0, true, 0, 0},
  };
  for (const auto& c : kCases) {
    // Start values that no case expects, so an output the function failed to write shows up.
    float a = -1.0f;
    uint8_t f = 7;
    EXPECT_EQ(COrv7Obj_Renderer::ComputeFade(c.d, c.fFar, c.fMargin, &a, &f), c.bCulled) << c.d << " " << c.fMargin;
    // For a culled actor alpha and flag have no meaning, so they are not compared.
    if (c.bCulled) continue;
    // At distance 100 with margin 0 the plain formula would divide 0 by 0; the expected result is
    // a clean 0.
    EXPECT_FALSE(std::isnan(a));
    EXPECT_FLOAT_EQ(a, c.fAlpha) << c.d << " " << c.fMargin;
    EXPECT_EQ(f, c.bFading) << c.d << " " << c.fMargin;
  }
}

// Five objects are registered and three entries expected. The player is registered last and still
// comes first, while the others keep the order they were added in.
TEST_F(ObjRendererTest, PilotListPutsThePlayerFirstAndKeepsSnapshotOrder) {
  Drawable* a = Add();
  Drawable* hidden = Add();
  hidden->m_uState = 0;  // not activated
  Drawable* b = Add();
  b->actor.m_uFlags = 0;  // no mesh set
  Drawable* c = Add();
  DrawablePlayer player;
  ASSERT_GE(m->RegisterObj(&player, -5), 0);
  m->SetPlayer(&player);
  m->RefreshSnapshot();
  r.SortDrawList(false);
  ASSERT_EQ(r.GetDrawListCount(), 3);
  EXPECT_EQ(r.GetEntry(0).pObj, &player);
  EXPECT_EQ(r.GetEntry(1).pObj, a);
  EXPECT_EQ(r.GetEntry(2).pObj, c);
  // Outside cinema mode the keys stay 0, so there is no ordering by distance.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.GetEntry(i).nKey, 0);
  // The player is a local and must be out of the manager before it is destroyed.
  m->SetPlayer(nullptr);
  m->UnregisterObj(&player, -1);
}

TEST_F(ObjRendererTest, TheListKeepsTheFirst2048Entries) {
  // 1100 two-pass actors give 2200 entries in cinema mode.
  for (int i = 0; i < 1100; ++i) Add(5);
  m->RefreshSnapshot();
  // Cinema mode is what gives a draw type 5 actor two entries in place of one.
  r.m_bCinema = 1;
  r.SortDrawList(false);
  // The 152 entries over the limit are dropped and the count stops at the limit.
  EXPECT_EQ(r.GetDrawListCount(), 2048);
  // The first 1024 actors gave both entries; the 1025th only its first.
  int32_t nFirst = 0;
  for (int i = 0; i < 2048; ++i) nFirst += r.GetEntry(i).nKind == 2;
  EXPECT_EQ(nFirst, 1024);
}

TEST_F(ObjRendererTest, CinemaDrawsATwoPassActorFirstAndLast) {
  Drawable* twoPass = Add(5);
  Drawable* near = Add(0);
  Drawable* far = Add(0);
  // The world spheres supply the distance for sorting: near at x 1 must come before far at x 30,
  // although both lie between the two entries of the two-pass actor.
  near->actor.m_vWorldSphere = {1, 0, 0, 1};
  far->actor.m_vWorldSphere = {30, 0, 0, 1};
  m->RefreshSnapshot();
  r.m_bCinema = 1;
  r.SortDrawList(false);
  ASSERT_EQ(r.GetDrawListCount(), 4);
  // As a signed number this is one above the smallest possible value, and the last entry's
  // 0x7FFFFFFF is the largest, so distance keys fall between the two.
  EXPECT_EQ(r.GetEntry(0).nKey, static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(r.GetEntry(0).nKind, 2);
  EXPECT_EQ(r.GetEntry(1).pObj, near);
  EXPECT_EQ(r.GetEntry(1).nKey, 10);
  EXPECT_EQ(r.GetEntry(2).pObj, far);
  EXPECT_EQ(r.GetEntry(3).nKey, 0x7FFFFFFF);
  // The first flag takes in the player and the second the other objects, so this call draws the
  // whole list here, where no player is set.
  r.DrawList(false, true, 0, COrv7Obj_Renderer::FilterAll);
  ASSERT_EQ(rec.draws.size(), 4u);
  EXPECT_EQ(rec.draws.front().pActor, &twoPass->actor);
  EXPECT_EQ(rec.draws.front().nKind, 2);
  EXPECT_EQ(rec.draws.back().pActor, &twoPass->actor);
  EXPECT_EQ(rec.draws.back().nKind, 1);
  // Outside cinema mode one entry draws both passes in turn.
  rec.draws.clear();
  r.m_bCinema = 0;
  r.SortDrawList(false);
  r.DrawList(false, true, 0, COrv7Obj_Renderer::FilterAll);
  // Three entries now give four draws. The two-pass actor was added first and supplies draws 0 and
  // 1, kind 2 before kind 1.
  ASSERT_EQ(rec.draws.size(), 4u);
  EXPECT_EQ(rec.draws[0].nKind, 2);
  EXPECT_EQ(rec.draws[1].nKind, 1);
}

TEST_F(ObjRendererTest, HiddenAndCulledActorsAreNeverDrawn) {
  Drawable* shown = Add();
  Add()->actor.m_uFlags |= 0x200;
  Add()->actor.m_uFlags |= 0x4;
  m->RefreshSnapshot();
  r.SortDrawList(false);
  // Hidden (0x200) and culled (0x4) actors do get entries. They are sorted out at drawing time, so
  // a flag that changes after the sort still takes effect.
  EXPECT_EQ(r.GetDrawListCount(), 3);
  r.DrawList(true, true, 0, COrv7Obj_Renderer::FilterAll);
  ASSERT_EQ(rec.draws.size(), 1u);
  EXPECT_EQ(rec.draws[0].pActor, &shown->actor);
  r.DrawShadowDepth();
  ASSERT_EQ(rec.shadows.size(), 1u);
  EXPECT_EQ(rec.shadows[0], &shown->actor);
}

// Prepare fades actors by the map environment's distance class (committed ocean entries 0..7)
// and fade width (entry 9); actors without a class are left alone.
TEST_F(ObjRendererTest, PrepareFadesByTheMapsDistanceClasses) {
  // Remembers whether the map set existed, so the test removes it at the end only if it was
  // created here.
  const bool bHadSet = COrv7MapSet::GetInstance() != nullptr;
  COrv7MapSet* set = COrv7MapSet::Create();
  float* o = set->GetOceanBlock(1);
  float saved[COrv7MapSet::kOceanFloats];
  std::memcpy(saved, o, sizeof saved);
  // Entry 2 is the far distance for class 2 and entry 9 the fade width, so fading runs from 800 to
  // 1000: at 900 alpha is (1000 - 900) / 200 = 0.5, and at 1001 the actor is culled.
  o[2] = 1000.0f;
  o[9] = 200.0f;
  const struct {
    int32_t nClass;
    float x;
    bool bCulled;
    float fAlpha;
    uint8_t bFading;
  } kCases[] = {{2, 500, false, 1.0f, 0}, {2, 900, false, 0.5f, 1}, {2, 1001, true, 0, 0},
                {-1, 5000, false, 1.0f, 0}, {8, 5000, false, 1.0f, 0}};
  std::vector<Drawable*> d;
  for (const auto& c : kCases) {
    d.push_back(Add());
    d.back()->actor.m_nFadeClass = c.nClass;
    d.back()->actor.m_vPosition = {c.x, 0, 0, 1};
  }
  m->RefreshSnapshot();
  r.Prepare();
  for (size_t i = 0; i < d.size(); ++i) {
    const COrv7Actor& a = d[i]->actor;
    EXPECT_EQ((a.m_uFlags & COrv7Actor::kCulled) != 0, kCases[i].bCulled) << i;
    if (kCases[i].bCulled) continue;
    EXPECT_FLOAT_EQ(a.m_fFadeAlpha, kCases[i].fAlpha) << i;
    EXPECT_EQ(a.m_bFading, kCases[i].bFading) << i;
  }
  std::memcpy(o, saved, sizeof saved);
  if (!bHadSet) COrv7MapSet::Destroy();
}

// The prepare step sets the actor's three switches only while the mission's play type is 5.
TEST_F(ObjRendererTest, PlayType5SetsTheThreeActorSwitches) {
  Drawable* d = Add();
  m->RefreshSnapshot();
  r.Prepare();
  for (uint8_t b : d->actor.m_abPlayType5Switch) EXPECT_EQ(b, 0);
  using ORV::COrv7MissionInformation;
  const size_t h = COrv7MissionInformation::kHeaderSize;
  // Static so that the bytes stay valid after the test returns, since the table is not released
  // here.
  static std::vector<uint8_t> s_blob;
  // Room for the header, one record and two further areas of 16 and 56 bytes, which the record's
  // fields at 0x38 and 0x54 refer to by their offset from the start of the blob.
  s_blob.assign(h + COrv7MissionInformation::kRecordSize + 16 + 56, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&s_blob[at], &v, 4); };
  put(8, 1);
  put(h + 0x20, 9);                                                    // mission id
  put(h + 0x38, static_cast<uint32_t>(h + COrv7MissionInformation::kRecordSize));
  put(h + 0x3C, 5);                                                    // play type
  put(h + 0x54, static_cast<uint32_t>(h + COrv7MissionInformation::kRecordSize + 16));
  ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(s_blob.data(), s_blob.size()), 0);
  // The switches change with the mission chosen here: record 9 in the table has play type 5, and
  // the same Prepare call that left them at 0 now sets them to 1.
  COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 9;
  r.Prepare();
  for (uint8_t b : d->actor.m_abPlayType5Switch) EXPECT_EQ(b, 1);
  COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 0;
}

// While the map has fog (its own item-8 texture) and the arms manager a lock display region, the
// player pass lends the region to the light's view 3 and takes it back after; not in draw mode 1.
TEST_F(ObjRendererTest, ThePlayerPassLendsTheLockRegionToTheLight) {
  class RegionRecorder : public Recorder {
  public:
    // The region is lent just for the length of the draw, so the light has to be read from inside
    // the callback; after DrawList returns it is already back at 0.
    void OnDrawActor(COrv7Actor* pActor, int32_t nKind) override {
      Recorder::OnDrawActor(pActor, nKind);
      fPoint = COrv7Light::GetLockRegionPoint(3)[0];
    }
    float fPoint = -1.0f;
  } regions;
  r.m_pObserver = &regions;
  auto* player = new DrawablePlayer();
  objects.emplace_back(player);
  ASSERT_GE(m->RegisterObj(player, -5), 0);
  m->SetPlayer(player);
  m->RefreshSnapshot();
  r.SortDrawList(false);
  const bool bHadPass = COrv7RenderPass::GetInstance() != nullptr;
  if (!bHadPass) COrv7RenderPass::Create();
  COrv7Map::Create();
  COrv7ArmsManager arms;
  arms.m_bLockRegion = 1;
  arms.m_vLockRegionPoint = {7.0f, 8.0f, 9.0f, 1.0f};
  // The arms manager is a local, so the instance pointer is cleared again before the test ends.
  COrv7ArmsManager::SetInstance(&arms);
  struct Case {
    uint8_t bFog;
    int32_t nDrawMode;
    float fDuring;
  } kCases[] = {{1, 0, 7.0f}, {0, 0, 0.0f}, {1, 1, 0.0f}};
  for (const Case& c : kCases) {
    // The presence bytes start at package item 4, so item 8 is at index 4.
    g_pMap->m_abTexturePresent[8 - 4] = c.bFog;
    player->actor.m_nDrawMode = c.nDrawMode;
    // Neither 7 nor 0, so a case in which the player was not drawn at all can't pass by accident.
    regions.fPoint = -1.0f;
    r.DrawList(true, false, 0, COrv7Obj_Renderer::FilterAll);
    EXPECT_EQ(regions.fPoint, c.fDuring) << int(c.bFog) << " " << c.nDrawMode;
    EXPECT_EQ(COrv7Light::GetLockRegionPoint(3)[0], 0.0f);
  }
  COrv7ArmsManager::SetInstance(nullptr);
  COrv7Map::Destroy();
  if (!bHadPass) COrv7RenderPass::Destroy();
  m->SetPlayer(nullptr);
  r.m_pObserver = &rec;
}

TEST_F(ObjRendererTest, FiltersPickTheDrawTypes) {
  // Matches neither filter: the first one refuses type 4 and the second refuses fading actors. Its
  // absence from the two draws below is part of the check.
  Add(4)->actor.m_bFading = 1;
  Drawable* still = Add(4);
  Drawable* plain = Add(1);
  m->RefreshSnapshot();
  r.SortDrawList(false);
  r.DrawList(false, true, 0, COrv7Obj_Renderer::FilterNotType4);
  r.DrawList(false, true, 0, COrv7Obj_Renderer::FilterType4NotFading);
  ASSERT_EQ(rec.draws.size(), 2u);
  EXPECT_EQ(rec.draws[0].pActor, &plain->actor);
  EXPECT_EQ(rec.draws[1].pActor, &still->actor);
}

// The idle object is skipped, and in this walk the player has no special place: it was registered
// last and is drawn after the first object.
TEST_F(ObjRendererTest, DrawAllActorsLeavesThePlayerOutOnlyInCockpitAndHudViews) {
  Drawable* a = Add();
  Drawable* idle = Add();
  idle->m_uState = 0;
  DrawablePlayer player;
  ASSERT_GE(m->RegisterObj(&player, -5), 0);
  m->SetPlayer(&player);
  m->RefreshSnapshot();
  zylib::Matrix44 view{};
  view.SetIdentity();
  EXPECT_EQ(r.DrawAllActors(view), 2);  // no camera manager: mode 0
  ASSERT_EQ(rec.draws.size(), 2u);
  EXPECT_EQ(rec.draws[0].pActor, &a->actor);
  COrv7CameraManager::Create();
  COrv7CameraDirector* d = COrv7CameraManager::GetInstance()->GetCurrentDirector();
  ASSERT_NE(d, nullptr);
  // The current director's effective view decides: at 1 the player is left out and one actor
  // remains.
  d->m_nEffectiveView = 1;
  EXPECT_EQ(r.DrawAllActorsForCamera(), 1);
  d->m_nEffectiveView = 0;
  COrv7CameraManager::Destroy();
  m->SetPlayer(nullptr);
  m->UnregisterObj(&player, -1);
}

TEST_F(ObjRendererTest, RestoreTranslationWithoutMissionManagerDoesNothing) {
  ASSERT_EQ(g_pMissionManager, nullptr);
  Drawable* a = Add();
  a->actor.m_vPosition = {5, 6, 7, 1};
  m->RefreshSnapshot();
  // A translation that would be easy to notice: had it been applied, x would no longer be 5.
  m->m_vViewTranslation = {100, 0, 0, 1};
  ORV::COrv7MissionModelSet* pSet = ORV::COrv7MissionModelSet::GetInstance();
  // The set's counters are shared and may already have run on, so the test compares against their
  // present values and not against 0.
  const int32_t nBack = pSet->m_nTranslationsBack, nShadows = pSet->m_nShadowDraws, nDraws = pSet->m_nDraws;
  r.RestoreTranslation();
  EXPECT_FLOAT_EQ(a->actor.m_vPosition.x, 5.0f);
  // Nor is the mission model set moved back, drawn or drawn into the shadow.
  r.DrawShadowDepth();
  r.DrawOpaqueScene();
  EXPECT_EQ(pSet->m_nTranslationsBack, nBack);
  EXPECT_EQ(pSet->m_nShadowDraws, nShadows);
  EXPECT_EQ(pSet->m_nDraws, nDraws);
}

// Shadow casters need a level-of-detail slot with a mesh set.
class ObjRendererShadowTest : public ObjRendererTest {
protected:
  // Places actor position and bounding sphere at the same x with radius 1, which makes the
  // distance limits in the tests easy to work out. A type argument allows a player as caster.
  template <class T = Drawable>
  T* Caster(float x) {
    auto* d = new T();
    objects.emplace_back(d);
    EXPECT_GE(m->RegisterObj(d, -5), 0);
    // A deque keeps the addresses of existing elements when it grows at the end. With a vector the
    // slot pointers of earlier casters would go stale.
    d->actor.m_apSlots[0] = &slots.emplace_back();
    d->actor.m_apSlots[0]->m_pMeshSet = &meshSet;
    d->actor.m_nChosenSlot = 0;
    // The list flag that the calls below accept with their mask of 0x1; an actor with 0x100000
    // instead is passed over.
    d->actor.m_uModelListFlags = 0x10000;
    d->actor.m_vPosition = {x, 0, 0, 1};
    d->actor.m_vWorldSphere = {x, 0, 0, 1};
    return d;
  }
  void TearDown() override {
    // The slots belong to this class and are destroyed before the base fixture's objects, so the
    // actors must let go of them first.
    for (auto& o : objects) o->actor.m_apSlots[0] = nullptr;
    ObjRendererTest::TearDown();
  }
  void SetUp() override {
    ObjRendererTest::SetUp();
    // A full copy of the camera set, because the tests need camera 0 and the camera matrix to be
    // identity. TearDown does not restore it, so a test has to end with Done().
    saved = COrv7CameraSet::GetInstance();
    COrv7CameraSet& c = COrv7CameraSet::GetInstance();
    c.m_aCameras[0].mtxViewProjection.SetIdentity();
    c.m_mtxCamera.SetIdentity();
  }
  void Done() { COrv7CameraSet::GetInstance() = saved; }
  std::deque<ORV::COrv7ActorModel> slots;
  ORV::COrv7ActorMeshSet meshSet;
  COrv7CameraSet saved;
};

TEST_F(ObjRendererShadowTest, HiddenActorsCastOnlyWithTheCastAnywayFlag) {
  Drawable* shown = Caster(10);
  Drawable* culled = Caster(20);
  culled->actor.m_uFlags |= 0x4;
  Drawable* hidden = Caster(30);
  hidden->actor.m_uFlags |= 0x200 | COrv7Actor::kCastAnyway;
  Drawable* otherClass = Caster(40);
  otherClass->actor.m_uModelListFlags = 0x100000;
  m->RefreshSnapshot();
  const zylib::Vector4 centre = {0, 0, 0, 1};
  // Two of the four are drawn: the plain caster, and the hidden one because of its cast-anyway
  // flag. The culled actor has no such flag, and the last belongs to another class.
  EXPECT_EQ(r.DrawShadowCasters(0, 0.0f, 1000.0f, centre, 0.0f, 0, 0x1, 1), 2);
  ASSERT_EQ(rec.shadows.size(), 2u);
  EXPECT_EQ(rec.shadows[0], &shown->actor);
  EXPECT_EQ(rec.shadows[1], &hidden->actor);
  EXPECT_EQ(shown->actor.m_nShadowCounter, 1);
  EXPECT_EQ(shown->actor.m_nShadowSlot, 1);
  // Beyond far + 4r the distance culls; the cast-anyway flag still draws.
  rec.shadows.clear();
  // The limit is now 5 + 4 * 1 = 9, so the plain caster at 10 is out while the flagged one at 30
  // still casts.
  EXPECT_EQ(r.DrawShadowCasters(0, 0.0f, 5.0f, centre, 0.0f, 0, 0x1, 1), 1);
  EXPECT_EQ(rec.shadows[0], &hidden->actor);
  Done();
}

// A caster at the origin or owned by the player is never culled by distance (only by its size);
// the matrix variant draws under the split's matrix, without the size test, and drops
// category 7 for kinds 2 and 3.
TEST_F(ObjRendererShadowTest, OriginAndPlayerSkipTheDistanceTestAndTheMatrixVariantUsesTheSplit) {
  Drawable* origin = Caster(0);
  Drawable* far = Caster(200);
  DrawablePlayer* player = Caster<DrawablePlayer>(200);
  Drawable* tiny = Caster(0);
  tiny->actor.m_vWorldSphere.w = 0.001f;
  m->RefreshSnapshot();
  const zylib::Vector4 centre = {0, 0, 0, 1};
  // The limit is 5 + 4 * 1 = 9. The caster at 200 is out, the player at the same place stays in,
  // and the tiny one fails on its size, which leaves two.
  EXPECT_EQ(r.DrawShadowCasters(0, 0.0f, 5.0f, centre, 0.0f, 0, 0x1, 1), 2);
  ASSERT_EQ(rec.shadows.size(), 2u);
  EXPECT_EQ(rec.shadows[0], &origin->actor);
  EXPECT_EQ(rec.shadows[1], &player->actor);

  // The matrix variant: far + 8r, no size test, the split matrix current while it draws.
  class MatrixRecorder : public Recorder {
  public:
    // Copies the current matrix during the draw, since the renderer puts the earlier one back
    // before it returns.
    void OnDrawShadow(COrv7Actor* pActor) override {
      Recorder::OnDrawShadow(pActor);
      D3DXMATRIX current;
      QxMatrixGet(&current);
      std::memcpy(&m, &current, sizeof(m));
    }
    zylib::Matrix44 m{};
  } matrices;
  r.m_pObserver = &matrices;
  zylib::Matrix44 split{};
  split.SetIdentity();
  // A 7 in the translation row marks the split's matrix; the matrix set beforehand has 0 there, so
  // the two can be told apart.
  split.At(3, 0) = 7.0f;
  zylib::Matrix44 before{};
  before.SetIdentity();
  QxMatrixSet(reinterpret_cast<const D3DXMATRIX*>(&before));
  // The limit grows to 5 + 8 * 1 = 13, still far below 200. Without the size test the tiny caster
  // joins the origin one and the player, which makes three.
  EXPECT_EQ(r.DrawShadowCastersMatrix(0, 0.0f, 5.0f, centre, 0.0f, split, 0, 0x1, 2), 3);
  EXPECT_EQ(matrices.shadows.back(), &tiny->actor);
  EXPECT_FLOAT_EQ(matrices.m.At(3, 0), 7.0f);
  D3DXMATRIX current;
  QxMatrixGet(&current);
  zylib::Matrix44 after{};
  std::memcpy(&after, &current, sizeof(after));
  // Back at 0: the matrix that was current before the call has been restored.
  EXPECT_FLOAT_EQ(after.At(3, 0), 0.0f);
  matrices.shadows.clear();
  origin->m_nCategory = 7;
  // The last argument is the kind: 3 drops the origin caster for its category 7, while kind 1 in
  // the next call lets it through again.
  EXPECT_EQ(r.DrawShadowCastersMatrix(0, 0.0f, 5.0f, centre, 0.0f, split, 0, 0x1, 3), 2);
  EXPECT_EQ(r.DrawShadowCastersMatrix(0, 0.0f, 5.0f, centre, 0.0f, split, 0, 0x1, 1), 3);
  (void)far;
  r.m_pObserver = &rec;
  Done();
}

// The engine over the Direct3D stand-in, with the shader constants.
class ObjRendererEngineTest : public ::testing::Test {
protected:
  // The render host must be in place before the system starts, and the shader constants are reset
  // so that no test sees values from an earlier one.
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    ASSERT_EQ(QxShaderInitialize(0x00B43800, 2560), 1);
    QxShaderResetConstants();
  }
  // The system is shut down first and then let go of the host; deleting the host earlier would
  // leave the engine with a dangling pointer.
  void TearDown() override {
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
  }
  enginetest::TestHost* m_host = nullptr;
};

TEST_F(ObjRendererEngineTest, AlphaTestSetsReference8AndGreater) {
  IDirect3DDevice9* d = QxSystemGetDevice();
  ASSERT_NE(d, nullptr);
  // The pointer argument serves as a switch: non-null turns the test on, null turns it off. With
  // reference 8 and the function greater, an alpha of 8 fails and 9 passes.
  COrv7Obj_Renderer::SetAlphaTest(d, reinterpret_cast<void*>(1));
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ALPHATESTENABLE), 1u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ALPHAREF), 8u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ALPHAFUNC), 5u);  // greater
  COrv7Obj_Renderer::SetAlphaTest(d, nullptr);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ALPHATESTENABLE), 0u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ALPHAREF), 1u);
  EXPECT_EQ(d3d9sim::RenderState(d, D3DRS_ALPHAFUNC), 5u);
}

TEST_F(ObjRendererEngineTest, ProjectedTextureUsesSampler11WithBorderAddressing) {
  IDirect3DDevice9* d = QxSystemGetDevice();
  COrv7Obj_Renderer::BindProjectedTexture(d, nullptr);
  // In Direct3D 9 filter 2 is linear, address mode 4 is border and 3 is clamp. The map texture
  // uses the same sampler but clamps.
  EXPECT_EQ(d3d9sim::SamplerState(d, 11, D3DSAMP_MINFILTER), 2u);
  EXPECT_EQ(d3d9sim::SamplerState(d, 11, D3DSAMP_MIPFILTER), 2u);
  EXPECT_EQ(d3d9sim::SamplerState(d, 11, D3DSAMP_ADDRESSU), 4u);
  EXPECT_EQ(d3d9sim::SamplerState(d, 11, D3DSAMP_ADDRESSV), 4u);
  EXPECT_EQ(d3d9sim::SamplerState(d, 11, D3DSAMP_MAXANISOTROPY), 1u);
  // The void pointer carries a texture number, not an address to be read.
  COrv7Obj_Renderer::BindMapTexture(d, reinterpret_cast<void*>(0x401011A));
  EXPECT_EQ(d3d9sim::SamplerState(d, 11, D3DSAMP_ADDRESSU), 3u);
  EXPECT_EQ(d3d9sim::SamplerState(d, 11, D3DSAMP_MAGFILTER), 2u);
}

TEST_F(ObjRendererEngineTest, AReflectionWithoutBothTexturesMasksBit2000) {
  COrv7Actor a;
  uint8_t item[96] = {};
  // The flag mask keeps its bits from one call to the next, so it is reset before a case that
  // expects the bit to be clear.
  QxDrawResetFlagOverride();
  COrv7Obj_Renderer::SetReflections(a);
  EXPECT_EQ(QxDrawGetFlagMask() & 0x2000u, 0u);  // no record: nothing
  a.m_pReflectionItem = item;
  a.m_auTextureKeys[1] = 0x10000001;
  COrv7Obj_Renderer::SetReflections(a);
  EXPECT_EQ(QxDrawGetFlagMask() & 0x2000u, 0x2000u);
  QxDrawResetFlagOverride();
  a.m_auTextureKeys[2] = 0x10000002;
  COrv7Obj_Renderer::SetReflections(a);
  // With keys 1 and 2 both set the bit stays clear; with key 1 alone, as above, it was set.
  EXPECT_EQ(QxDrawGetFlagMask() & 0x2000u, 0u);
  a.m_pReflectionItem = nullptr;
}

// The model's custom colours are the rows of its reflection record (its part of kind 20): the
// hangar's colours replace the coloured rows, and the renderer sets them as the two mask-colour
// matrices (global constants 4 and 5).
TEST_F(ObjRendererEngineTest, TheHangarsColoursReachTheMaskColourConstants) {
  COrv7Actor a;
  float item[24] = {};
  // The record is six rows of four floats, so slot 2 starts at float 8 and slot 5 at float 20.
  // Slots 1, 3 and 4 stay zero and count as uncoloured.
  for (int32_t ch = 0; ch < 3; ++ch) item[ch] = item[8 + ch] = item[20 + ch] = 0.5f;  // slots 0, 2 and 5
  std::memcpy(a.m_afReflection, item, sizeof(item));
  a.m_pReflectionItem = item;
  a.m_auTextureKeys[1] = 0x10000001;
  a.m_auTextureKeys[2] = 0x10000002;
  uint8_t block[60] = {};
  // One word per slot, with red in the top byte, then green, then blue: 0xFF800000 is 1, 128/255,
  // 0. Slot 1 has a colour here, but its row in the record is zero, so it must not appear in the
  // result.
  const uint32_t auWords[6] = {0xFF800000u, 0x11223300u, 0x00FF0000u, 0, 0, 0x0000FF00u};
  std::memcpy(block + 32, auWords, sizeof(auWords));
  ORV::ColourHangarAircraft(&a, block, -1, 0);
  const float afZero[16] = {};
  const QxShaderConstantRecord* p1 = QxShaderRegisterConstant("ORV_mMaskColor1", afZero, 16);
  const QxShaderConstantRecord* p2 = QxShaderRegisterConstant("ORV_mMaskColor2", afZero, 16);
  // The registry's first record (the set-up emptied it) heads the array the global indices link into.
  QxShaderLinkGlobalConstants(QxShaderFindConstant("ORV_mMaskColor1"), QxShaderGetConstantCount());
  QxDrawResetFlagOverride();
  COrv7Obj_Renderer::SetReflections(a);
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  const float* m1 = QxShaderConstantValues(p1);
  const float* m2 = QxShaderConstantValues(p2);
  // Slots 0 to 3 are the rows of the first matrix and slots 4 and 5 the first rows of the second.
  // Slot 2's green is therefore float 9 here, and slot 5's blue is float 6 of the other one.
  const float afWant1[16] = {1.0f, 128.0f / 255.0f, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0};
  const float afWant2[16] = {0, 0, 0, 0, 0, 0, 1.0f, 0};  // slot 4 uncoloured, slot 5 blue; rows 2, 3 zero
  for (int32_t i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(m1[i], afWant1[i]) << "mask colour 1, float " << i;
    EXPECT_FLOAT_EQ(m2[i], afWant2[i]) << "mask colour 2, float " << i;
  }
  // The record is a local declared after the actor and goes out of scope before it, so the actor
  // must not keep the pointer.
  a.m_pReflectionItem = nullptr;
}

TEST_F(ObjRendererEngineTest, WithoutAMapTheCameraOriginIsZero) {
  // Registered with values other than 0, so zeros afterwards show that the renderer really wrote
  // them.
  const float v[4] = {1, 2, 3, 4};
  QxShaderConstantRecord* p = QxShaderRegisterConstant("ORV_vCameraOriginPosition", v, 4);
  ASSERT_NE(p, nullptr);
  COrv7Obj_Renderer r;
  r.SetSceneConstants(COrv7Obj_Renderer::kMaterialTexture);
  const float* out = QxShaderConstantValues(p);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], 0.0f) << i;
}

// The map constants read the committed result block: the map-part specular colour at 148, the
// map-object ambient colour at 152 and direct colour at 156; only while the map has its own
// texture of package item 10 (its lighting switch). The scene's fog values need item 8's.
TEST_F(ObjRendererEngineTest, MapConstantsTakeTheMapColoursOfTheResultBlock) {
  const bool bHadPass = COrv7RenderPass::GetInstance() != nullptr;
  if (!bHadPass) COrv7RenderPass::Create();
  const bool bHadSet = COrv7MapSet::GetInstance() != nullptr;
  COrv7MapSet* set = bHadSet ? COrv7MapSet::GetInstance() : COrv7MapSet::Create();
  COrv7Map::Create();
  float* s2 = set->GetParameterBlock(2, 1);
  // Gives each float its own index as value, so an expected number is also the position it must be
  // read from, and a wrong offset shows itself in the failure message.
  for (int i = 144; i < 204; ++i) s2[i] = static_cast<float>(i);
  const float zero[4] = {};
  const struct {
    const char* pszName;
    float afWant[4];
  } kCases[] = {
      {"ORV_vMapPartsSpecularCol", {148, 149, 150, 151}},
      {"ORV_vMapObjAmbCol", {152, 153, 154, 155}},
      {"ORV_vMapObjDirCol", {156, 157, 158, 159}},
      {"ORV_vMapParamVS", {190, 1, 0, 0}},
      {"ORV_vMapParam2PS", {0, 0, 0, 200}},
  };
  std::vector<QxShaderConstantRecord*> records;
  for (const auto& c : kCases) records.push_back(QxShaderRegisterConstant(c.pszName, zero, 4));
  QxShaderConstantRecord* pCanopy = QxShaderRegisterConstant("ORV_vCanopyParam", zero, 4);
  ASSERT_NE(pCanopy, nullptr);
  COrv7Obj_Renderer r;
  // The first round runs with the presence bytes unset and must leave the constants at 0; the same
  // calls are repeated below after the switches are turned on.
  r.SetMapConstants();
  r.SetSceneConstants(COrv7Obj_Renderer::kMaterialTexture);
  for (size_t n = 0; n < records.size(); ++n) {
    ASSERT_NE(records[n], nullptr) << kCases[n].pszName;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QxShaderConstantValues(records[n])[i], 0.0f) << kCases[n].pszName;
  }
  EXPECT_EQ(QxShaderConstantValues(pCanopy)[0], 0.0f);
  // The presence bytes start at item 4, so items 10 and 8 are at indices 6 and 4.
  g_pMap->m_abTexturePresent[10 - 4] = 1;
  g_pMap->m_abTexturePresent[8 - 4] = 1;
  const float fOldRef = set->GetOceanBlock(1)[8];
  // The fraction checks the conversion to an integer: 64.5 must arrive as an alpha reference of
  // 64.
  set->GetOceanBlock(1)[8] = 64.5f;
  r.SetMapConstants();
  // The ring index is read before the commit, so that the parameters looked up afterwards are the
  // ones this commit stored.
  const uint32_t uRing = QX::Model::GetRenderParamRingIndex();
  QX::Model::CommitRenderParams();
  EXPECT_EQ(QX::Model::GetCommittedRenderParams(uRing)->nAlphaRef, 64u);
  r.SetSceneConstants(COrv7Obj_Renderer::kMaterialTexture);
  EXPECT_EQ(QxShaderConstantValues(pCanopy)[0], 5.0f);
  for (size_t n = 0; n < records.size(); ++n) {
    ASSERT_NE(records[n], nullptr) << kCases[n].pszName;
    const float* out = QxShaderConstantValues(records[n]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], kCases[n].afWant[i]) << kCases[n].pszName << " " << i;
  }
  for (int i = 144; i < 204; ++i) s2[i] = 0.0f;
  set->GetOceanBlock(1)[8] = fOldRef;
  COrv7Map::Destroy();
  if (!bHadSet) COrv7MapSet::Destroy();
  if (!bHadPass) COrv7RenderPass::Destroy();
}

TEST_F(ObjRendererEngineTest, StateRecordsBindTheirTextureToTheirSampler) {
  IDirect3DDevice9* d = QxSystemGetDevice();
  // Packs a sampler number and a texture id into one pointer-sized value, so it can be passed as a
  // callback argument; the next two checks take both parts out again.
  void* p = QxDrawMakeStateRecord(11, 0x87000001u);
  EXPECT_EQ(QxDrawStateRecordKind(p), 11u);
  EXPECT_EQ(QxDrawStateRecordValue(p), 0x87000001u);
  // No texture of that id exists: sampler 11 is left without one, nothing else changes.
  QxDrawStateCallback(d, p);
  EXPECT_EQ(d3d9sim::BoundTexture(d, 11), nullptr);
  QxDrawStateCallback(d, QxDrawMakeStateRecord(40, 1));  // no such sampler: ignored
  // A null device must be tolerated too.
  QxDrawStateCallback(nullptr, p);
}

TEST(ObjRendererMaterial, BlendModesFollowDrawTypeModelDataAndHangar) {
  COrv7Obj_Renderer r;
  COrv7Light::SetMaterialTexture(0);
  ORV::COrv7ActorModelData data;
  const struct {
    int32_t nDrawType;
    uint32_t uDataFlags;
    uint8_t bHangar;
    int32_t nBlend;
  } kCases[] = {{1, 0, 0, 0}, {1, 0, 1, 2}, {0, 0x4000, 1, 0}, {0, 0, 0, 6}, {5, 0, 1, 4}, {6, 0x10, 0, 6}};
  for (const auto& c : kCases) {
    COrv7Actor a;
    a.m_nDrawType = c.nDrawType;
    data.m_uFlags = c.uDataFlags;
    a.m_pModelData = &data;
    r.m_bHangarScene = c.bHangar;
    a.m_uFlags2 = 0x100;
    r.BindMaterial(a, COrv7Obj_Renderer::kMaterialTexture);
    const COrv7Light::SMaterialSelection& m = COrv7Light::GetMaterialSelection();
    EXPECT_EQ(m.nBlendMode, c.nBlend) << c.nDrawType << " " << c.uDataFlags;
    EXPECT_EQ(m.bTwoPass, c.nDrawType == 5 ? 1 : 0);
    EXPECT_EQ(m.uTexture, COrv7Obj_Renderer::kMaterialTexture);
    EXPECT_EQ(QxDrawGetForcedFlags() & 0x10000u, 0x10000u);
    // The translucent variant picks the same blend mode but passes on no texture.
    r.BindTranslucentMaterial(a);
    EXPECT_EQ(COrv7Light::GetMaterialSelection().nBlendMode, c.nBlend);
    EXPECT_EQ(COrv7Light::GetMaterialSelection().uTexture, 0u);
    // The model data belongs to the test and is used again for the next case, so the actor lets go
    // of it before it is destroyed.
    a.m_pModelData = nullptr;
  }
  // The default material: forced flag 0x10000 cleared, blend 6 with the light's own texture.
  COrv7Light::SetMaterialTexture(0x4010200);
  r.BindDefaultMaterial();
  EXPECT_EQ(QxDrawGetForcedFlags() & 0x10000u, 0u);
  EXPECT_EQ(COrv7Light::GetMaterialSelection().nBlendMode, 6);
  EXPECT_EQ(COrv7Light::GetMaterialSelection().uTexture, 0x4010200u);
  COrv7Light::SetMaterialTexture(0);
}

TEST(ObjRendererTranslucent, RequestsReachTheSetOnlyWhileThePassRuns) {
  ORV::COrv7TranslucentModelSet::Create();
  ORV::COrv7TranslucentModelSet* pSet = ORV::COrv7TranslucentModelSet::GetInstance();
  ASSERT_NE(pSet, nullptr);
  COrv7Obj_Renderer r;
  r.DrawTranslucentScene();
  // The pass must leave no order callback behind, or later model drawing would go on sending its
  // requests to the translucent set.
  EXPECT_EQ(QxModelGetOrderCallback(), nullptr);
  EXPECT_EQ(pSet->m_nView, 3);
  EXPECT_EQ(QxModelGetDrawFlags() & 0x40008u, 0u);
  // These two serve merely as addresses for the set to store; they are not real requests.
  int a = 0, b = 0;
  COrv7Obj_Renderer::ForwardTranslucentRequests(reinterpret_cast<QX::Draw::IRequestBase*>(&a),
                                                reinterpret_cast<QX::Draw::IRequestBase*>(&b), 25.0f);
  // A count of 1 also shows that the pass before it added nothing.
  ASSERT_EQ(pSet->GetCount(), 1);
  EXPECT_EQ(pSet->GetItem(0).m_nKind, ORV::COrv7TranslucentModel::kRequests);
  EXPECT_EQ(pSet->GetItem(0).m_pSecond, &b);
  EXPECT_FLOAT_EQ(pSet->GetItem(0).m_fDepth, 25.0f);
  ORV::COrv7TranslucentModelSet::Destroy();
}

// Lock-on outlines: lock-on possible or freshly dying gives 0x10000 on the player's side and
// 0x20000 otherwise; the pulse follows the clock.
class Lockable : public Drawable {
public:
  // Ignores the context and returns the switch, so that lock-on can be chosen separately for each
  // object.
  bool CanLockOn(const int32_t*) override { return bLockable; }
  bool bLockable = false;
};

TEST(ObjRendererOutline, EntryFlagsBySideLockOnAndDeathTimer) {
  Lockable player, friendOne, foe, dying, plain;
  player.m_nSide = friendOne.m_nSide = 1;
  foe.m_nSide = dying.m_nSide = plain.m_nSide = 2;
  friendOne.bLockable = foe.bLockable = true;
  dying.m_deathTimer.Start(5.0f, 1);
  // Leaves the death timer one second into its run. That is within the limit of 2 seconds passed
  // below, so the object counts as freshly dying, but over the limit of 0.5.
  dying.m_deathTimer.Update(1.0f);
  EXPECT_EQ(COrv7Obj_Renderer::GetEntryFlags(friendOne, &player, 2.0f), 0x10000u);
  EXPECT_EQ(COrv7Obj_Renderer::GetEntryFlags(foe, &player, 2.0f), 0x20000u);
  EXPECT_EQ(COrv7Obj_Renderer::GetEntryFlags(plain, &player, 2.0f), 0u);
  EXPECT_EQ(COrv7Obj_Renderer::GetEntryFlags(dying, &player, 2.0f), 0x20000u);
  EXPECT_EQ(COrv7Obj_Renderer::GetEntryFlags(dying, &player, 0.5f), 0u);  // ran for longer
  EXPECT_FLOAT_EQ(COrv7Obj_Renderer::OutlinePulse(0), 1.0f);
  // The clock counts half degrees: 360 is the low point at 180 degrees, and 720 is a full turn
  // back to 1.
  EXPECT_NEAR(COrv7Obj_Renderer::OutlinePulse(360), 0.0f, 1e-6f);  // 180 degrees
  EXPECT_NEAR(COrv7Obj_Renderer::OutlinePulse(720), 1.0f, 1e-6f);  // wraps at 360
}

TEST_F(ObjRendererTest, ShadowFocusFollowsThePlayerAndTakesTheViewCamera) {
  COrv7ShadowMap& sm = *COrv7ShadowMap::GetInstance();
  // Shadow map and camera set are shared, so full copies are taken here and written back at the
  // end.
  const COrv7ShadowMap savedMap = sm;
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const COrv7CameraSet savedCams = cams;
  sm.m_settings.bFocusedPerspective = 1;
  sm.m_nSetupCount = 0;
  // Without a player nothing happens.
  r.SetupShadowFocus();
  EXPECT_EQ(sm.m_nSetupCount, 0);
  DrawablePlayer player;
  ASSERT_GE(m->RegisterObj(&player, -5), 0);
  m->SetPlayer(&player);
  // The focus diameter is twice this radius, hence the 12 below.
  player.actor.SetBoundingRadius(6.0f, 0);
  player.actor.m_vPosition = {1, 2, 3, 1};
  cams.m_aCameras[3].vPosition = {10, 20, 30, 1};
  // Has length 2 on purpose: the checks below expect distances to come out unscaled, so the
  // direction must be normalised on the way.
  cams.m_aCameras[3].vDirection = {0, 0, 2, 0};
  cams.m_afFieldOfView[3] = 0.7f;
  cams.m_afNear[3] = 0.5f;
  cams.m_afFar[3] = 9000.0f;
  r.m_nViewIndex = 3;
  r.SetupShadowFocus();
  EXPECT_EQ(sm.m_nSetupCount, 1);
  EXPECT_FLOAT_EQ(sm.m_settings.fFocusDiameter, 12.0f);
  EXPECT_FLOAT_EQ(sm.m_settings.vFocusPosition.z, 3.0f);  // view 3: the actor's position
  // A reference into the shadow map, so it shows the values of the latest set-up call.
  const COrv7ShadowMap::SFocusInput& in = sm.m_focusInput;
  const float want[4] = {0.7f, 0.7f, 0.5f, 9000.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(in.afProjection[i], want[i]) << i;
  // The eye point carries w 1 and the eye vector w 0, so a translation moves the point but not the
  // vector.
  EXPECT_FLOAT_EQ(in.vEyePoint.y, 20.0f);
  EXPECT_FLOAT_EQ(in.vEyePoint.w, 1.0f);
  EXPECT_FLOAT_EQ(in.vEyeVector.w, 0.0f);
  EXPECT_EQ(in.bDirectionValid, 1);
  // The look-at view: the camera sits at the view origin and looks down +z (the direction
  // points backwards), x to the right of the view's up (0, 1, 0).
  for (const auto& [pt, want] : std::vector<std::pair<zylib::Vector4, zylib::Vector4>>{
           {{10, 20, 30, 1}, {0, 0, 0, 1}}, {{10, 20, 26, 1}, {0, 0, 4, 1}},
           {{10, 23, 30, 1}, {0, 3, 0, 1}}, {{8, 20, 30, 1}, {2, 0, 0, 1}}}) {
    zylib::Vector4 q = pt;
    // For the point (10, 20, 26) the offset from the camera is (0, 0, -4), which becomes z 4. For
    // (8, 20, 30) the offset is x -2, which becomes 2. Both axes are turned round together while y
    // is kept.
    in.mtxDirection.TransformVector4(&q);
    EXPECT_NEAR(q.x, want.x, 1e-4f);
    EXPECT_NEAR(q.y, want.y, 1e-4f);
    EXPECT_NEAR(q.z, want.z, 1e-4f);
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);
  }
  // A direction shorter than 0.01 gives the identity and no valid direction.
  cams.m_aCameras[3].vDirection = {0, 0.005f, 0, 0};
  r.SetupShadowFocus();
  EXPECT_EQ(sm.m_focusInput.bDirectionValid, 0);
  EXPECT_FLOAT_EQ(sm.m_focusInput.mtxDirection.row[1].y, 1.0f);
  m->SetPlayer(nullptr);
  m->UnregisterObj(&player, -1);
  r.m_nViewIndex = 0;
  sm = savedMap;
  cams = savedCams;
}

TEST(ObjRendererInstall, EventsGoToTheirSlotsAndAreResetAgain) {
  COrv7RenderPass pass;
  COrv7Obj_Renderer r;
  // The hooks are shared and may be left over from earlier, so they are cleared to make sure that
  // Install is what fills them.
  ORV::COrv7TranslucentModelSet::Hooks() = {};
  r.Install(&pass);
  for (uint32_t n : {0u, 1u, 3u, 25u, 33u, 81u}) EXPECT_TRUE(pass.PeekEvent(n)->IsActive()) << n;
  const ORV::STranslucentModelHooks& h = ORV::COrv7TranslucentModelSet::Hooks();
  EXPECT_NE(h.pfnApplyLight, nullptr);
  EXPECT_NE(h.pfnLightSetup, nullptr);
  EXPECT_NE(h.pfnSelectLight, nullptr);
  EXPECT_FALSE(pass.PeekEvent(2)->IsActive());
  EXPECT_FALSE(pass.PeekEvent(16)->IsActive());
  // Event 16 is not part of Install and needs this second call.
  r.InstallShadowFocus(&pass);
  EXPECT_TRUE(pass.PeekEvent(16)->IsActive());
  r.Uninstall(&pass);
  for (uint32_t n : {0u, 1u, 3u, 25u, 33u, 81u}) EXPECT_FALSE(pass.PeekEvent(n)->IsActive()) << n;
}

}  // namespace

namespace {

// The player plane with its own actor, a missile slot and a special slot the test owns, and
// the two weapon models its set owns.
class ObjRendererEquipmentTest : public ObjRendererTest {
protected:
  // The plane gets everything it needs to be listed and drawn. The weapon models are allocated
  // with new because the plane's weapon set owns them, whereas the body and both slots belong to
  // the fixture.
  void SetUp() override {
    ObjRendererTest::SetUp();
    plane.m_model.m_pActor = &body;
    body.m_uFlags = 0x400;
    plane.m_uState |= 0x2;
    plane.m_current.m_mtxRotation.SetIdentity();
    // Stands in for the launch points that are missing, so models drawn at the owner must show up
    // here.
    plane.m_current.m_vPosition = {100.0f, 2.0f, 3.0f, 1.0f};
    missile.Initialize();
    special.Initialize();
    plane.m_weapons.m_pMissile = &missile;
    plane.m_weapons.m_pSpecial = &special;
    special.m_nWeaponModel = 1;
    plane.m_weapons.m_apWeaponModels[0] = new COrv7Actor;
    plane.m_weapons.m_apWeaponModels[1] = new COrv7Actor;
  }
  // Slots and body are declared after the plane and are destroyed before it, so the plane must
  // drop its pointers to them first.
  void TearDown() override {
    plane.m_weapons.m_pMissile = plane.m_weapons.m_pSpecial = nullptr;
    plane.m_model.m_pActor = nullptr;
    ObjRendererTest::TearDown();
  }
  int32_t Count(COrv7Actor* p) const {
    int32_t n = 0;
    for (const Drawn& d : rec.draws) n += d.pActor == p ? 1 : 0;
    return n;
  }
  ORV::COrv7ObjPlayerPlane plane;
  COrv7Actor body;
  // Starts with two rails ready, which with the special slot's four gives the six draws expected
  // below.
  COrv7ObjEquipment_Missile missile{6, &plane};
  // Another owner: four launch points at its (missing) owner, type 25 ready on every one.
  COrv7ObjEquipment_Special special{0, 25, nullptr};
};

TEST_F(ObjRendererEquipmentTest, ModelsDrawAtEveryReadyLauncherWithThePassKind) {
  COrv7Actor* pMissileModel = plane.m_weapons.m_apWeaponModels[0];
  COrv7Actor* pSpecialModel = plane.m_weapons.m_apWeaponModels[1];
  // One shared model per slot is moved to each ready launcher and drawn there, so the same actor
  // pointer is recorded several times.
  EXPECT_EQ(r.DrawEquipment(plane, 0), 2 + 4);
  EXPECT_EQ(Count(pMissileModel), 2);
  EXPECT_EQ(Count(pSpecialModel), 4);
  // A rail without its point draws at the owner's locator.
  EXPECT_FLOAT_EQ(pMissileModel->m_vPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(pMissileModel->m_vPosition.z, 3.0f);
  EXPECT_EQ(pMissileModel->m_nRenderPassKind, 0);

  // A fired rail is not drawn; the translucent pass kind reaches the model.
  rec.draws.clear();
  missile.SetLauncherReady(0, false);
  // Taking one rail away leaves one missile and four specials. The second argument is the pass
  // kind, which must reach both the observer and the model.
  EXPECT_EQ(r.DrawEquipment(plane, 2), 1 + 4);
  EXPECT_EQ(rec.draws.front().nKind, 2);
  EXPECT_EQ(pMissileModel->m_nRenderPassKind, 2);

  // A slot without its model, and an object that is no player, draw nothing.
  rec.draws.clear();
  delete plane.m_weapons.m_apWeaponModels[1];
  // Set to null after the delete, so the weapon set neither draws the model nor frees it a second
  // time.
  plane.m_weapons.m_apWeaponModels[1] = nullptr;
  EXPECT_EQ(r.DrawEquipment(plane, 1), 1);
  Drawable other;
  EXPECT_EQ(r.DrawEquipment(other, 0), 0);
}

TEST_F(ObjRendererEquipmentTest, ThePlayerPassDrawsTheEquipmentAfterTheAircraft) {
  ASSERT_GE(m->RegisterObj(&plane, -5), 0);
  m->SetPlayer(&plane);
  m->RefreshSnapshot();
  r.SortDrawList(false);
  r.DrawList(true, false, 0, COrv7Obj_Renderer::FilterAll);
  // The aircraft, then two missiles, then four specials make seven draws, with the equipment
  // following its owner.
  ASSERT_EQ(rec.draws.size(), 1u + 2 + 4);
  EXPECT_EQ(rec.draws[0].pActor, &body);
  EXPECT_EQ(rec.draws[1].pActor, plane.m_weapons.m_apWeaponModels[0]);
  // In draw mode 2 the aircraft draws alone.
  rec.draws.clear();
  body.m_nDrawMode = 2;
  r.DrawList(true, false, 0, COrv7Obj_Renderer::FilterAll);
  EXPECT_EQ(rec.draws.size(), 1u);
  m->SetPlayer(nullptr);
  m->UnregisterObj(&plane, -1);
}

}  // namespace
