// The special-weapon icon row: positions, the fade and slide after a shot, dim icons, icon objects.
#include <gtest/gtest.h>

#include <memory>

#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/hud/HudArmsIcon.h"
#include "ui/HudLayoutData.h"
#include "game/hud/HudParameter.h"
#include "ui/HudRenderer.h"
#include "HudFlightRecorder.h"
#include "HudTestBlocks.h"
#include "HudTestEnv.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using hudtest::DrawCall;
using hudtest::Flying;
using hudtest::Pilot;

class HudArmsIconTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    renderer = std::make_unique<COrv7HudRenderer>();
    renderer->Initialize();
    SetHudLayoutLanguage("EN");
    // Kept as a member because the renderer is given its address: the bytes live until TearDown
    // has released the renderer.
    layout = hudtest::HudBlock({{501, hudtest::Record({{"EN", {hudtest::SpriteItem(0, 0, 0)}}})}});
    renderer->GetDrawObjects().Register(layout.data(), static_cast<uint32_t>(layout.size()), nullptr);
    slot.m_nWeaponType = 5;
    PutSelected(pilot.m_weapons, &slot, 1);
  }
  void TearDown() override {
    renderer->Finalize();
    renderer.reset();
    HudTest::TearDown();
  }
  void Missiles(int32_t n, int32_t nReady) {
    slot.m_nLauncherCount = n;
    // Fills every launcher of the fake, not just the first n, so no reload value is left from an
    // earlier call and a count of 40 cannot run past the array.
    for (int32_t i = 0; i < CEquipmentSlotFake::kMaxLaunchers; ++i)
      slot.m_afReload[i] = i < nReady ? 1.0f : 0.5f;
  }
  std::vector<DrawCall> Drawn() {
    rec.calls.clear();
    icons.Draw();
    return rec.Of(DrawCall::kObject);
  }

  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::DrawRecorder rec;
  std::unique_ptr<COrv7HudRenderer> renderer;
  hudtest::Bytes layout;
  CEquipmentSlotFake slot;
  Pilot pilot;
  COrv7HudArmsIcon icons;
};

// Icons stand 14 px apart and the row is centred on x 640: the first of four lies at 640 - 1.5 *
// 14 = 619.
TEST_F(HudArmsIconTest, FourMissilesSitAtTheirPlaces) {
  Flying flying(&pilot);
  Missiles(4, 4);
  icons.Update(0.016f);
  const std::vector<DrawCall> d = Drawn();
  ASSERT_EQ(d.size(), 4u);
  const float afX[4] = {619.0f, 633.0f, 647.0f, 661.0f};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(d[i].at.x, afX[i]);
    EXPECT_FLOAT_EQ(d[i].at.y, 390.0f);
    EXPECT_TRUE(d[i].bVirtual);
    EXPECT_EQ(d[i].nLayer, 2);
    EXPECT_EQ(d[i].uObject, 417u);
  }
}

// The fade takes 0.6 s. At 0.3 s the icon has risen 6 of its 12 px and has half its alpha; the
// next step stops at 0.5999 s, just before the end. The slide then starts at 14 px and relaxes by
// 120 px per second: 12.8 after 0.01 s, 0.8 after another 0.1 s, and then it is held at 0 instead
// of going negative.
TEST_F(HudArmsIconTest, ShotFadesRisingTwelveThenTheRowSlidesAndRelaxes) {
  Flying flying(&pilot);
  Missiles(4, 4);
  icons.Update(0.1f);
  const uint32_t uAlpha = Drawn()[0].uColour >> 24;
  Missiles(4, 3);
  icons.Update(0.3f);
  EXPECT_EQ(icons.m_aEntries[0].nState, COrv7HudArmsIcon::kFading);
  std::vector<DrawCall> d = Drawn();
  EXPECT_FLOAT_EQ(d[0].at.y, 390.0f - 6.0f);
  EXPECT_EQ(d[0].uColour >> 24, uAlpha / 2);
  icons.Update(0.2999f);
  d = Drawn();
  EXPECT_NEAR(d[0].at.y, 390.0f - 12.0f, 0.01f);
  EXPECT_FLOAT_EQ(icons.m_fSlide, 0.0f);

  // The fade ends: the row slides 14 px (less this frame's relaxing) and closes up.
  icons.Update(0.01f);
  EXPECT_NEAR(icons.m_fSlide, 14.0f - 1.2f, 1e-4f);
  d = Drawn();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_NEAR(d[0].at.x, 619.0f + 12.8f, 1e-3f);
  EXPECT_FLOAT_EQ(d[0].at.y, 390.0f);
  // With the fired entry gone the others move up, and the launcher that is still reloading takes
  // the last place.
  EXPECT_EQ(icons.m_aEntries[3].nState, COrv7HudArmsIcon::kNotReady);
  icons.Update(0.1f);
  EXPECT_NEAR(icons.m_fSlide, 0.8f, 1e-4f);
  icons.Update(0.1f);
  EXPECT_FLOAT_EQ(icons.m_fSlide, 0.0f);
}

TEST_F(HudArmsIconTest, NotReadyMissilesDrawDimAtThirtyPercent) {
  Flying flying(&pilot);
  Missiles(4, 2);
  icons.Update(0.016f);
  const std::vector<DrawCall> d = Drawn();
  ASSERT_EQ(d.size(), 4u);
  const uint32_t uFull = d[0].uColour >> 24;
  EXPECT_EQ(d[1].uObject, 417u);
  EXPECT_EQ(d[2].uObject, 422u);
  EXPECT_EQ(d[3].uObject, 422u);
  EXPECT_EQ(d[2].uColour >> 24, static_cast<uint32_t>(static_cast<float>(uFull) * 0.3f));
  EXPECT_EQ(d[2].uColour & 0xFFFFFFu, d[0].uColour & 0xFFFFFFu);
}

TEST_F(HudArmsIconTest, LockedCandidatesTakeTheAlertColour) {
  Flying flying(&pilot);
  Missiles(4, 4);
  pilot.m_lockon.m_nCandidates = 3;
  pilot.m_lockon.m_aCandidates[0].bLocked = 1;
  pilot.m_lockon.m_aCandidates[2].bLocked = 1;
  icons.Update(0.016f);
  EXPECT_EQ(icons.m_uLocked, 2u);
  // Colour goes by the number of locks, not by which candidates hold them: candidates 0 and 2 are
  // locked, yet icons 0 and 1 take the alert colour.
  const std::vector<DrawCall> d = Drawn();
  const COrv7HudParameter& p = hud->GetParameter();
  EXPECT_EQ(d[0].uColour, p.m_uAlertColour);
  EXPECT_EQ(d[1].uColour, p.m_uAlertColour);
  EXPECT_EQ(d[2].uColour, p.m_uNormalColour);
}

TEST_F(HudArmsIconTest, KindMissingFromTheAircraftUsesTheFirstObjects) {
  Flying flying(&pilot);
  Missiles(2, 1);
  slot.m_nWeaponType = 99;
  // These are the values from construction; the objects for the weapon kind are looked up in
  // Update, so a Draw before the first Update would use them.
  EXPECT_EQ(icons.m_nIconObject, 406);
  EXPECT_EQ(icons.m_nDimIconObject, 421);
  icons.Update(0.016f);
  EXPECT_EQ(icons.m_nIconObject, 417);
  EXPECT_EQ(icons.m_nDimIconObject, 422);
}

TEST_F(HudArmsIconTest, MissileCountBeyondTheEntriesStopsAtTwelve) {
  Flying flying(&pilot);
  Missiles(40, 12);
  icons.Update(0.016f);
  EXPECT_EQ(Drawn().size(), 12u);
}

// Leaving slot 1 in mid-fade must drop the fading entry at once, or it would be left over when the
// row returns. Slot 2 stays selected for the kind 17 part, and flag 0x4000 is then tested without
// an Update, so Draw itself has to read it.
TEST_F(HudArmsIconTest, OtherSlotHidesTheRowAndEndsFades) {
  Flying flying(&pilot);
  Missiles(4, 4);
  icons.Update(0.1f);
  Missiles(4, 3);
  icons.Update(0.1f);
  PutSelected(pilot.m_weapons, &slot, 2);
  icons.Update(0.1f);
  EXPECT_EQ(icons.m_bShown, 0);
  EXPECT_EQ(icons.m_aEntries[0].nState, COrv7HudArmsIcon::kGone);
  EXPECT_TRUE(Drawn().empty());
  // Kind 17 shows the row in any slot.
  slot.m_nWeaponType = 17;
  icons.Update(0.1f);
  EXPECT_EQ(Drawn().size(), 4u);
  hud->GetParameter().SetFlag(0x4000);
  EXPECT_TRUE(Drawn().empty());
}

}  // namespace
