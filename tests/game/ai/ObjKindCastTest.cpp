// The guarded downcasts by object kind (and the player's by IsPlayer).
#include <gtest/gtest.h>

#include <memory>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/ai/bot/ObjBotAircraft.h"
#include "game/ai/bot/ObjBotHeli.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjGround.h"
#include "game/object/ObjHeli.h"
#include "game/object/ObjHuman.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerGunner.h"
#include "game/object/ObjPlayerGunnerGunship.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/ObjPlayerPlane.h"

namespace {

using namespace ORV;

// Which kinds each cast accepts, over every kind 0..35.
template <class T>
std::vector<int32_t> Accepted() {
  std::vector<int32_t> out;
  // A real T under every kind, so an accepted cast is a valid downcast.
  const auto pObj = std::make_unique<T>();
  COrv7ObjBase* pBase = pObj.get();
  // One object is retagged on each pass, so only m_nKind varies between calls while the dynamic
  // type stays T.
  for (int32_t k = 0; k <= 35; ++k) {
    pBase->m_nKind = k;
    const COrv7ObjBase* c = pBase;
    // The mutable and const overloads must agree for every kind, on rejection as well as on
    // acceptance; going through const void* lets the two results be compared as plain addresses.
    EXPECT_EQ(static_cast<const void*>(T::Cast(pBase)), static_cast<const void*>(T::Cast(c))) << k;
    if (T::Cast(pBase)) {
      EXPECT_EQ(T::Cast(pBase), pObj.get()) << k;
      out.push_back(k);
    }
  }
  // The static_cast picks the overload, since a bare nullptr would fit both pointer types.
  EXPECT_EQ(T::Cast(static_cast<COrv7ObjBase*>(nullptr)), nullptr);
  EXPECT_EQ(T::Cast(static_cast<const COrv7ObjBase*>(nullptr)), nullptr);
  return out;
}

using V = std::vector<int32_t>;

TEST(ObjKindCastTest, EachCastAcceptsItsKindsOnly) {
  // Kinds are pushed in ascending order and vector equality is order-sensitive, so each expected
  // list must be ascending too. The parentheses keep the commas inside the braces from splitting
  // the macro's arguments.
  EXPECT_EQ(Accepted<COrv7ObjOnlineAircraft>(), (V{13, 15, 27}));
  EXPECT_EQ(Accepted<COrv7ObjOnlineHeli>(), (V{14, 16, 29}));
  // Accepted sets may overlap: 26 passes here and in the COrv7ObjBotAircraft cast below, while 8
  // passes only here.
  EXPECT_EQ(Accepted<COrv7ObjAircraftNpc2>(), (V{8, 26}));
  EXPECT_EQ(Accepted<COrv7ObjPlayerPlane>(), (V{3}));
  EXPECT_EQ(Accepted<COrv7ObjPlayerHeli>(), (V{4}));
  EXPECT_EQ(Accepted<COrv7ObjPlayerGunner>(), (V{5}));
  EXPECT_EQ(Accepted<COrv7ObjPlayerGunnerGunship>(), (V{6}));
  EXPECT_EQ(Accepted<COrv7ObjGround>(), (V{9}));
  // Kind 28 is not accepted here, although the COrv7ObjBotHeli cast takes it.
  EXPECT_EQ(Accepted<COrv7ObjHeli>(), (V{10}));
  EXPECT_EQ(Accepted<COrv7ObjAsmContainer>(), (V{12}));
  EXPECT_EQ(Accepted<COrv7ObjOtherPlayerPlane>(), (V{13}));
  EXPECT_EQ(Accepted<COrv7ObjOtherPlayerHeli>(), (V{14}));
  EXPECT_EQ(Accepted<COrv7ObjOnlineGround>(), (V{17}));
  EXPECT_EQ(Accepted<COrv7ObjHuman>(), (V{19}));
  EXPECT_EQ(Accepted<COrv7ObjBotAircraft>(), (V{26}));
  EXPECT_EQ(Accepted<COrv7ObjOnlineBotAircraft>(), (V{27}));
  EXPECT_EQ(Accepted<COrv7ObjBotHeli>(), (V{28}));
  EXPECT_EQ(Accepted<COrv7ObjOnlineBotHeli>(), (V{29}));
}

TEST(ObjKindCastTest, ThePlayerCastAsksTheObjectAndCastKindComparesTheKind) {
  COrv7ObjBase base;
  base.m_nKind = kObjKindPlayer;
  EXPECT_EQ(COrv7ObjPlayer::Cast(&base), nullptr);  // by IsPlayer, not by kind
  COrv7ObjPlayerPlane plane;
  // Passing the plane as its base type makes the cast recover the derived object from a base
  // pointer.
  EXPECT_EQ(COrv7ObjPlayer::Cast(static_cast<COrv7ObjBase*>(&plane)), &plane);
  EXPECT_EQ(COrv7ObjPlayer::Cast(static_cast<const COrv7ObjBase*>(&plane)), &plane);
  EXPECT_EQ(COrv7ObjPlayer::Cast(static_cast<COrv7ObjBase*>(nullptr)), nullptr);
  base.m_nKind = 26;
  EXPECT_EQ(COrv7Obj::CastKind(&base, 26), &base);
  // CastKind matches one exact number: an object of kind 26 fails for 8, even though
  // COrv7ObjAircraftNpc2::Cast accepts both.
  EXPECT_EQ(COrv7Obj::CastKind(&base, 8), nullptr);
  EXPECT_EQ(COrv7Obj::CastKind(static_cast<const COrv7Obj*>(nullptr), 26), nullptr);
}

}  // namespace
