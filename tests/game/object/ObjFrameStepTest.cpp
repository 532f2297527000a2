/*
 * Checks the per-frame life of a game object: moving and turning, following a parent, activation,
 * damage and death, target reports, sounds and visibility by flight path. Movement is written to
 * m_next and reaches m_current through UpdateTransform; state changes show up as flag bits and as
 * calls logged by recording fakes. Most tests place objects in the fixture's manager and drive the
 * steps by hand in the order a frame needs them. Global pointers set to locals are cleared before
 * the test returns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/Actor.h"
#include "fakes/ObjectServiceFakes.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/object/core/HudRequests.h"
#include "game/mission/MissionManager.h"
#include "game/object/ObjTestSupport.h"
#include "game/unit/UnitManager.h"
#include "render/RenderTexturePool.h"
#include "sound/SoundObject.h"

using namespace ORV;

namespace {

using FrameStepTest = objtest::ManagerTest;

// Reports itself as a bot, which puts it on the delayed lock-on path of the activation test.
class AutoPilot : public COrv7ObjBase {
public:
  bool IsBot() const override { return true; }
};

// Reads the first three floats of each row from the address of x and compares them with a
// tolerance of 1e-6. The fourth float of a row is not looked at.
void ExpectRows(const zylib::Matrix34& m, const float (&expected)[3][3]) {
  for (int r = 0; r < 3; ++r) {
    const float* row = &m.row[r].x;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(row[c], expected[r][c], 1e-6f) << r << "," << c;
  }
}

}  // namespace

TEST_F(FrameStepTest, RotateTurnsAboutTheObjectsOwnAxes) {
  COrv7ObjBase o;
  o.Rotate({0.0f, 0.0f, 0.0f, 0.0f}, false);
  ExpectRows(o.m_next.m_mtxRotation, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  const float h = 1.5707964f;
  o.Rotate({0.0f, h, 0.0f, 0.0f}, false);  // yaw: rows (c, 0, -s), (0, 1, 0), (s, 0, c)
  ExpectRows(o.m_next.m_mtxRotation, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}});
  o.Rotate({h, 0.0f, 0.0f, 0.0f}, true);  // pitch from the identity: (1, 0, 0), (0, c, s), (0, -s, c)
  ExpectRows(o.m_next.m_mtxRotation, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}});
  o.Rotate({0.0f, 0.0f, h, 0.0f}, true);  // roll: (c, s, 0), (-s, c, 0), (0, 0, 1)
  ExpectRows(o.m_next.m_mtxRotation, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
  // A NaN angle gives the identity. The roll left in m_next by the call before must not survive,
  // nor may NaN get into the matrix.
  o.Rotate({NAN, 0.0f, 0.0f, 0.0f}, false);
  ExpectRows(o.m_next.m_mtxRotation, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});

  // All three angles are far below a quarter turn, where a rotation has one clear set of angles,
  // so they can be read back one by one after the commit.
  o.Rotate({0.3f, 0.5f, 0.2f, 0.0f}, true);
  o.UpdateTransform(true);
  zylib::Vector4 a;
  o.GetRotationAngles(&a);
  EXPECT_NEAR(a.x, 0.3f, 1e-5f);
  EXPECT_NEAR(a.y, 0.5f, 1e-5f);
  EXPECT_NEAR(a.z, 0.2f, 1e-5f);
  EXPECT_EQ(a.w, 0.0f);
}

TEST_F(FrameStepTest, CommitNeedsTheFlagOrAttribute8AndClampsXAndZ) {
  COrv7ObjBase o;
  o.m_vVelocity = {1.0f, 2.0f, 3.0f, 0.0f};
  o.SetNextPosition({70000.0f, 80000.0f, -70000.0f, 1.0f});
  // Neither the argument nor the attribute asks for a commit here, so the position stays in m_next
  // and m_current keeps its zero.
  o.UpdateTransform(false);
  EXPECT_EQ(o.m_current.m_vPosition.x, 0.0f);
  o.m_attribute.m_uFlags = COrv7Obj_Attribute::kListed;
  o.UpdateTransform(false);
  EXPECT_EQ(o.m_current.m_vPosition.x, 65536.0f);
  // Height is not clamped: 80000 passes through, while x and z are cut to plus and minus 65536.
  EXPECT_EQ(o.m_current.m_vPosition.y, 80000.0f);
  EXPECT_EQ(o.m_current.m_vPosition.z, -65536.0f);
  EXPECT_EQ(o.m_vVelocity.x, 1.0f);
  o.m_attribute.m_uFlags = 0;
  // The forced commit also clears the velocity; the commit caused by the attribute left it at 1.
  o.UpdateTransform(true);
  EXPECT_EQ(o.m_vVelocity.x, 0.0f);
}

TEST_F(FrameStepTest, FollowParent) {
  COrv7ObjBase carrier;
  carrier.m_attribute.m_uFlags = 0x3000;
  carrier.SetNextPosition({5.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_TRUE(carrier.FollowParent());  // no flight component: not moved, but placed
  EXPECT_EQ(carrier.m_next.m_vPosition.x, 5.0f);

  COrv7ObjBase parent, child;
  parent.SetNextPosition({10.0f, 20.0f, 30.0f, 1.0f});
  parent.Rotate({0.0f, 1.5707964f, 0.0f, 0.0f}, true);
  child.m_pParent = &parent;
  child.m_attribute.m_uFlags = COrv7Obj_Attribute::kHasParent;
  // The parent's quarter turn maps this offset to (3, 2, -1). Added to the parent's position (10,
  // 20, 30) it gives (13, 22, 29).
  child.m_vAttachOffset = {1.0f, 2.0f, 3.0f, 0.0f};
  EXPECT_FALSE(child.FollowParent());  // the parent is not activated
  parent.Activate();
  EXPECT_TRUE(child.FollowParent());
  // offset.x x row 0 (0, 0, -1) + offset.y x row 1 (0, 1, 0) + offset.z x row 2 (1, 0, 0)
  EXPECT_NEAR(child.m_next.m_vPosition.x, 13.0f, 1e-5f);
  EXPECT_NEAR(child.m_next.m_vPosition.y, 22.0f, 1e-5f);
  EXPECT_NEAR(child.m_next.m_vPosition.z, 29.0f, 1e-5f);
  EXPECT_EQ(child.m_next.m_vPosition.w, 1.0f);
  COrv7ObjBase nobody;
  // This flag alone, with no parent set, makes the call fail instead of leaving the object where
  // it is.
  nobody.m_attribute.m_uFlags = 0x400000;
  EXPECT_FALSE(nobody.FollowParent());
}

TEST_F(FrameStepTest, AChildOfADyingParentDiesWithItsBitsAnd10) {
  fakes::RecordingMissionEvents events;
  COrv7ObjBase parent, child;
  child.m_pParent = &parent;
  child.m_attribute.m_uFlags = COrv7Obj_Attribute::kHasParent;
  parent.Activate();
  child.Activate();
  EXPECT_TRUE(child.UpdateState(0.1f));
  // The parent has no actor and a zero time, so it is gone at once. The child learns of it only in
  // its own next UpdateState.
  parent.Destroy(0x2801, 0.0f);
  EXPECT_FALSE(child.UpdateState(0.1f));
  EXPECT_EQ(child.m_life.m_uFlags & 0x2811u, 0x2811u);
  ASSERT_EQ(events.causes.size(), 2u);
  // The first cause belongs to the parent, the second to the child. The child inherits the
  // parent's life flags without kIgnoreImpacts and adds 0x10, so 0x2801 becomes 0x2811.
  EXPECT_EQ(events.causes[1], (parent.m_life.m_uFlags & ~COrv7Obj_Life::kIgnoreImpacts) | 0x10u);
}

TEST_F(FrameStepTest, DeathTimerEndsInTheStepThatReachesZero) {
  COrv7Actor actor;
  COrv7ObjBase o;
  o.m_nCategory = 4;
  // With an actor attached the object stays activated while it dies; the next test shows that
  // without one it is deactivated inside Destroy.
  o.m_model.m_pActor = &actor;
  o.m_attribute.SetDestroyEffectScale(1.0f);
  o.Activate();
  EXPECT_TRUE(o.Destroy(0x2801, 2.0f));
  EXPECT_TRUE(o.HasState(COrv7ObjBase::kDying));
  EXPECT_EQ(actor.m_nDamageModel, 1);  // the damage model is shown
  // UpdateState returns false from the first dying step on, although the object is still
  // activated. The second half second ends the death within that same call.
  EXPECT_FALSE(o.UpdateState(0.5f));
  EXPECT_TRUE(o.HasState(COrv7ObjBase::kActivated));
  EXPECT_FALSE(o.UpdateState(0.5f));
  EXPECT_FALSE(o.HasState(COrv7ObjBase::kActivated | COrv7ObjBase::kDying));
  EXPECT_FALSE(o.Destroy(0x2801, 0.0f));  // already dead
}

TEST_F(FrameStepTest, DestroyWithoutAnActorDeactivatesAtOnce) {
  fakes::RecordingMissionEvents events;
  COrv7ObjBase o;
  o.Activate();
  EXPECT_TRUE(o.Destroy(0x2801, 0.0f));
  EXPECT_FALSE(o.HasState(COrv7ObjBase::kActivated));
  // The whole log is compared, so the order counts: the destruction is reported before the
  // deactivation, and the completion comes last.
  EXPECT_EQ(events.log, (std::vector<std::string>{"appeared", "destroyed", "deactivated", "completed"}));
}

TEST_F(FrameStepTest, ActivateAndDeactivate) {
  fakes::RecordingMissionEvents events;
  COrv7ObjBase o;
  o.Deactivate();  // never activated: only the sounds stop
  EXPECT_TRUE(events.log.empty());
  o.m_vVelocity = {1.0f, 0.0f, 0.0f, 0.0f};
  o.Activate();
  const uint32_t uState = o.m_uState;
  EXPECT_EQ(uState, COrv7ObjBase::kActive | COrv7ObjBase::kActivated | COrv7ObjBase::kLockOnAllowed);
  EXPECT_EQ(o.m_vVelocity.x, 0.0f);
  // A second Activate changes no state bit and reports nothing, so the object appears only once.
  o.Activate();
  EXPECT_EQ(o.m_uState, uState);
  EXPECT_EQ(events.Count("appeared"), 1);
  o.Deactivate();
  // Deactivate drops kActive and kActivated but leaves kLockOnAllowed standing.
  EXPECT_EQ(o.m_uState, COrv7ObjBase::kLockOnAllowed);
  EXPECT_EQ(events.Count("deactivated"), 1);

  COrv7PlayMode::Set(false, true, false);
  AutoPilot bot;
  bot.Activate();
  EXPECT_TRUE(bot.HasState(COrv7ObjBase::kVersusActivated));
  EXPECT_FALSE(bot.HasState(COrv7ObjBase::kLockOnAllowed));
  // In this mode the lock-on permission comes late: 1.5 s is too early, 2.5 s in total is enough,
  // and the timer stops once the bit is set.
  bot.UpdateState(1.5f);
  EXPECT_FALSE(bot.HasState(COrv7ObjBase::kLockOnAllowed));
  bot.UpdateState(1.0f);
  EXPECT_TRUE(bot.HasState(COrv7ObjBase::kLockOnAllowed));
  EXPECT_FALSE(bot.m_lockOnTimer.IsRunning());
}

TEST_F(FrameStepTest, TargetChangesAreReportedOnceAtPostUpdate) {
  fakes::RecordingMissionEvents events;
  COrv7ObjBase* a = Place(0.0f, 0.0f);
  COrv7ObjBase* t = Place(1.0f, 0.0f);
  m->RegisterObj(a, kObjIdAnyFree);
  m->RegisterObj(t, kObjIdAnyFree);
  a->SetTarget(t);
  // The first PostUpdate reports the change and remembers the target in m_lastTarget; the second
  // finds no difference and stays silent.
  a->PostUpdate(0.1f);
  a->PostUpdate(0.1f);
  EXPECT_EQ(events.Count("target"), 1);
  EXPECT_TRUE(a->m_lastTarget.IsObject(t));
  // Losing the target is a change too, so it is reported as well.
  a->ClearTarget();
  a->PostUpdate(0.1f);
  EXPECT_EQ(events.Count("target"), 2);
}

TEST_F(FrameStepTest, ScriptedExplosionBands) {
  fakes::RecordingArmsManager arms;
  COrv7MissionManager mission;
  mission.m_nTypeValue = 201;
  // The global points at a local manager from here on, so it has to be cleared on the last line of
  // the test.
  g_pMissionManager = &mission;
  COrv7ObjBase* source = Place(100.0f, 200.0f);
  // The explosion's source is found among the registered objects by this name key, which is why
  // the launches below are expected to come from it.
  source->m_attribute.m_uNameKey = CalcCrc32("09_xx_halcyne_01_01");
  m->RegisterObj(source, kObjIdAnyFree);
  COrv7Actor actor;
  COrv7ObjBase target;
  target.m_nCategory = 11;
  target.m_model.m_pActor = &actor;
  struct Row {
    float fDamage, fFrame, fClip;
    bool bLaunch;
  } rows[] = {{3000.0f, 2000.0f, 3000.0f, true}, {2500.0f, 0.0f, 1000.0f, true}, {1000.0f, 1000.0f, 2000.0f, true},
              {999.0f, -1.0f, -1.0f, false}};
  for (const Row& r : rows) {
    arms.launched.clear();
    // -1 marks an untouched actor, so the row that must not react can be told from one that starts
    // at frame 0.
    actor.m_fDamagedFrame = actor.m_fDamagedClipLength = -1.0f;
    // The hits add up otherwise, and a target left dead by one row could not react to the next.
    target.m_life.Restore();
    SArmsImpactData i;
    i.uKind = 1002;
    i.fDamage = r.fDamage;
    target.OnDamage(&i, 0);
    EXPECT_EQ(actor.m_fDamagedFrame, r.fFrame) << r.fDamage;
    EXPECT_EQ(actor.m_fDamagedClipLength, r.fClip) << r.fDamage;
    ASSERT_EQ(arms.launched.size(), r.bLaunch ? 1u : 0u) << r.fDamage;
    if (!r.bLaunch) continue;
    const auto& l = arms.launched[0];
    EXPECT_EQ(l.pSource, source);
    EXPECT_EQ(l.nType, 75);
    EXPECT_EQ(l.fSpeed, 3000.0f);
    EXPECT_EQ(l.position.x, 100.0f);
    EXPECT_EQ(l.position.z, 200.0f);
    EXPECT_EQ(l.position.w, 0.0f);
    EXPECT_EQ(l.fA, -1.0f);
    EXPECT_EQ(l.fB, 0.0f);
    EXPECT_EQ(l.pTarget, nullptr);
    EXPECT_EQ(l.fC, 300.0f);
  }
  g_pMissionManager = nullptr;
}

TEST_F(FrameStepTest, DamageMarksWeaponClassAndDirectionMarkers) {
  fakes::RecordingArmsManager arms;
  COrv7PlayMode::Set(false, true, true);
  objtest::Player p;
  // The impact names only a kind, a damage and a serial. The weapon class 3 expected afterwards
  // has to be found from these.
  SArmsImpactData i;
  i.uKind = 7;
  i.fDamage = 1.0f;
  i.nWeaponSerial = 77;
  // The markers are shared by the whole program, so the test measures the increase and not the
  // value.
  const int32_t nBefore = HudWeaponHitMarkers()[0];
  p.OnDamage(&i, 0);
  EXPECT_EQ(p.m_nLastHitWeaponClass, 3);
  EXPECT_EQ(HudWeaponHitMarkers()[0], nBefore + 1);
  SArmsImpactData k0;
  k0.uKind = 0;
  p.OnDamage(&k0, 0);
  SArmsImpactData k6;
  k6.uKind = 6;
  p.OnDamage(&k6, 0);
  // The two marks add up: the hit of kind 6 does not clear the bit set by kind 0.
  const uint32_t uBoth = COrv7ObjBase::kHitByKind0 | COrv7ObjBase::kHitByKind6;
  EXPECT_EQ(p.m_uState & uBoth, uBoth);
}

TEST_F(FrameStepTest, ReleaseTellsTheArmsManagerAndFireMakesALauncher) {
  fakes::RecordingArmsManager arms;
  {
    COrv7ObjBase o;
    const int nShot = 5;
    o.Fire(&nShot);
    ASSERT_EQ(arms.shots.size(), 1u);
    // The address is compared, which shows that the shot data is handed on as it is and not
    // copied.
    EXPECT_EQ(arms.shots[0], &nShot);
    o.Release();
    EXPECT_EQ(o.m_nGeneration, 255);
    ASSERT_EQ(arms.removed.size(), 1u);
  }
  // An explicit Release does not silence the destructor. The arms manager is told twice about the
  // same object and has to accept that.
  EXPECT_EQ(arms.removed.size(), 2u);  // the destructor releases again
}

TEST_F(FrameStepTest, SoundReferencesAreWeak) {
  struct Sound : COrv7SoundObjectBase {
    void Update() override {}
  };
  // Raw storage lets the test end one sound and build another at the same address, where comparing
  // pointers alone could not tell them apart.
  alignas(Sound) unsigned char storage[sizeof(Sound)];
  Sound* pSound = new (storage) Sound();  // stand-alone, phase 1: active
  COrv7ObjBase o;
  pSound->SetPhase(kTaskFinished);
  o.SetSecondSound(pSound);
  EXPECT_EQ(o.GetSecondSound(), nullptr);  // not active
  // The reference was kept while the sound was inactive and only hidden from the caller, so it
  // becomes visible again.
  pSound->SetPhase(kTaskRunning);
  EXPECT_EQ(o.GetSecondSound(), pSound);
  pSound->~Sound();
  // The new object has the same type and place, so pSound may be used for it, but the reference
  // must notice the change.
  new (storage) Sound();  // the memory holds another sound object now
  EXPECT_EQ(o.GetSecondSound(), nullptr);
  o.SetSecondSound(pSound);
  o.StopSounds();
  EXPECT_EQ(pSound->GetPhase(), kTaskFinished);
  EXPECT_EQ(o.GetSecondSound(), nullptr);
  pSound->~Sound();
}

TEST_F(FrameStepTest, GroundHeightAndUnitFlightPathWithoutData) {
  EXPECT_EQ(COrv7ObjBase::GetGroundHeight({0.0f, 0.0f, 0.0f, 1.0f}), 0.0f);
  COrv7ObjBase o;
  o.m_nUnitId = 4;
  // Both outputs start with values that are plainly wrong, to prove that a failed lookup resets
  // them to null and -1.
  const void* pPath = &o;
  int32_t nEntry = 7;
  EXPECT_FALSE(o.GetUnitFlightPath(&pPath, &nEntry));
  EXPECT_EQ(pPath, nullptr);
  EXPECT_EQ(nEntry, -1);
}

TEST_F(FrameStepTest, PathVisibility) {
  COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase& paths = *COrv7FlightPathDataBase::GetInstance();
  // The database and the unit manager work on these locals themselves, so later changes to flags
  // and keys take effect without adding them again.
  COrv7AsmPath flagged, plain, player;
  flagged.m_nKey = 11;
  flagged.m_uCurrentNodeFlags = 0x80;
  plain.m_nKey = 12;
  player.m_nKey = 90;
  player.m_nCurrentNodeKey = 12;
  player.m_uCurrentNodeFlags = 0x80;
  paths.AddAsmPath(&flagged);
  paths.AddAsmPath(&plain);
  paths.AddAsmPath(&player);
  COrv7Unit a, b;
  a.m_anPathKeys[0] = 12;
  // Unit 1 lists the flagged path in its second slot, so the search must go past the plain path 12
  // in the first.
  a.m_anPathKeys[1] = 11;
  b.m_anPathKeys[0] = 12;
  units.SetUnit(1, &a);
  units.SetUnit(2, &b);
  COrv7ObjBase* hidden = Place(0.0f, 0.0f);
  hidden->m_nCategory = 7;
  hidden->m_nUnitId = 1;
  COrv7ObjBase* seen = Place(0.0f, 0.0f);
  seen->m_nCategory = 9;
  seen->m_nUnitId = 2;
  COrv7ObjBase* other = Place(0.0f, 0.0f);
  other->m_nCategory = 6;  // not a path category
  other->m_nUnitId = 1;
  COrv7ObjBase* container = Place(0.0f, 0.0f);
  container->m_nCategory = 12;
  container->m_nUnitId = 2;
  for (COrv7ObjBase* o : {hidden, seen, other, container}) {
    // A bit that is set beforehand shows the difference between an object that was cleared and one
    // that was passed over: only the one of category 6 keeps it.
    o->m_uState |= COrv7ObjBase::kNotTargetable;
    m->RegisterObj(o, kObjIdAnyFree);
  }
  m->UpdateHiddenByPath();
  EXPECT_EQ(hidden->m_uState, COrv7ObjBase::kHiddenByPath);
  EXPECT_EQ(seen->m_uState, 0u);
  EXPECT_EQ(other->m_uState, COrv7ObjBase::kNotTargetable);
  EXPECT_EQ(container->m_uState, 0u);

  m->UpdateTargetsOfPlayerPath(90);  // no player: nothing
  EXPECT_EQ(hidden->m_uState, COrv7ObjBase::kHiddenByPath);
  objtest::Player* pPlayer = new objtest::Player();
  owned.emplace_back(pPlayer);
  m->RegisterObj(pPlayer, kObjIdAnyFree);
  // Unit 2 no longer lists node key 12, the player's current node, so its two members become
  // untargetable.
  b.m_anPathKeys[0] = 13;
  m->UpdateTargetsOfPlayerPath(90);
  EXPECT_EQ(hidden->m_uState, 0u);  // lists node key 12 and the node is flagged: shown
  EXPECT_EQ(seen->m_uState, COrv7ObjBase::kNotTargetable);
  EXPECT_EQ(container->m_uState, COrv7ObjBase::kNotTargetable);

  hidden->m_uState = COrv7ObjBase::kHiddenByPath;
  m->UpdateHiddenByPathCompletion(11);  // path 11 is flagged but not complete
  EXPECT_EQ(hidden->m_uState, COrv7ObjBase::kHiddenByPath);
  // Completion needs both conditions: the path is fully flagged and the object's unit lists it.
  // Key 13 fails the second one for unit 1, key 11 meets both.
  flagged.m_bAllFlagged = 1;
  m->UpdateHiddenByPathCompletion(13);  // not listed
  EXPECT_EQ(hidden->m_uState, COrv7ObjBase::kHiddenByPath);
  m->UpdateHiddenByPathCompletion(11);
  EXPECT_EQ(hidden->m_uState, 0u);

  units.SetUnit(1, nullptr);
  units.SetUnit(2, nullptr);
  paths.Clear();
}

TEST_F(FrameStepTest, CutsceneTranslationUsesTheCameraSetOrigin) {
  COrv7Actor actor;
  actor.m_uMeshSetFlags = COrv7Actor::kMeshSetReady;
  COrv7ObjBase* o = Place(0.0f, 0.0f);
  o->m_uState = COrv7ObjBase::kActivated;
  o->m_attribute.m_uFlags = COrv7Obj_Attribute::kCutsceneCarried;
  o->m_model.m_pActor = &actor;
  m->RegisterObj(o, kObjIdAnyFree);
  m->SetupAll();
  COrv7CameraSet::GetInstance().m_vOrigin = {10.0f, 20.0f, 30.0f, 1.0f};
  m->TranslateActorsToView(true);
  // The origin is reset before the way back, so TranslateActorsBack has to restore the actor
  // without relying on the current origin. The camera set is shared, so the reset also keeps it
  // clean for other tests.
  COrv7CameraSet::GetInstance().m_vOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(actor.m_vPosition.x, -10.0f);
  EXPECT_EQ(actor.m_vPosition.y, -20.0f);
  EXPECT_EQ(actor.m_vPosition.z, -30.0f);
  m->TranslateActorsBack(true);
  EXPECT_EQ(actor.m_vPosition.x, 0.0f);
}
