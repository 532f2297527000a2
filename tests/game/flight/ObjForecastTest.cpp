/*
 * Feeds timed state packets to the forecast that moves a networked object, and checks what it
 * accepts, keeps and derives from them. A test binds a forecast to a Mirror, sets the mission
 * clock with At, and offers a packet to Accept or raw bytes to AcceptPayload. An accepted state
 * waits as the incoming one until Commit shifts it into the history. The clock lives in the global
 * mission manager, which the fixture creates and deletes around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/flight/ObjForecast.h"
#include "online/packets/ForecastData.h"

using namespace ORV;

namespace {

// A networked object whose category and other-player answer are chosen by the test. Its member
// index of 3 is the sender that packets for another player's aircraft must come from.
class Mirror : public COrv7ObjBase {
public:
  Mirror(int32_t nCategory, bool bOther) : m_bOther(bOther) {
    m_nCategory = nCategory;
    online.m_nMemberIndex = 3;
    // The pointer aims at this object's own member, so a copied Mirror would still point into the
    // one it was copied from.
    m_pOnline = &online;
  }
  bool IsOtherPlayer() const override { return m_bOther; }
  bool m_bOther;
  COrv7Obj_Online online;
};

class ForecastTest : public ::testing::Test {
protected:
  void SetUp() override { CreateMissionManager(); }
  void TearDown() override { DeleteMissionManager(); }
  // Accept compares packet times with this clock, so it has to be set before a packet is offered.
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  static SForecastPacket Packet(float t, float z = 0.0f, int32_t nType = 8) {
    SForecastPacket p;
    p.nType = nType;
    p.fTime = t;
    p.afPosition[2] = z;
    p.fSpeed = 100.0f;
    return p;
  }
};

TEST_F(ForecastTest, PacketAtOrBeforeTheNewestSampleIsIgnored) {
  Mirror obj(4, true);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetOwner(&obj);
  At(1.0f);
  ASSERT_TRUE(f.Accept(Packet(1.0f), 3));
  // The first packet is still waiting as the incoming state here, and its time already blocks an
  // equal or older one.
  EXPECT_FALSE(f.Accept(Packet(1.0f), 3));
  EXPECT_FALSE(f.Accept(Packet(0.9f), 3));
  f.Commit();
  // Commit has emptied the incoming state, so this refusal has to come from the time of the
  // committed one.
  EXPECT_FALSE(f.Accept(Packet(1.0f), 3));
  EXPECT_TRUE(f.Accept(Packet(1.1f), 3));
}

TEST_F(ForecastTest, OnlyTheOwningMemberWithSaneFieldsIsTaken) {
  Mirror obj(4, true);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetOwner(&obj);
  At(5.0f);
  EXPECT_FALSE(f.Accept(Packet(4.0f), 2));          // another member
  // This time is 2.5 s ahead of the clock, while the 6.9 accepted at the end is 1.9 s ahead; the
  // bound lies between them.
  EXPECT_FALSE(f.Accept(Packet(7.5f), 3));          // beyond the lead bound
  EXPECT_FALSE(f.Accept(Packet(4.0f, 0, 11), 3));   // unknown type
  SForecastPacket p = Packet(4.0f);
  p.afPosition[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(f.Accept(p, 3));
  p = Packet(4.0f);
  p.fSpeed = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(f.Accept(p, 3));
  // Had the refused packet of 7.5 been remembered as the newest, this one would be turned down as
  // older.
  EXPECT_TRUE(f.Accept(Packet(6.9f), 3));
}

TEST_F(ForecastTest, SteadyCadenceGivesTheIntervalAndTimeToTarget) {
  Mirror obj(4, true);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetSendInterval(0.2f);
  f.SetOwner(&obj);
  for (int i = 0; i < 6; ++i) {
    // Clock and packet time advance together in steps of 0.2 s, so arrival adds no jitter and the
    // measured interval must equal the spacing.
    const float t = 0.2f * static_cast<float>(i + 1);
    At(t);
    ASSERT_TRUE(f.Accept(Packet(t, 20.0f * i), 3));
    f.Commit();
  }
  EXPECT_NEAR(f.m_fInterval, 0.2f, 1e-5f);
  EXPECT_NEAR(f.m_fTimeToTarget, 0.35f, 1e-5f);
}

// Each commit makes the incoming state the previous one and the previous the older, and leaves
// no incoming state, over more commits than the states kept.
TEST_F(ForecastTest, CommitsKeepTheLastTwoStatesInOrder) {
  Mirror obj(4, true);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetOwner(&obj);
  for (int i = 0; i < 7; ++i) {
    const float t = 0.2f * static_cast<float>(i + 1);
    At(t);
    ASSERT_TRUE(f.Accept(Packet(t, 20.0f * i), 3));
    EXPECT_EQ(f.Incoming().fTime, t);
    f.Commit();
    // Type 0 marks the incoming state as empty.
    EXPECT_EQ(f.Incoming().nType, 0) << i;
    EXPECT_EQ(f.Previous().fTime, t) << i;
    EXPECT_EQ(f.Previous().vPosition.z, 20.0f * i) << i;
    // After the first commit there is no older state to compare yet.
    if (i > 0) {
      // Exact equality holds because this is the same float product that gave the packet of the
      // round before its time.
      EXPECT_EQ(f.Older().fTime, 0.2f * static_cast<float>(i)) << i;
      EXPECT_EQ(f.Older().vPosition.z, 20.0f * (i - 1)) << i;
    }
    // The count runs 1, 2, 3 and then stays at 3, however many commits follow.
    EXPECT_EQ(f.m_nSamples, std::min(i + 1, 3));
  }
}

TEST_F(ForecastTest, ZeroVelocityAtAttachFliesAlongZ) {
  Mirror obj(4, true);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetOwner(&obj);
  // The object has no velocity to take a direction from, so it gets the default of 600 km/h,
  // 166.67 m/s, along +z.
  EXPECT_FLOAT_EQ(f.m_fSpeed, 166.66667f);
  EXPECT_EQ(f.m_vDirection.x, 0.0f);
  EXPECT_EQ(f.m_vDirection.y, 0.0f);
  EXPECT_EQ(f.m_vDirection.z, 1.0f);
}

TEST_F(ForecastTest, ComingIntoPlayFliesAlongTheSeatsHeading) {
  Mirror obj(4, true);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetOwner(&obj);
  // A seat heading south (a half turn about y): the forward row is (0, 0, -1).
  zylib::Matrix34 m{};
  m.row[0] = {-1.0f, 0.0f, 0.0f, 0.0f};
  m.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  m.row[2] = {0.0f, 0.0f, -1.0f, 0.0f};
  f.ForceState(zylib::Vector4{10.0f, 3000.0f, 3000.0f, 1.0f}, m);
  EXPECT_FLOAT_EQ(f.m_fSpeed, 166.66667f);
  EXPECT_FLOAT_EQ(f.m_vDirection.z, -1.0f);
  // The target lies one second of flight ahead of the position: 3000 - 166.67 = 2833.33, since the
  // direction is -z.
  EXPECT_FLOAT_EQ(f.m_vTarget.z, 3000.0f - 166.66667f);
  EXPECT_FLOAT_EQ(f.m_vTarget.x, 10.0f);
  // A half turn can come out as +pi or -pi, so only the size of the yaw is compared.
  EXPECT_NEAR(std::fabs(f.m_afAttitude[1]), 3.14159265f, 1e-5f);
  // A ground unit stands where it comes into play.
  Mirror ground(5, false);
  COrv7Obj_Forecast g;
  g.Setup(&ground);
  g.SetOwner(&ground);
  g.ForceState(zylib::Vector4{0.0f, 20000.0f, 5.0f, 1.0f}, m);
  EXPECT_EQ(g.m_fSpeed, 0.0f);
  // The height of 20000 is cut to the ceiling of 10000. With zero speed the target stays on the
  // position, so its z is still 5.
  EXPECT_FLOAT_EQ(g.m_vPosition.y, 10000.0f);
  EXPECT_FLOAT_EQ(g.m_vTarget.z, 5.0f);
}

TEST_F(ForecastTest, TargetNeverBeyondTheCorrectionDistance) {
  for (float fFar : {4000.0f, 4861.0f, 6000.0f, 50000.0f}) {
    Mirror obj(4, true);
    COrv7Obj_Forecast f;
    f.Setup(&obj);
    f.SetOwner(&obj);
    At(1.0f);
    ASSERT_TRUE(f.Accept(Packet(1.0f, fFar), 3));
    f.Commit();
    const zylib::Vector4& t = f.m_vTarget;
    // The mirror's position is left at its default, so the length of the target itself is taken as
    // the correction. The factor 1.0001 leaves room for float rounding.
    EXPECT_LE(std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z), COrv7Obj_Forecast::kMaxCorrection * 1.0001f) << fFar;
  }
}

TEST_F(ForecastTest, HelicopterNeverEndsBelowSevenMetres) {
  Mirror obj(5, false);
  obj.m_current.m_vPosition = {0.0f, 10.0f, 0.0f, 1.0f};
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetOwner(&obj);
  for (int i = 0; i < 30; ++i) {
    const float t = 0.1f * static_cast<float>(i + 1);
    At(t);
    SForecastPacket p = Packet(t);
    p.afPosition[1] = -50.0f;
    p.afDirection[1] = -1.0f;
    p.afDirection[2] = 0.0f;
    f.Accept(p, 3);
    f.Update(0.1f);
    // Checked after each update and not just at the end, so that not even one frame may dip under
    // the floor.
    EXPECT_GE(f.m_vPosition.y, 7.0f);
  }
}

TEST_F(ForecastTest, ZeroFrameOrTimeToTargetGivesNoNan) {
  Mirror obj(6, false);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetOwner(&obj);
  // A zero frame before any state has arrived: a rate divided by the frame time would already go
  // wrong here.
  f.Update(0.0f);
  At(0.5f);
  // A ground mirror is the host's (member 0): another member's state is refused.
  EXPECT_FALSE(f.Accept(Packet(0.5f), 3));
  ASSERT_TRUE(f.Accept(Packet(0.5f), 0));
  f.Update(1.0f);
  f.Update(1.0f);
  // One NaN or infinity from a division by zero would spread into these fields, and isfinite
  // catches both.
  EXPECT_TRUE(std::isfinite(f.m_vPosition.x) && std::isfinite(f.m_vPosition.z));
  EXPECT_TRUE(std::isfinite(f.m_fSpeed));
}

bool SameVector(const zylib::Vector4& a, const zylib::Vector4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Compares field by field without tolerance, so both sides must have gone through the same
// arithmetic. A NaN in a compared number makes the samples differ, since NaN is not equal to
// itself.
bool SameSample(const SForecastSample& a, const SForecastSample& b) {
  return SameVector(a.vPosition, b.vPosition) && SameVector(a.vDirection, b.vDirection) &&
         std::equal(a.afAttitude, a.afAttitude + 4, b.afAttitude) && a.fSpeed == b.fSpeed && a.uHandle == b.uHandle &&
         a.nMotion == b.nMotion && a.nType == b.nType && a.fTime == b.fTime && a.afExtra[0] == b.afExtra[0] &&
         a.afExtra[1] == b.afExtra[1];
}

// A state payload read where it lies gives the incoming state its common form gives: every type,
// the type 10 tail and the controls it moves.
TEST_F(ForecastTest, APayloadReadWhereItLiesGivesTheStateOfItsCommonForm) {
  using namespace OnlineGame;
  SForecastAircraft a;
  a.afPosition[0] = 1234.5f, a.afPosition[1] = 678.25f, a.afPosition[2] = -910.75f;
  const float c = std::cos(0.3f), sn = std::sin(0.3f);
  // A turn of 0.3 rad about y, so the attitude is not the identity and a mistake in decoding the
  // rotation shows.
  const float r[3][3] = {{c, 0, -sn}, {0, 1, 0}, {sn, 0, c}};
  std::memcpy(a.aafRotation, r, sizeof(r));
  a.afVelocity[0] = 120.0f, a.afVelocity[1] = -7.5f, a.afVelocity[2] = 230.0f;
  a.nStateKind = 2, a.nTailSelector = 2, a.fPlayerValue = 0.4f;
  // One row for each type from 6 to 10, indexed by type minus 6. The copy below does not check
  // sizes, so a payload must fit into 40 bytes.
  uint8_t ab[5][40] = {};
  SObjForecastData d6;
  d6.Set(a);
  SObjForecastDataShort d7;
  d7.Set(a);
  SObjForecastData4ByteRot d8;
  d8.Set(a);
  SObjForecastDataPosOnly d9;
  d9.Set(a);
  SObjForecastSerialize d10;
  d10.Set(a);
  const struct {
    int32_t nType;
    const void* p;
    uint32_t n;
  } kCases[] = {{6, &d6, sizeof(d6)}, {7, &d7, sizeof(d7)}, {8, &d8, sizeof(d8)}, {9, &d9, sizeof(d9)},
                {10, &d10, sizeof(d10)}};
  At(5.0f);
  for (const auto& k : kCases) {
    uint8_t* pBytes = ab[k.nType - 6];
    std::memcpy(pBytes, k.p, k.n);
    // The common form, as a state reached the forecast before.
    SForecastDecoded dec;
    ASSERT_TRUE(DecodeForecast(k.nType, pBytes, k.n, &dec)) << k.nType;
    SForecastPacket f;
    f.nType = k.nType, f.fTime = 4.5f, f.uHandle = dec.uHandle;
    float fSpeed = 0.0f;
    for (int i = 0; i < 3; ++i) {
      f.afPosition[i] = dec.afPosition[i], f.afAttitude[i] = dec.afAngles[i];
      fSpeed += dec.afVelocity[i] * dec.afVelocity[i];
    }
    // The packet wants speed and unit direction where the decoded form has a velocity: (120, -7.5,
    // 230) has the length 259.5, which makes the z direction about 0.886.
    fSpeed = std::sqrt(fSpeed);
    // A form that decodes to zero velocity keeps the packet's own default direction instead of
    // dividing zero by zero.
    if (fSpeed > 0.0f)
      for (int i = 0; i < 3; ++i) f.afDirection[i] = dec.afVelocity[i] / fSpeed;
    f.fSpeed = fSpeed;
    if (k.nType == 10) {
      f.nMotion = dec.nKind == 2 ? 2 : dec.nKind;
      // The tail is read according to the motion, so nMotion has to be filled in first.
      SObjForecastSerialize::ReadTail(pBytes, f.nMotion, f.afExtra);
    }
    Mirror obj(4, true);
    // Two forecasts are needed because both states carry the time 4.5; a single one would refuse
    // the second as not newer.
    COrv7Obj_Forecast byForm, byPayload;
    byForm.Setup(&obj);
    byPayload.Setup(&obj);
    ASSERT_TRUE(byForm.Accept(f, 3)) << k.nType;
    ASSERT_TRUE(byPayload.AcceptPayload(k.nType, pBytes, k.n, 4.5f, 3)) << k.nType;
    EXPECT_TRUE(SameSample(byForm.Incoming(), byPayload.Incoming())) << k.nType;
    // Accepting a state also moves the first control, so both ways in must leave it at the same
    // value.
    EXPECT_EQ(byForm.m_aControl[0].fCurrent, byPayload.m_aControl[0].fCurrent) << k.nType;
    EXPECT_EQ(byPayload.Incoming().nType, k.nType);
    // The player's value the type 10 tail carries moves the control.
    if (k.nType == 10) EXPECT_NEAR(byPayload.m_aControl[0].fCurrent, 0.4f, 0.001f);
  }
}

// A payload refused for its sender, its size or its values leaves the incoming state as it was;
// the next sane one replaces it.
TEST_F(ForecastTest, ARefusedPayloadLeavesTheIncomingState) {
  using namespace OnlineGame;
  Mirror obj(4, true);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  At(5.0f);
  SObjForecastData d;
  d.afPosition[0] = 100.0f;
  d.afVelocity[2] = 200.0f;
  ASSERT_TRUE(f.AcceptPayload(6, reinterpret_cast<const uint8_t*>(&d), sizeof(d), 4.0f, 3));
  // A copy, not a reference, so that later changes to the incoming state show up against it.
  const SForecastSample before = f.Incoming();
  SObjForecastData bad = d;
  // The refused payloads differ from the accepted one in position too, so even a partly written
  // state would fail the comparison below.
  bad.afPosition[0] = 900.0f;
  const auto* pBad = reinterpret_cast<const uint8_t*>(&bad);
  EXPECT_FALSE(f.AcceptPayload(6, pBad, sizeof(bad), 4.1f, 2));              // another member
  EXPECT_FALSE(f.AcceptPayload(6, pBad, sizeof(bad) - 1, 4.1f, 3));          // short
  EXPECT_FALSE(f.AcceptPayload(11, pBad, sizeof(bad), 4.1f, 3));             // no state type
  // The field itself is finite, but its square is beyond the float range, so a check of the single
  // fields would not be enough.
  bad.afVelocity[0] = 3e38f;                                                  // its speed overflows
  EXPECT_FALSE(f.AcceptPayload(6, pBad, sizeof(bad), 4.1f, 3));
  bad.afVelocity[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(f.AcceptPayload(6, pBad, sizeof(bad), 4.1f, 3));
  EXPECT_TRUE(SameSample(f.Incoming(), before));
  bad.afVelocity[0] = 10.0f;
  // The same time of 4.1 is accepted now, so the refusals before did not use it up.
  ASSERT_TRUE(f.AcceptPayload(6, pBad, sizeof(bad), 4.1f, 3));
  EXPECT_EQ(f.Incoming().vPosition.x, 900.0f);
  f.Commit();
  // The state at 100 was replaced before any commit and so never enters the history.
  EXPECT_EQ(f.Previous().vPosition.x, 900.0f);
  EXPECT_EQ(f.Incoming().nType, 0);
}

}  // namespace

// Another player's aircraft while the local player is not in play (none, shot down or inactive):
// its member sends a state each second then, so the blend takes a second; with the player in
// play again, the member's send interval.
TEST_F(ForecastTest, WithoutTheLocalPlayerInPlayTheBlendTakesASecond) {
  Mirror obj(4, true), player(4, false);
  COrv7ObjManager manager;
  // The global now points at a local object; it is cleared at the end of the test, before the
  // manager goes out of scope.
  SetCurrentObjManager(&manager);
  COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetSendInterval(0.2f);
  f.SetOwner(&obj);
  struct Case {
    const char* name;
    bool bPlayer, bActive, bDead;
    float fBlend;
  } cases[] = {
      {"no player", false, false, false, 1.0f},
      {"in play", true, true, false, 0.2f},
      {"shot down", true, true, true, 1.0f},
      {"not active", true, false, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three inputs are set again for each case, so no row depends on the one before it.
    manager.m_pPlayer = c.bPlayer ? &player : nullptr;
    player.m_uState = c.bActive ? COrv7ObjBase::kActive : 0u;
    player.m_life.m_uFlags = c.bDead ? 0x1u : 0u;
    EXPECT_FLOAT_EQ(f.GetBlendTime(), c.fBlend);
  }
  Mirror bot(4, false);  // a mirror that is no player's: the default blend whatever the player does
  COrv7Obj_Forecast g;
  g.Setup(&bot);
  g.SetOwner(&bot);
  // The last case left the player inactive, which gives another player's mirror a blend of 1
  // second; this one must not follow it.
  EXPECT_FLOAT_EQ(g.GetBlendTime(), 0.4f);
  manager.m_pPlayer = nullptr;
  SetCurrentObjManager(nullptr);
}
