// The weapon type table and one template class per weapon type, registered from an explicit list.
#include <new>
#include <type_traits>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ArmsModelTable.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsOwnerData.h"
#include "game/arms/classes/ArmsNpcGuns.h"
#include "game/arms/classes/ArmsOwnLogic.h"
#include "game/arms/classes/ArmsOwnKinds.h"
#include "game/arms/classes/ArmsBehavior_Bomb.h"
#include "game/arms/classes/ArmsBehavior_Bullet.h"
#include "game/arms/classes/ArmsBehavior_Cannon.h"
#include "game/arms/classes/ArmsBehavior_ECM.h"
#include "game/arms/classes/ArmsBehavior_Explosion.h"
#include "game/arms/classes/ArmsBehavior_Flare.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsBehavior_VLSMissile.h"

namespace ORV {
namespace {

// Defines the game's weapon types around one numeric id, which picks the row here, the CArmsClass
// instantiation, the registry slot and the case in ConstructArms. GetArmsTemplate builds one
// static template per type on its first call, and templates hold no state record. ConstructArms
// builds a live weapon in storage the caller provides and binds its behaviour to a record in a
// second block. From there Launch, Update, ApplyBehavior, OnHit and Terminate run through the
// shared base, and some classes add helper calls before or after it. Live weapons of a class share
// a counter, raised on construction and lowered in Terminate.
constexpr SArmsTypeRow kRows[kArmsTypeCount] = {
    {"COrv7Arms_PlayerBullet", 3, 3},  // 0
    {"COrv7Arms_MGP", 3, 18},  // 1
    {"COrv7Arms_7P62mm", 3, 10},  // 2
    {"COrv7Arms_25mm", 3, 3},  // 3
    {"COrv7Arms_40mm", 3, 8},  // 4
    {"COrv7Arms_120mm", 3, 9},  // 5
    {"COrv7Arms_PlayerMissile", 1, 1},  // 6
    {"COrv7Arms_QAAM", 1, 1},  // 7
    {"COrv7Arms_4AAM", 1, 1},  // 8
    {"COrv7Arms_6AAM", 1, 1},  // 9
    {"COrv7Arms_SAAM", 1, 1},  // 10
    {"COrv7Arms_AAM", 1, 13},  // 11
    {"COrv7Arms_LAGM", 1, 1},  // 12
    {"COrv7Arms_4AGM", 1, 11},  // 13
    {"COrv7Arms_BDM", 1, 15},  // 14
    {"COrv7Arms_UGB", 2, 5},  // 15
    {"COrv7Arms_MUGB", 2, 6},  // 16
    {"COrv7Arms_GPB", 2, 7},  // 17
    {"COrv7Arms_RCL", 1, 20},  // 18
    {"COrv7Arms_ECM", 0, 17},  // 19
    {nullptr, 0, 0},  // 20
    {"COrv7Arms_MGHeli", 3, 4},  // 21
    {"COrv7Arms_RCLHeli", 1, 2},  // 22
    {"COrv7Arms_4AGMHeli", 1, 12},  // 23
    {"COrv7Arms_EW1", 1, 27},  // 24
    {"COrv7Arms_ADMM", 1, 20},  // 25
    {"COrv7Arms_EML", 3, 19},  // 26
    {"COrv7Arms_CompactBomb", 2, 16},  // 27
    {"COrv7Arms_NpcBullet", 3, 23},  // 28
    {"COrv7Arms_NpcMissile", 1, 21},  // 29
    {"COrv7Arms_NpcVLS", 1, 21},  // 30
    {"COrv7Arms_NpcRPG", 1, 26},  // 31
    {"COrv7Arms_NpcRPGGunner", 1, 26},  // 32
    {"COrv7Arms_NpcRifle", 3, 22},  // 33
    {"COrv7Arms_NpcRifleGunner", 3, 29},  // 34
    {"COrv7Arms_NpcHSAM", 1, 21},  // 35
    {"COrv7Arms_NpcHSAMHeli", 1, 21},  // 36
    {"COrv7Arms_NpcGunGround", 3, 23},  // 37
    {"COrv7Arms_NpcMissileGround", 1, 21},  // 38
    {"COrv7Arms_NpcCannonHeli", 3, 23},  // 39
    {"COrv7Arms_NpcMissileHeli", 1, 33},  // 40
    {"COrv7Arms_NpcBulletHeli", 3, 24},  // 41
    {"COrv7Arms_NpcGunAsm", 3, 23},  // 42
    {"COrv7Arms_NpcMissileAsm", 1, 21},  // 43
    {"COrv7Arms_NpcGunGunner", 3, 23},  // 44
    {"COrv7Arms_NpcTankCannonHeli", 3, 31},  // 45
    {"COrv7Arms_NpcMassiveBullet", 3, 35},  // 46
    {"COrv7Arms_NpcCIWS", 3, 22},  // 47
    {"COrv7Arms_NpcShipCannon", 1, 36},  // 48
    {"COrv7Arms_NpcTankCannon", 4, 31},  // 49
    {"COrv7Arms_NpcGroundMissile", 4, 21},  // 50
    {"COrv7Arms_NpcGroundMissileHeli", 4, 21},  // 51
    {"COrv7Arms_NpcBomber", 2, 25},  // 52
    {"COrv7Arms_NpcICBM", 0, 0},  // 53
    {"COrv7Arms_NpcRCLGunner", 1, 21},  // 54
    {"COrv7Arms_NpcSAMGunner", 1, 21},  // 55
    {"COrv7Arms_NpcMortarGunner", 4, 21},  // 56
    {"COrv7Arms_NpcRCLHeli", 1, 32},  // 57
    {"COrv7Arms_NpcFlare", 5, 30},  // 58
    {"COrv7Arms_NpcChaff", 5, 0},  // 59
    {"COrv7Arms_NpcTwister", 0, 0},  // 60
    {"COrv7Arms_NpcGunGunship", 3, 0},  // 61
    {"COrv7Arms_NpcAAGunGunship", 3, 22},  // 62
    {"COrv7Arms_NpcSAMGunship", 1, 21},  // 63
    {"COrv7Arms_NpcRPGGunship", 1, 26},  // 64
    {"COrv7Arms_NpcRifleGunship", 3, 0},  // 65
    {nullptr, 0, 0},  // 66
    {nullptr, 0, 0},  // 67
    {nullptr, 0, 0},  // 68
    {nullptr, 0, 0},  // 69
    {nullptr, 0, 0},  // 70
    {"COrv7Arms_Flare", 5, 14},  // 71
    {"COrv7Arms_FlareFighter", 5, 14},  // 72
    {nullptr, 0, 0},  // 73
    {"COrv7Arms_MGms14", 3, 22},  // 74
    {"COrv7Arms_AreaHit", 2, 0},  // 75
};

// Selects a class's live constructor.
struct SArmsLive {};
// Passing this tag makes an object live: it is counted and its behaviour is bound. Without it the
// default constructor builds a template, which does neither.
constexpr SArmsLive kLive{};

// The model of the weapon's type for its owner, as the model table gives it.
COrv7Actor* TableModel(const COrv7ArmsTemplate* pWeapon) {
  // A missing manager, or a manager without a resource, gives a null model, so callers must accept
  // null as an ordinary answer.
  const COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  const COrv7ArmsResource* pResource = pManager ? pManager->GetResource() : nullptr;
  return pResource ? pResource->GetModel(pWeapon) : nullptr;
}
// Picks the source of the model by type id: some missile types go by the owner alone, type 6 by
// the player's aircraft, and the rest by the model table unless their class row rules a model out.
COrv7Actor* KindModel(const COrv7ArmsTemplate* pWeapon, int32_t nType) {
  switch (nType) {
    // These ids skip both the class row and the resource, so a bNoModel mark on their rows has no
    // effect here.
    case 29: case 30: case 38: case 40: case 43: return COrv7ArmsModelTable::GetMissileModel(pWeapon->GetOwner());
    case 6: {
      const COrv7ObjBase* pOwner = pWeapon->GetOwner();
      // Only a player's missile follows the aircraft setting. With another owner, or none, type 6
      // uses the ordinary table model.
      if (!pOwner || !pOwner->IsPlayer()) return TableModel(pWeapon);
      const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
      // Without aircraft information the setting is 0, the same value that out-of-range settings
      // are folded into below.
      const int32_t nSetting =
          pInfo ? pInfo->GetParam(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), 3) : 0;
      // Only 1 to 4 pass through and anything else becomes 0: a setting of 3 asks for model 3,
      // while 5 or -1 asks for model 0.
      return COrv7ArmsModelTable::GetPlayerMissileModel(nSetting >= 1 && nSetting <= 4 ? nSetting : 0);
    }
    default: {
      // Null is returned only when a row exists and has bNoModel set. A type without a row still
      // gets its table model.
      const SArmsClassRow* r = GetArmsClassRow(nType);
      return r && r->bNoModel ? nullptr : TableModel(pWeapon);
    }
  }
}

// A weapon class: its embedded behaviour of one kind, its row of the class table and its live
// counter. A live object builds its family's state record in the state block it is given (none
// for the kinds with code of their own, State void) and keeps its parameter copy there.
template <class Behavior, class State, int32_t Type>
class CArmsClass : public COrv7ArmsTemplate {
public:
  // False only for State void. The constexpr branches below test it, so code that touches the
  // state record isn't compiled for such a class, and m_pState takes the base record type just to
  // have a valid pointer type.
  static constexpr bool kHasState = !std::is_void_v<State>;
  using StatePtr = std::conditional_t<kHasState, State, SArmsBehaviorState>*;

  // The template instance.
  CArmsClass() { Init(); }
  // A live instance around a state block (may be null).
  CArmsClass(SArmsLive, void* pStateBlock) {
    // Must come first: it gives the object its type id and table values before anything else looks
    // at them. The template constructor stops after this step, leaving the counter and the binding
    // alone.
    Init();
    if constexpr (kHasState) {
      // Placement new builds the record in the caller's block and allocates nothing, so the block
      // has to be aligned and must outlive the weapon. The empty parentheses value-initialise the
      // record, which clears leftover bytes from an earlier use unless the record has a
      // constructor of its own.
      if (pStateBlock) m_pState = new (pStateBlock) State();
    }
    // Binding follows the construction of the record because both arguments derive from m_pState.
    // Done earlier, it would hand over two nulls, which is what a weapon without a state block
    // gets. GetStateParams is virtual, but during construction this class's version runs, never
    // one from a derived weapon class.
    m_behavior.Bind(GetStateParams(), m_pState);
    ++s_nLive;
  }
  // Ends the record's lifetime without freeing its block, which still belongs to whoever supplied
  // it. The live counter isn't touched here, so destroying a weapon is no substitute for
  // Terminate.
  ~CArmsClass() override {
    if constexpr (kHasState) {
      if (m_pState) m_pState->~State();
    }
  }
  void Terminate() override {
    // The base part runs before the count drops. Since only the live constructor raises the count,
    // a live weapon has to be terminated exactly once; a second call would take away another
    // weapon's share.
    COrv7ArmsTemplate::Terminate();
    --s_nLive;
  }
  // Type is known at compile time, so the switch in KindModel always takes the same case for a
  // given class. Classes that need another source override this method.
  COrv7Actor* GetModel() const override { return KindModel(this, Type); }
  float GetFloatValue(int32_t nKey) const override { return m_behavior.GetFloatValue(nKey); }
  void GetVectorValue(int32_t nKey, zylib::Vector4* pOut) const override { m_behavior.GetVectorValue(nKey, pOut); }
  void GetMatrixValue(int32_t nKey, zylib::Matrix44* pOut) const override { m_behavior.GetMatrixValue(nKey, pOut); }
  // Both accessors return the embedded behaviour, so the pointer is never null and is valid only
  // as long as the weapon itself.
  COrv7ArmsBehavior* GetBehaviorBase() override { return &m_behavior; }
  COrv7ArmsBehavior* GetBehavior() override { return &m_behavior; }
  const void* GetParams() const override {
    // This is the type's shared block 0, not the weapon's own copy, which GetStateParams returns.
    // It is null when the type has no parameter area.
    const SArmsParamArea* pArea = GetArmsParamArea(Type);
    return pArea ? pArea->Block(0) : nullptr;
  }
  const void* GetDefaultParams() const override { return GetParams(); }
  int32_t CreateEffect(uint32_t uPhase, COrv7ArmsEffectObj* pEffect) override {
    // A type without a class row is passed on as kNone, so CreateArmsEffect is called in either
    // case and its result is returned unchanged.
    const SArmsClassRow* r = GetArmsClassRow(Type);
    return CreateArmsEffect(r ? r->eFactory : EArmsFactoryKind::kNone, this, uPhase, pEffect);
  }
  void* GetStateParams() override {
    if constexpr (kHasState) {
      // The weapon's private parameter copy lives inside its state record. Templates and weapons
      // built without a block have no copy and return null.
      return m_pState ? m_pState->auParams : nullptr;
    } else {
      return nullptr;
    }
  }
  // Null for a template, for a live weapon built without a block, and for a class whose State is
  // void.
  void* GetBehaviorState() override { return m_pState; }
  const char* GetName() const override {
    // The class table's name wins, and kRows supplies one only when the type has no class row.
    const SArmsClassRow* r = GetArmsClassRow(Type);
    return r ? r->pszName : kRows[Type].pszClass;
  }
  // Counts this class alone: the static belongs to one combination of behaviour, state and type,
  // so types 0 and 1 count separately although both use the bullet behaviour.
  int32_t GetLiveCount() const override { return s_nLive; }
  // Rebuilds the weapon's private parameters from the type's area and the owner's data, then
  // applies the side effects the rule reports: flag changes, an aim offset and a shift in
  // position. For a class with State void it does nothing.
  void ResetParams() override {
    if constexpr (kHasState) {
      const SArmsClassRow* r = GetArmsClassRow(Type);
      const SArmsParamArea* pArea = GetArmsParamArea(Type);
      // Leaves parameters, flags and position as they were when there is no rule, no source area
      // or no record to write to, the last being the case for a template.
      if (!r || !pArea || !m_pState) return;
      // The capacity is counted in 32-bit words to match GetArmsBlockWords. If auParams took 256
      // bytes, kWords would be 64 and a block of 65 words would be refused.
      constexpr int32_t kWords = static_cast<int32_t>(sizeof(m_pState->auParams) / sizeof(uint32_t));
      // Keeps an oversized block from being written past the end of auParams. The whole reset is
      // dropped instead of being cut short, so the previous parameters remain.
      if (GetArmsBlockWords(pArea->eKind) > kWords) return;
      SArmsOwnerData owner;
      // Owner data has to be gathered before the rule runs, since ApplyArmsReset takes it as
      // input. It lives on the stack and is collected anew on every reset.
      GatherArmsOwnerData(*this, &owner);
      SArmsResetResult res;
      ApplyArmsReset(r->eRule, *pArea, owner, m_pState->auParams, &res);
      // Bits are set before they are cleared, so a bit named in both masks ends up clear. With
      // flags 0x1, set 0x6 and clear 0x2, the middle value is 0x7 and the result 0x5.
      m_uFlags = (m_uFlags | res.uSetFlags) & ~res.uClearFlags;
      // Checked at compile time for each state type. Records whose view has no aimOffset drop this
      // block, so a reported aim offset is ignored for them and the shared template still
      // compiles.
      if constexpr (requires { m_pState->view.aimOffset; }) {
        if (res.bAimOffset) {
          m_pState->view.aimOffset = {res.afAimOffset[0], res.afAimOffset[1], res.afAimOffset[2], res.afAimOffset[3]};
        }
      }
      // Starting from m_current discards any uncommitted value in m_next, and the rest of the
      // locator is carried over. An offset of (0, -2, 0) on a position (10, 50, 5) commits (10,
      // 48, 5). Each reset that reports a move shifts the weapon again, so repeated resets add up.
      if (res.bMove) {
        m_next = m_current;
        m_next.m_vPosition.x += res.afOffset[0];
        m_next.m_vPosition.y += res.afOffset[1];
        m_next.m_vPosition.z += res.afOffset[2];
        // The position is a point in homogeneous coordinates, so w is fixed at 1 and takes no part
        // in the offset.
        m_next.m_vPosition.w = 1.0f;
        CommitTransform();
      }
    }
  }

  // Embedded by value, so it is built before the constructor body calls Bind and is still alive
  // when the destructor body ends the state record.
  Behavior m_behavior;
  // Points into the separate state block, not into the weapon. The weapon runs the record's
  // destructor but doesn't own the memory.
  StatePtr m_pState = nullptr;
  // A plain integer without a lock or atomic access, so construction and termination of one class
  // must not run on several threads at once.
  static inline int32_t s_nLive = 0;

private:
  // Shared by both constructors, so a template already knows its id when RegisterArmsTemplate
  // reads it to choose a slot. Type 52, for example, takes arms class 2 and sound kind 25 from its
  // row.
  void Init() {
    m_nTypeId = Type;
    m_nArmsClass = kRows[Type].nArmsClass;
    m_nSoundKind = kRows[Type].nSoundKind;
  }
};

}  // namespace

// Pattern for the plain weapon classes: the three template arguments are the whole definition. The
// using line inherits the live constructor, while the implicit default constructor calls the base
// one and makes the template. The last argument must match the row in kRows and the case in
// ConstructArms, as nothing checks that they agree.
class COrv7Arms_PlayerBullet : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 0> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_MGP : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 1> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_7P62mm : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 2> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_25mm : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 3> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_40mm : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 4> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_120mm : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 5> {
public:
  using CArmsClass::CArmsClass;
};
// The id 6 matters beyond the table row: KindModel has a case of its own for it, which picks the
// model by the player's aircraft.
class COrv7Arms_PlayerMissile : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 6> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_QAAM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 7> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_4AAM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 8> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_6AAM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 9> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_SAAM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 10> {
public:
  using CArmsClass::CArmsClass;
  void Update(float fDelta) override {
    // Runs ahead of the base update, so whatever it changes in the behaviour already counts in
    // this frame's step and not in the next one.
    SaamUpdate(*this, m_behavior);
    CArmsClass::Update(fDelta);
  }
};
class COrv7Arms_AAM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 11> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_LAGM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 12> {
public:
  using CArmsClass::CArmsClass;
  void Launch(const SArmsSpawnRecord& spawn) override {
    // The base launch comes first, so LagmLaunch works on a weapon that already holds its launch
    // state and can adjust it without being overwritten.
    CArmsClass::Launch(spawn);
    LagmLaunch(*this);
  }
};
class COrv7Arms_4AGM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 13> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_BDM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 14> {
public:
  using CArmsClass::CArmsClass;
  // Releases m_bdm while the weapon's base part and state record still exist, as a derived
  // destructor runs before the base one. It also runs at program exit for the static template, so
  // BdmRelease must cope with data that never went through BdmLaunch.
  ~COrv7Arms_BDM() override { BdmRelease(&m_bdm); }
  void Launch(const SArmsSpawnRecord& spawn) override {
    // BdmLaunch needs the launched weapon, and it fills the data that the steps in Update go on
    // using.
    CArmsClass::Launch(spawn);
    BdmLaunch(*this, &m_bdm);
  }
  void Update(float fDelta) override {
    // The order matters: BdmStep prepares this frame with the elapsed time, the base update then
    // acts on it, and BdmAfterUpdate sees the outcome. Swapping the first two would delay the
    // effect of the step by a frame.
    BdmStep(*this, &m_bdm, fDelta);
    CArmsClass::Update(fDelta);
    BdmAfterUpdate(*this, m_bdm);
  }
  // Kept per weapon from launch to destruction. It sits inside the weapon object, so its size
  // counts towards the weapon block limit checked below.
  SArmsBdmData m_bdm;
};
class COrv7Arms_UGB : public CArmsClass<COrv7ArmsBehavior_Bomb, SArmsBombState, 15> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_MUGB : public CArmsClass<COrv7ArmsBehavior_Bomb, SArmsBombState, 16> {
public:
  using CArmsClass::CArmsClass;
  void Launch(const SArmsSpawnRecord& spawn) override {
    CArmsClass::Launch(spawn);
    // Fills m_mugb once the base launch is done. OnHit later passes the same data on, which is how
    // values from the launch reach the impact.
    MugbLaunch(*this, &m_mugb);
  }
  void OnHit(COrv7ObjBase* pObj, const zylib::Vector4& hit, int32_t nValue, float fValue, int32_t nNotify) override {
    // The base handles the hit first, so MugbOnHit acts on a weapon whose own hit handling is
    // complete.
    CArmsClass::OnHit(pObj, hit, nValue, fValue, nNotify);
    MugbOnHit(*this, m_mugb);
  }
  SArmsMugbData m_mugb;
};
class COrv7Arms_GPB : public CArmsClass<COrv7ArmsBehavior_Bomb, SArmsBombState, 17> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_RCL : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 18> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_ECM : public CArmsClass<COrv7ArmsBehavior_ECM, SArmsEcmState, 19> {
public:
  using CArmsClass::CArmsClass;
  // No model, whatever the class row and the model table say, because KindModel is never asked.
  COrv7Actor* GetModel() const override { return nullptr; }
};
class COrv7Arms_MGHeli : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 21> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_RCLHeli : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 22> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_4AGMHeli : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 23> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_EW1 : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 24> {
public:
  using CArmsClass::CArmsClass;
  void ApplyBehavior(float fDelta) override {
    // The base behaviour is applied first, so Ew1ApplyBehavior sees this frame's result.
    CArmsClass::ApplyBehavior(fDelta);
    Ew1ApplyBehavior(*this, &m_bBlastLeft);
  }
  // Passed by pointer, so it carries a value from one ApplyBehavior call to the next. It starts at
  // 0 on construction, and Launch isn't overridden here to reset it.
  uint8_t m_bBlastLeft = 0;
};
// Launch and Update are both wrapped around the shared missile code, with m_admm carrying the
// class's own data between them.
class COrv7Arms_ADMM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 25> {
public:
  using CArmsClass::CArmsClass;
  COrv7Actor* GetModel() const override { return nullptr; }
  void Launch(const SArmsSpawnRecord& spawn) override {
    // The caller's record is const, so the preparation works on a copy and the caller's values
    // stay as they were.
    SArmsSpawnRecord copy = spawn;
    AdmmPrepareLaunch(&m_admm, &copy);
    // Launches from the prepared copy. Passing the original spawn here would lose the changes made
    // by AdmmPrepareLaunch.
    CArmsClass::Launch(copy);
    AdmmFinishLaunch(*this, &m_admm);
  }
  void Update(float fDelta) override {
    // The weapon's own update is finished before AdmmUpdate runs, so that step works from this
    // frame's state and not the last one's.
    CArmsClass::Update(fDelta);
    AdmmUpdate(*this, &m_admm, fDelta);
  }
  SArmsAdmmData m_admm;
};
class COrv7Arms_EML : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 26> {
public:
  using CArmsClass::CArmsClass;
  // Overrides the table lookup, so this weapon returns no model for any owner.
  COrv7Actor* GetModel() const override { return nullptr; }
};
class COrv7Arms_CompactBomb : public CArmsClass<COrv7ArmsBehavior_Bomb, SArmsBombState, 27> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcBullet : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 28> {
public:
  using CArmsClass::CArmsClass;
};
// KindModel lists id 29 among the types whose model comes from the owner through GetMissileModel,
// so the type's class row isn't consulted for it.
class COrv7Arms_NpcMissile : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 29> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcVLS : public CArmsClass<COrv7ArmsBehavior_VLSMissile, SArmsVlsMissileState, 30> {
public:
  using CArmsClass::CArmsClass;
  void ResetParams() override {
    // The base reset writes the general parameters first, and the owner's weapon record for this
    // salvo index is applied on top. In the other order the base reset would overwrite those
    // values.
    CArmsClass::ResetParams();
    // An early return inside the base reset doesn't end this method, so the record has to be
    // tested again. With a record present, VlsResetParams runs even when the base found no rule or
    // area.
    if (!m_pState) return;
    VlsResetParams(*this, GetOwnerWeaponRecord(m_ownerHandle.Get(), m_uSalvoIndex), m_pState->auParams,
                   &m_pState->view);
  }
};
class COrv7Arms_NpcRPG : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 31> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcRPGGunner : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 32> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcRifle : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 33> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcRifleGunner : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 34> {
public:
  using CArmsClass::CArmsClass;
};
// Id 35 isn't on KindModel's missile list, so its model follows the class row and the model table,
// unlike type 29.
class COrv7Arms_NpcHSAM : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 35> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcHSAMHeli : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 36> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcGunGround : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 37> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcMissileGround : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 38> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcCannonHeli : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 39> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcMissileHeli : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 40> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcBulletHeli : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 41> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcGunAsm : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 42> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcMissileAsm : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 43> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcGunGunner : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 44> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcTankCannonHeli : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 45> {
public:
  using CArmsClass::CArmsClass;
};
// Built on the missile behaviour and arms class 1, despite the name. Its extra data in m_shell
// ties the overrides together: ResetParams hands it out to be filled, Launch reads the aim offset
// from it and Update steps it.
class COrv7Arms_NpcShipCannon : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 48> {
public:
  using CArmsClass::CArmsClass;
  void Launch(const SArmsSpawnRecord& spawn) override {
    CArmsClass::Launch(spawn);
    // Written after the base launch so that the shell's own aim offset is the one that stands when
    // ShipCannonAfterLaunch runs. That helper is called even without a state record and receives
    // null in that case.
    if (m_pState) m_pState->view.aimOffset = m_shell.aimOffset;
    ShipCannonAfterLaunch(*this, m_pState);
  }
  void ResetParams() override {
    CArmsClass::ResetParams();
    if (!m_pState) return;
    // The returned mask names the flags to clear, so 0 leaves them alone. The helper finishes
    // before m_uFlags is read for the assignment, so flag changes it makes itself are kept unless
    // the mask covers them.
    m_uFlags &= ~ShipCannonResetParams(*this, GetOwnerWeaponRecord(m_ownerHandle.Get(), m_uSalvoIndex),
                                       m_pState->auParams, &m_pState->view, &m_shell);
  }
  void Update(float fDelta) override {
    // Set again ahead of every base update, so the bit is present during that update even if a
    // reset or another step has rewritten the view flags.
    if (m_pState) m_pState->view.uFlags |= kMslOffsetInVelocityFrame;
    CArmsClass::Update(fDelta);
    // Runs after the base update and so works on the state that update left behind, using the same
    // elapsed time.
    ShipCannonStep(*this, m_behavior, &m_shell, fDelta);
  }
  SArmsShipCannonData m_shell;
};
// Types 49, 50, 51 and 56 share the cannon behaviour and arms class 4. The sound kind is
// independent of that: 50, 51 and 56 use 21, as many missile types do.
class COrv7Arms_NpcTankCannon : public CArmsClass<COrv7ArmsBehavior_Cannon, SArmsCannonState, 49> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcGroundMissile : public CArmsClass<COrv7ArmsBehavior_Cannon, SArmsCannonState, 50> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcGroundMissileHeli : public CArmsClass<COrv7ArmsBehavior_Cannon, SArmsCannonState, 51> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcBomber : public CArmsClass<COrv7ArmsBehavior_Bomb, SArmsBombState, 52> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcRCLGunner : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 54> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcSAMGunner : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 55> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcMortarGunner : public CArmsClass<COrv7ArmsBehavior_Cannon, SArmsCannonState, 56> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcRCLHeli : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 57> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcFlare : public CArmsClass<COrv7ArmsBehavior_Flare, SArmsFlareState, 58> {
public:
  using CArmsClass::CArmsClass;
};
// Shares behaviour and state type with types 58, 71 and 72, but its own id makes it a separate
// instantiation with a separate live counter.
class COrv7Arms_NpcChaff : public CArmsClass<COrv7ArmsBehavior_Flare, SArmsFlareState, 59> {
public:
  using CArmsClass::CArmsClass;
};
// The one class here with State void. Its state block goes unused, m_pState stays null and
// ResetParams does nothing. Its own data is m_beam, and the overrides replace most of the shared
// handling with Twister helpers.
class COrv7Arms_NpcTwister : public CArmsClass<COrv7ArmsBehavior, void, 60> {
public:
  using CArmsClass::CArmsClass;
  bool IsFinished() const override { return TwisterIsFinished(*this, m_beam); }
  void Launch(const SArmsSpawnRecord& spawn) override {
    // Calls COrv7Arms directly, passing over any Launch in the template layers between.
    // TwisterLaunch follows because it needs the launched weapon and its owner handle and salvo
    // index.
    COrv7Arms::Launch(spawn);
    TwisterLaunch(*this, GetOwnerWeaponRecord(m_ownerHandle.Get(), m_uSalvoIndex), &m_beam);
  }
  void Terminate() override {
    // Takes no weapon argument, so it can't tell which instance is ending. The base call after it
    // is still required, as that is where the live count drops.
    TwisterTerminate();
    CArmsClass::Terminate();
  }
  // The base update isn't called, so whatever this weapon does each frame has to happen in
  // TwisterUpdate.
  void Update(float fDelta) override { TwisterUpdate(*this, &m_beam, fDelta); }
  void ApplyBehavior(float /*fDelta*/) override { TwisterApply(*this, &m_beam); }
  // The hit details are ignored and the weapon is only marked finished, so repeated hits change
  // nothing more.
  void OnHit(COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override { m_uFlags |= kFinished; }
  // A plain copy with no further work, so a position written to m_next takes effect exactly as
  // given.
  void CommitTransform() override { m_current = m_next; }
  void GetLocator(zylib::CZyLocator* pOut) const override { COrv7Arms::GetLocator(pOut); }
  // Points at the weapon's own locator and not at a copy: the contents change with the next
  // CommitTransform, and the pointer ends with the weapon.
  const zylib::CZyLocator* GetState() const override { return &m_current; }
  SArmsTwisterData m_beam;
};
class COrv7Arms_NpcGunGunship : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 61> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcAAGunGunship : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 62> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcSAMGunship : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 63> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcRPGGunship : public CArmsClass<COrv7ArmsBehavior_Missile, SArmsMissileState, 64> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_NpcRifleGunship : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 65> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_Flare : public CArmsClass<COrv7ArmsBehavior_Flare, SArmsFlareState, 71> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_FlareFighter : public CArmsClass<COrv7ArmsBehavior_Flare, SArmsFlareState, 72> {
public:
  using CArmsClass::CArmsClass;
};
class COrv7Arms_MGms14 : public CArmsClass<COrv7ArmsBehavior_Bullet, SArmsBulletState, 74> {
public:
  using CArmsClass::CArmsClass;
  // Goes straight to the model table, so a bNoModel mark on this type's class row wouldn't hide
  // its model as it would through KindModel.
  COrv7Actor* GetModel() const override { return TableModel(this); }
};
// Carries arms class 2 like the bomb types but runs on the explosion behaviour, so the arms class
// alone doesn't tell which behaviour a weapon has.
class COrv7Arms_AreaHit : public CArmsClass<COrv7ArmsBehavior_Explosion, SArmsExplosionState, 75> {
public:
  using CArmsClass::CArmsClass;
  // Always answers -1 without touching the effect object or asking the effect factory.
  int32_t CreateEffect(uint32_t /*uPhase*/, COrv7ArmsEffectObj* /*pEffect*/) override { return -1; }
};

// Placement new checks neither size nor alignment, so these compile-time checks stand in for it.
// An object larger than kBlockSize would run over its block, and one needing 32-byte alignment
// could land on a wrong address. The #c puts the class name into the message.
#define ORV_ARMS_FITS(c)                                                              \
  static_assert(sizeof(c) <= COrv7ArmsManager::kBlockSize, #c " exceeds a weapon block"); \
  static_assert(alignof(c) <= 16, #c " needs more than the block alignment");
// Adding a data member to a weapon class, or to a behaviour it embeds, can break the build at its
// line here. State records don't count towards this limit, as they have their own block and their
// own checks further down.
ORV_ARMS_FITS(COrv7Arms_PlayerBullet)
ORV_ARMS_FITS(COrv7Arms_MGP)
ORV_ARMS_FITS(COrv7Arms_7P62mm)
ORV_ARMS_FITS(COrv7Arms_25mm)
ORV_ARMS_FITS(COrv7Arms_40mm)
ORV_ARMS_FITS(COrv7Arms_120mm)
ORV_ARMS_FITS(COrv7Arms_PlayerMissile)
ORV_ARMS_FITS(COrv7Arms_QAAM)
ORV_ARMS_FITS(COrv7Arms_4AAM)
ORV_ARMS_FITS(COrv7Arms_6AAM)
ORV_ARMS_FITS(COrv7Arms_SAAM)
ORV_ARMS_FITS(COrv7Arms_AAM)
ORV_ARMS_FITS(COrv7Arms_LAGM)
ORV_ARMS_FITS(COrv7Arms_4AGM)
ORV_ARMS_FITS(COrv7Arms_BDM)
ORV_ARMS_FITS(COrv7Arms_UGB)
ORV_ARMS_FITS(COrv7Arms_MUGB)
ORV_ARMS_FITS(COrv7Arms_GPB)
ORV_ARMS_FITS(COrv7Arms_RCL)
ORV_ARMS_FITS(COrv7Arms_ECM)
ORV_ARMS_FITS(COrv7Arms_MGHeli)
ORV_ARMS_FITS(COrv7Arms_RCLHeli)
ORV_ARMS_FITS(COrv7Arms_4AGMHeli)
ORV_ARMS_FITS(COrv7Arms_EW1)
ORV_ARMS_FITS(COrv7Arms_ADMM)
ORV_ARMS_FITS(COrv7Arms_EML)
ORV_ARMS_FITS(COrv7Arms_CompactBomb)
ORV_ARMS_FITS(COrv7Arms_NpcBullet)
ORV_ARMS_FITS(COrv7Arms_NpcMissile)
ORV_ARMS_FITS(COrv7Arms_NpcVLS)
ORV_ARMS_FITS(COrv7Arms_NpcRPG)
ORV_ARMS_FITS(COrv7Arms_NpcRPGGunner)
ORV_ARMS_FITS(COrv7Arms_NpcRifle)
ORV_ARMS_FITS(COrv7Arms_NpcRifleGunner)
ORV_ARMS_FITS(COrv7Arms_NpcHSAM)
ORV_ARMS_FITS(COrv7Arms_NpcHSAMHeli)
ORV_ARMS_FITS(COrv7Arms_NpcGunGround)
ORV_ARMS_FITS(COrv7Arms_NpcMissileGround)
ORV_ARMS_FITS(COrv7Arms_NpcCannonHeli)
ORV_ARMS_FITS(COrv7Arms_NpcMissileHeli)
ORV_ARMS_FITS(COrv7Arms_NpcBulletHeli)
ORV_ARMS_FITS(COrv7Arms_NpcGunAsm)
ORV_ARMS_FITS(COrv7Arms_NpcMissileAsm)
ORV_ARMS_FITS(COrv7Arms_NpcGunGunner)
ORV_ARMS_FITS(COrv7Arms_NpcTankCannonHeli)
ORV_ARMS_FITS(COrv7Arms_NpcMassiveBullet)
ORV_ARMS_FITS(COrv7Arms_NpcCIWS)
ORV_ARMS_FITS(COrv7Arms_NpcShipCannon)
ORV_ARMS_FITS(COrv7Arms_NpcTankCannon)
ORV_ARMS_FITS(COrv7Arms_NpcGroundMissile)
ORV_ARMS_FITS(COrv7Arms_NpcGroundMissileHeli)
ORV_ARMS_FITS(COrv7Arms_NpcBomber)
ORV_ARMS_FITS(COrv7Arms_NpcICBM)
ORV_ARMS_FITS(COrv7Arms_NpcRCLGunner)
ORV_ARMS_FITS(COrv7Arms_NpcSAMGunner)
ORV_ARMS_FITS(COrv7Arms_NpcMortarGunner)
ORV_ARMS_FITS(COrv7Arms_NpcRCLHeli)
ORV_ARMS_FITS(COrv7Arms_NpcFlare)
ORV_ARMS_FITS(COrv7Arms_NpcChaff)
ORV_ARMS_FITS(COrv7Arms_NpcTwister)
ORV_ARMS_FITS(COrv7Arms_NpcGunGunship)
ORV_ARMS_FITS(COrv7Arms_NpcAAGunGunship)
ORV_ARMS_FITS(COrv7Arms_NpcSAMGunship)
ORV_ARMS_FITS(COrv7Arms_NpcRPGGunship)
ORV_ARMS_FITS(COrv7Arms_NpcRifleGunship)
ORV_ARMS_FITS(COrv7Arms_Flare)
ORV_ARMS_FITS(COrv7Arms_FlareFighter)
ORV_ARMS_FITS(COrv7Arms_MGms14)
ORV_ARMS_FITS(COrv7Arms_AreaHit)
#undef ORV_ARMS_FITS
#define ORV_ARMS_STATE_FITS(s)                                                          \
  static_assert(sizeof(s) <= COrv7ArmsManager::kBlockSize, #s " exceeds a state block"); \
  static_assert(alignof(s) == 16 && COrv7ArmsManager::kBlockSize % 16 == 0, #s " misaligned");
ORV_ARMS_STATE_FITS(SArmsMissileState)
ORV_ARMS_STATE_FITS(SArmsVlsMissileState)
ORV_ARMS_STATE_FITS(SArmsBulletState)
ORV_ARMS_STATE_FITS(SArmsBombState)
ORV_ARMS_STATE_FITS(SArmsCannonState)
ORV_ARMS_STATE_FITS(SArmsFlareState)
ORV_ARMS_STATE_FITS(SArmsEcmState)
ORV_ARMS_STATE_FITS(SArmsExplosionState)
#undef ORV_ARMS_STATE_FITS

namespace {
// Every weapon class's template, in type order.
void RegisterAllTemplates() {
  // Each template is a function-local static, so it is built when control first reaches it and its
  // address stays valid until program exit. Default construction keeps it out of the live count.
  // Registration goes by the id inside the object, so the order of these lines has no effect on
  // the slots.
  static COrv7Arms_PlayerBullet s_playerbullet;
  RegisterArmsTemplate(&s_playerbullet);
  static COrv7Arms_MGP s_mgp;
  RegisterArmsTemplate(&s_mgp);
  static COrv7Arms_7P62mm s_7p62mm;
  RegisterArmsTemplate(&s_7p62mm);
  static COrv7Arms_25mm s_25mm;
  RegisterArmsTemplate(&s_25mm);
  static COrv7Arms_40mm s_40mm;
  RegisterArmsTemplate(&s_40mm);
  static COrv7Arms_120mm s_120mm;
  RegisterArmsTemplate(&s_120mm);
  static COrv7Arms_PlayerMissile s_playermissile;
  RegisterArmsTemplate(&s_playermissile);
  static COrv7Arms_QAAM s_qaam;
  RegisterArmsTemplate(&s_qaam);
  static COrv7Arms_4AAM s_4aam;
  RegisterArmsTemplate(&s_4aam);
  static COrv7Arms_6AAM s_6aam;
  RegisterArmsTemplate(&s_6aam);
  static COrv7Arms_SAAM s_saam;
  RegisterArmsTemplate(&s_saam);
  static COrv7Arms_AAM s_aam;
  RegisterArmsTemplate(&s_aam);
  static COrv7Arms_LAGM s_lagm;
  RegisterArmsTemplate(&s_lagm);
  static COrv7Arms_4AGM s_4agm;
  RegisterArmsTemplate(&s_4agm);
  static COrv7Arms_BDM s_bdm;
  RegisterArmsTemplate(&s_bdm);
  static COrv7Arms_UGB s_ugb;
  RegisterArmsTemplate(&s_ugb);
  static COrv7Arms_MUGB s_mugb;
  RegisterArmsTemplate(&s_mugb);
  static COrv7Arms_GPB s_gpb;
  RegisterArmsTemplate(&s_gpb);
  static COrv7Arms_RCL s_rcl;
  RegisterArmsTemplate(&s_rcl);
  static COrv7Arms_ECM s_ecm;
  RegisterArmsTemplate(&s_ecm);
  // Id 20 has an empty row and no class, so the list goes from 19 to 21 and slot 20 stays null.
  static COrv7Arms_MGHeli s_mgheli;
  RegisterArmsTemplate(&s_mgheli);
  static COrv7Arms_RCLHeli s_rclheli;
  RegisterArmsTemplate(&s_rclheli);
  static COrv7Arms_4AGMHeli s_4agmheli;
  RegisterArmsTemplate(&s_4agmheli);
  static COrv7Arms_EW1 s_ew1;
  RegisterArmsTemplate(&s_ew1);
  static COrv7Arms_ADMM s_admm;
  RegisterArmsTemplate(&s_admm);
  static COrv7Arms_EML s_eml;
  RegisterArmsTemplate(&s_eml);
  static COrv7Arms_CompactBomb s_compactbomb;
  RegisterArmsTemplate(&s_compactbomb);
  static COrv7Arms_NpcBullet s_npcbullet;
  RegisterArmsTemplate(&s_npcbullet);
  static COrv7Arms_NpcMissile s_npcmissile;
  RegisterArmsTemplate(&s_npcmissile);
  static COrv7Arms_NpcVLS s_npcvls;
  RegisterArmsTemplate(&s_npcvls);
  static COrv7Arms_NpcRPG s_npcrpg;
  RegisterArmsTemplate(&s_npcrpg);
  static COrv7Arms_NpcRPGGunner s_npcrpggunner;
  RegisterArmsTemplate(&s_npcrpggunner);
  static COrv7Arms_NpcRifle s_npcrifle;
  RegisterArmsTemplate(&s_npcrifle);
  static COrv7Arms_NpcRifleGunner s_npcriflegunner;
  RegisterArmsTemplate(&s_npcriflegunner);
  static COrv7Arms_NpcHSAM s_npchsam;
  RegisterArmsTemplate(&s_npchsam);
  static COrv7Arms_NpcHSAMHeli s_npchsamheli;
  RegisterArmsTemplate(&s_npchsamheli);
  static COrv7Arms_NpcGunGround s_npcgunground;
  RegisterArmsTemplate(&s_npcgunground);
  static COrv7Arms_NpcMissileGround s_npcmissileground;
  RegisterArmsTemplate(&s_npcmissileground);
  static COrv7Arms_NpcCannonHeli s_npccannonheli;
  RegisterArmsTemplate(&s_npccannonheli);
  static COrv7Arms_NpcMissileHeli s_npcmissileheli;
  RegisterArmsTemplate(&s_npcmissileheli);
  static COrv7Arms_NpcBulletHeli s_npcbulletheli;
  RegisterArmsTemplate(&s_npcbulletheli);
  static COrv7Arms_NpcGunAsm s_npcgunasm;
  RegisterArmsTemplate(&s_npcgunasm);
  static COrv7Arms_NpcMissileAsm s_npcmissileasm;
  RegisterArmsTemplate(&s_npcmissileasm);
  static COrv7Arms_NpcGunGunner s_npcgungunner;
  RegisterArmsTemplate(&s_npcgungunner);
  static COrv7Arms_NpcTankCannonHeli s_npctankcannonheli;
  RegisterArmsTemplate(&s_npctankcannonheli);
  static COrv7Arms_NpcMassiveBullet s_npcmassivebullet;
  RegisterArmsTemplate(&s_npcmassivebullet);
  static COrv7Arms_NpcCIWS s_npcciws;
  RegisterArmsTemplate(&s_npcciws);
  static COrv7Arms_NpcShipCannon s_npcshipcannon;
  RegisterArmsTemplate(&s_npcshipcannon);
  static COrv7Arms_NpcTankCannon s_npctankcannon;
  RegisterArmsTemplate(&s_npctankcannon);
  static COrv7Arms_NpcGroundMissile s_npcgroundmissile;
  RegisterArmsTemplate(&s_npcgroundmissile);
  static COrv7Arms_NpcGroundMissileHeli s_npcgroundmissileheli;
  RegisterArmsTemplate(&s_npcgroundmissileheli);
  static COrv7Arms_NpcBomber s_npcbomber;
  RegisterArmsTemplate(&s_npcbomber);
  static COrv7Arms_NpcICBM s_npcicbm;
  RegisterArmsTemplate(&s_npcicbm);
  static COrv7Arms_NpcRCLGunner s_npcrclgunner;
  RegisterArmsTemplate(&s_npcrclgunner);
  static COrv7Arms_NpcSAMGunner s_npcsamgunner;
  RegisterArmsTemplate(&s_npcsamgunner);
  static COrv7Arms_NpcMortarGunner s_npcmortargunner;
  RegisterArmsTemplate(&s_npcmortargunner);
  static COrv7Arms_NpcRCLHeli s_npcrclheli;
  RegisterArmsTemplate(&s_npcrclheli);
  static COrv7Arms_NpcFlare s_npcflare;
  RegisterArmsTemplate(&s_npcflare);
  static COrv7Arms_NpcChaff s_npcchaff;
  RegisterArmsTemplate(&s_npcchaff);
  static COrv7Arms_NpcTwister s_npctwister;
  RegisterArmsTemplate(&s_npctwister);
  static COrv7Arms_NpcGunGunship s_npcgungunship;
  RegisterArmsTemplate(&s_npcgungunship);
  static COrv7Arms_NpcAAGunGunship s_npcaagungunship;
  RegisterArmsTemplate(&s_npcaagungunship);
  static COrv7Arms_NpcSAMGunship s_npcsamgunship;
  RegisterArmsTemplate(&s_npcsamgunship);
  static COrv7Arms_NpcRPGGunship s_npcrpggunship;
  RegisterArmsTemplate(&s_npcrpggunship);
  static COrv7Arms_NpcRifleGunship s_npcriflegunship;
  RegisterArmsTemplate(&s_npcriflegunship);
  // Ids 66 to 70 have no class either, and 73 is skipped further on. GetArmsTemplate returns null
  // for all of them.
  static COrv7Arms_Flare s_flare;
  RegisterArmsTemplate(&s_flare);
  static COrv7Arms_FlareFighter s_flarefighter;
  RegisterArmsTemplate(&s_flarefighter);
  static COrv7Arms_MGms14 s_mgms14;
  RegisterArmsTemplate(&s_mgms14);
  static COrv7Arms_AreaHit s_areahit;
  RegisterArmsTemplate(&s_areahit);
}

// Indexed by type id. The table holds plain pointers and owns nothing, so a registered template
// must live as long as lookups can happen.
COrv7ArmsTemplate* g_apTemplates[kArmsTypeCount];
// Like the table, it is initialised before any dynamic initialisation, so RegisterArmsTemplate may
// be called from another static's constructor.
bool g_bTableCleared = false;
}  // namespace

const SArmsTypeRow* GetArmsTypeRow(int32_t nType) {
  // Rejects ids outside the table, such as -1, with null. An unused id inside it, such as 20,
  // still yields a valid row whose pszClass is null, so callers must test the name as well as the
  // pointer.
  return nType >= 0 && nType < kArmsTypeCount ? &kRows[nType] : nullptr;
}

void RegisterArmsTemplate(COrv7ArmsTemplate* pTemplate) {
  // Clears the table on the first call only; clearing on later calls would wipe the templates
  // already registered. This happens before the null test, so even a null argument triggers it.
  if (!g_bTableCleared) {
    for (COrv7ArmsTemplate*& p : g_apTemplates) p = nullptr;
    g_bTableCleared = true;
  }
  if (!pTemplate) return;
  const int32_t nType = pTemplate->m_nTypeId;
  // An id outside the table is silently ignored. A second template with the same id replaces the
  // first, and the first isn't destroyed.
  if (nType >= 0 && nType < kArmsTypeCount) g_apTemplates[nType] = pTemplate;
}

COrv7ArmsTemplate* GetArmsTemplate(int32_t nType) {
  // Initialising a local static runs the registration once, and the language makes other threads
  // wait until it is done. The comma expression only supplies a value to store. Neither
  // RegisterAllTemplates nor a template constructor may call GetArmsTemplate, as re-entering this
  // initialisation is undefined. A template registered earlier under one of the listed ids is
  // replaced at this point.
  static const bool s_bBuilt = (RegisterAllTemplates(), true);
  (void)s_bBuilt;
  // Null covers both an id outside the table and an id without a template, so callers can't tell
  // the two apart.
  return nType >= 0 && nType < kArmsTypeCount ? g_apTemplates[nType] : nullptr;
}

// Builds the weapon inside pStorage, which must offer kBlockSize bytes at 16-byte alignment, as
// the checks above assume. The caller keeps both blocks and has to end the weapon by calling its
// destructor, not delete. The state block must stay in place until then. A null pStateBlock is
// accepted by the classes built on CArmsClass and leaves them without a state record.
COrv7Arms* ConstructArms(int32_t nType, void* pStorage, void* pStateBlock) {
  if (!pStorage) return nullptr;
  switch (nType) {
    case 0: return new (pStorage) COrv7Arms_PlayerBullet(kLive, pStateBlock);
    case 1: return new (pStorage) COrv7Arms_MGP(kLive, pStateBlock);
    case 2: return new (pStorage) COrv7Arms_7P62mm(kLive, pStateBlock);
    case 3: return new (pStorage) COrv7Arms_25mm(kLive, pStateBlock);
    case 4: return new (pStorage) COrv7Arms_40mm(kLive, pStateBlock);
    case 5: return new (pStorage) COrv7Arms_120mm(kLive, pStateBlock);
    case 6: return new (pStorage) COrv7Arms_PlayerMissile(kLive, pStateBlock);
    case 7: return new (pStorage) COrv7Arms_QAAM(kLive, pStateBlock);
    case 8: return new (pStorage) COrv7Arms_4AAM(kLive, pStateBlock);
    case 9: return new (pStorage) COrv7Arms_6AAM(kLive, pStateBlock);
    case 10: return new (pStorage) COrv7Arms_SAAM(kLive, pStateBlock);
    case 11: return new (pStorage) COrv7Arms_AAM(kLive, pStateBlock);
    case 12: return new (pStorage) COrv7Arms_LAGM(kLive, pStateBlock);
    case 13: return new (pStorage) COrv7Arms_4AGM(kLive, pStateBlock);
    case 14: return new (pStorage) COrv7Arms_BDM(kLive, pStateBlock);
    case 15: return new (pStorage) COrv7Arms_UGB(kLive, pStateBlock);
    case 16: return new (pStorage) COrv7Arms_MUGB(kLive, pStateBlock);
    case 17: return new (pStorage) COrv7Arms_GPB(kLive, pStateBlock);
    case 18: return new (pStorage) COrv7Arms_RCL(kLive, pStateBlock);
    case 19: return new (pStorage) COrv7Arms_ECM(kLive, pStateBlock);
    case 21: return new (pStorage) COrv7Arms_MGHeli(kLive, pStateBlock);
    case 22: return new (pStorage) COrv7Arms_RCLHeli(kLive, pStateBlock);
    case 23: return new (pStorage) COrv7Arms_4AGMHeli(kLive, pStateBlock);
    case 24: return new (pStorage) COrv7Arms_EW1(kLive, pStateBlock);
    case 25: return new (pStorage) COrv7Arms_ADMM(kLive, pStateBlock);
    case 26: return new (pStorage) COrv7Arms_EML(kLive, pStateBlock);
    case 27: return new (pStorage) COrv7Arms_CompactBomb(kLive, pStateBlock);
    case 28: return new (pStorage) COrv7Arms_NpcBullet(kLive, pStateBlock);
    case 29: return new (pStorage) COrv7Arms_NpcMissile(kLive, pStateBlock);
    case 30: return new (pStorage) COrv7Arms_NpcVLS(kLive, pStateBlock);
    case 31: return new (pStorage) COrv7Arms_NpcRPG(kLive, pStateBlock);
    case 32: return new (pStorage) COrv7Arms_NpcRPGGunner(kLive, pStateBlock);
    case 33: return new (pStorage) COrv7Arms_NpcRifle(kLive, pStateBlock);
    case 34: return new (pStorage) COrv7Arms_NpcRifleGunner(kLive, pStateBlock);
    case 35: return new (pStorage) COrv7Arms_NpcHSAM(kLive, pStateBlock);
    case 36: return new (pStorage) COrv7Arms_NpcHSAMHeli(kLive, pStateBlock);
    case 37: return new (pStorage) COrv7Arms_NpcGunGround(kLive, pStateBlock);
    case 38: return new (pStorage) COrv7Arms_NpcMissileGround(kLive, pStateBlock);
    case 39: return new (pStorage) COrv7Arms_NpcCannonHeli(kLive, pStateBlock);
    case 40: return new (pStorage) COrv7Arms_NpcMissileHeli(kLive, pStateBlock);
    case 41: return new (pStorage) COrv7Arms_NpcBulletHeli(kLive, pStateBlock);
    case 42: return new (pStorage) COrv7Arms_NpcGunAsm(kLive, pStateBlock);
    case 43: return new (pStorage) COrv7Arms_NpcMissileAsm(kLive, pStateBlock);
    case 44: return new (pStorage) COrv7Arms_NpcGunGunner(kLive, pStateBlock);
    case 45: return new (pStorage) COrv7Arms_NpcTankCannonHeli(kLive, pStateBlock);
    // This class and those of cases 47 and 53 have live constructors that take just the state
    // block, so no kLive tag is passed.
    case 46: return new (pStorage) COrv7Arms_NpcMassiveBullet(pStateBlock);
    case 47: return new (pStorage) COrv7Arms_NpcCIWS(pStateBlock);
    case 48: return new (pStorage) COrv7Arms_NpcShipCannon(kLive, pStateBlock);
    case 49: return new (pStorage) COrv7Arms_NpcTankCannon(kLive, pStateBlock);
    case 50: return new (pStorage) COrv7Arms_NpcGroundMissile(kLive, pStateBlock);
    case 51: return new (pStorage) COrv7Arms_NpcGroundMissileHeli(kLive, pStateBlock);
    case 52: return new (pStorage) COrv7Arms_NpcBomber(kLive, pStateBlock);
    case 53: return new (pStorage) COrv7Arms_NpcICBM(pStateBlock);
    case 54: return new (pStorage) COrv7Arms_NpcRCLGunner(kLive, pStateBlock);
    case 55: return new (pStorage) COrv7Arms_NpcSAMGunner(kLive, pStateBlock);
    case 56: return new (pStorage) COrv7Arms_NpcMortarGunner(kLive, pStateBlock);
    case 57: return new (pStorage) COrv7Arms_NpcRCLHeli(kLive, pStateBlock);
    case 58: return new (pStorage) COrv7Arms_NpcFlare(kLive, pStateBlock);
    case 59: return new (pStorage) COrv7Arms_NpcChaff(kLive, pStateBlock);
    // The block is passed for uniformity, but a class with State void builds nothing in it.
    case 60: return new (pStorage) COrv7Arms_NpcTwister(kLive, pStateBlock);
    case 61: return new (pStorage) COrv7Arms_NpcGunGunship(kLive, pStateBlock);
    case 62: return new (pStorage) COrv7Arms_NpcAAGunGunship(kLive, pStateBlock);
    case 63: return new (pStorage) COrv7Arms_NpcSAMGunship(kLive, pStateBlock);
    case 64: return new (pStorage) COrv7Arms_NpcRPGGunship(kLive, pStateBlock);
    case 65: return new (pStorage) COrv7Arms_NpcRifleGunship(kLive, pStateBlock);
    case 71: return new (pStorage) COrv7Arms_Flare(kLive, pStateBlock);
    case 72: return new (pStorage) COrv7Arms_FlareFighter(kLive, pStateBlock);
    case 74: return new (pStorage) COrv7Arms_MGms14(kLive, pStateBlock);
    case 75: return new (pStorage) COrv7Arms_AreaHit(kLive, pStateBlock);
    // Reached for ids without a class, such as 20, 66 to 70 and 73, and for ids outside the table.
    // Nothing has been built in either block, so the caller can reuse both without running a
    // destructor.
    default: return nullptr;
  }
}

}  // namespace ORV
