// The weapon effect test of the player's own weapons.
#include <gtest/gtest.h>

#include "game/world/EffectQueries.h"
#include "game/object/core/ObjBase.h"

namespace {
// Differs from the plain base object only in answering true to IsPlayer.
class Player : public ORV::COrv7ObjBase {
public:
  bool IsPlayer() const override { return true; }
};
}  // namespace

TEST(EffectQueries, ThePlayersWeaponEffectsOfOtherKindsAreRefused) {
  Player player;
  ORV::COrv7ObjBase npc;
  for (int32_t k : {3, 4, 5, 12, 15, 17, 24}) EXPECT_TRUE(IsArmsEffectAllowed(&player, k)) << k;
  // 6, 13 and 25 each sit one past an accepted kind; -1 covers a negative one.
  for (int32_t k : {0, 1, 6, 13, 25, -1}) EXPECT_FALSE(IsArmsEffectAllowed(&player, k)) << k;
  // Kind 1, refused to the player above, passes for a non-player and for null.
  EXPECT_TRUE(IsArmsEffectAllowed(&npc, 1));
  EXPECT_TRUE(IsArmsEffectAllowed(nullptr, 1));
}
