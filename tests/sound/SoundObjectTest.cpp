// Sound objects over the real sound manager and task list 0: the phase protocol, the emitter table
// and the emitter, the script sound registry and the voice's value test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "SoundTestFixture.h"
#include "audiokit/sim.h"
#include "core/NameHash.h"
#include "sound/ScriptSound.h"
#include "sound/Sound.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundObject.h"
#include "sound/TaskObject.h"

using namespace soundtest;

namespace {

// One emitter point in readable form; MakeTable packs it into a 52-byte record.
struct PointSpec {
  float afOffset[3];
  float afVelocity[3];
  const char* pszCue;
  uint8_t uSelector;
};

// Grows the block on demand, with zeros in any gap, so words can be written in any order. The copy
// goes through memcpy because the offset need not be aligned.
void PutWord(std::vector<uint8_t>& b, size_t at, uint32_t u) {
  if (b.size() < at + 4) b.resize(at + 4);
  std::memcpy(b.data() + at, &u, 4);
}
// Stores the float's bit pattern, not its value converted to an integer.
void PutFloat(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutWord(b, at, u);
}

// A table of one entry per list, each with its stated point count.
std::vector<uint8_t> MakeTable(const std::vector<std::pair<const char*, std::vector<PointSpec>>>& entries,
                               uint32_t uStatedPoints = 0) {
  // The block holds the entry count, one offset word per entry, then the entries: point count,
  // name hash and 52 bytes per point. With two entries the first starts at 4 + 8 = 12; two points
  // make it 8 + 104 = 112 bytes long, so the second starts at 124.
  std::vector<uint8_t> b;
  PutWord(b, 0, static_cast<uint32_t>(entries.size()));
  size_t at = 4 + 4 * entries.size();
  for (size_t e = 0; e < entries.size(); ++e) {
    PutWord(b, 4 + 4 * e, static_cast<uint32_t>(at));
    const auto& pts = entries[e].second;
    // A stated count can differ from the points really written, which gives the reader a count
    // that the block cannot back up.
    PutWord(b, at, uStatedPoints ? uStatedPoints : static_cast<uint32_t>(pts.size()));
    PutWord(b, at + 4, CalcCrc32(entries[e].first));
    for (size_t i = 0; i < pts.size(); ++i) {
      const size_t q = at + 8 + 52 * i;
      b.resize(q + 52, 0);
      for (int k = 0; k < 3; ++k) {
        PutFloat(b, q + 4 * k, pts[i].afOffset[k]);
        PutFloat(b, q + 12 + 4 * k, pts[i].afVelocity[k]);
      }
      // No terminator is added. A shorter name is followed by the zeros from the resize, but one
      // of 20 characters or more fills the field right up to the selector at 48.
      std::memcpy(b.data() + q + 28, pts[i].pszCue, std::min<size_t>(20, std::strlen(pts[i].pszCue)));
      b[q + 48] = pts[i].uSelector;
    }
    at += 8 + 52 * pts.size();
  }
  return b;
}

// The subject's object is simply a bool in the test, which ends the object by setting it to false.
bool AliveFlag(const SSoundEmitterSubject& s) { return *static_cast<const bool*>(s.pObject); }

// The smallest object that follows the phase protocol: its first update takes it from starting to
// running, and an update that finds it finished releases it. The counter belongs to the test, so
// it can be read after the object has gone.
class Probe : public COrv7SoundObjectBase {
public:
  explicit Probe(int* pUpdates) : m_pUpdates(pUpdates) {}
  void Update() override {
    ++*m_pUpdates;
    if (GetPhase() == kTaskFinished) Release();
    else if (GetPhase() == kTaskStarting) SetPhase(kTaskRunning);
  }
  int* m_pUpdates;
};

class SoundObjectTest : public SoundFixture {
protected:
  void SetUp() override {
    SoundFixture::SetUp();
    // The same sheet goes into the slots that the objects under test choose for themselves:
    // emitters play from 1 and 2, the script registry from 11.
    for (uint32_t slot : {1u, 2u, 11u})
      ASSERT_EQ(m_pSound->LoadBank(m_sheet.data(), static_cast<uint32_t>(m_sheet.size()), slot), 1);
    ASSERT_TRUE(COrv7TaskList::Create(0, 64, 64, 64, 64, 64, 0, 0));
    m_pList = COrv7TaskList::Get(0);
  }
  // The list goes first, because its objects can still hold handles to voices of the manager that
  // the base class takes down.
  void TearDown() override {
    COrv7TaskList::Destroy(0);
    SoundFixture::TearDown();
  }
  // One step is one frame. The sweep comes before the manager's update, so sounds that objects
  // start are handled within the same step.
  void Step(int n) {
    for (int i = 0; i < n; ++i) {
      m_pList->Sweep();
      m_pSound->Update();
    }
  }
  zylib::Matrix44 Identity() {
    zylib::Matrix44 m;
    m.SetIdentity();
    return m;
  }

  COrv7TaskList* m_pList = nullptr;
};

}  // namespace

TEST_F(SoundObjectTest, PhaseZeroWrittenWhilePausedReleasesThroughUpdatePaused) {
  int nA = 0, nB = 0;
  Probe* a = new (0, COrv7TaskObject::kAnyClass) Probe(&nA);
  Probe* b = new (0, COrv7TaskObject::kAnyClass) Probe(&nB);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetPriority(), 30000);
  EXPECT_EQ(a->GetKey(), 5);
  // The ids are copied while both objects live. Afterwards a pointer alone proves nothing, and the
  // live check needs the id to go with it.
  const uint32_t auA[2] = {a->GetIdWord(0), a->GetIdWord(1)};
  const uint32_t auB[2] = {b->GetIdWord(0), b->GetIdWord(1)};
  m_pList->Sweep();
  EXPECT_EQ(b->GetPhase(), kTaskRunning);
  m_pList->SetPaused(true);
  ReleaseObjSound(auA, a);  // the owner ends it during the pause
  m_pList->Sweep();
  m_pList->Sweep();
  EXPECT_FALSE(IsSoundObjectLive(a, auA));
  EXPECT_TRUE(IsSoundObjectLive(b, auB));
  EXPECT_EQ(b->GetPhase(), kTaskRunning);  // stands still
  // Only the sweep before the pause counted. The paused sweeps removed the finished object without
  // running the other one's Update.
  EXPECT_EQ(nB, 1);
  EXPECT_EQ(m_pList->GetCount(), 1);
  m_pList->SetPaused(false);
  m_pList->Sweep();
  EXPECT_EQ(nB, 2);  // resumes
}

TEST_F(SoundObjectTest, EmitterTableIsReadWithinItsBlock) {
  const PointSpec p{{1, 2, 3}, {0, 0, 0}, "endless", 0};
  std::vector<uint8_t> good = MakeTable({{"tower", {p, p}}, {"crane", {p}}});
  const COrv7SoundEmitterTable table(good.data(), good.size());
  ASSERT_EQ(table.GetEntryCount(), 2u);
  SSoundEmitterEntry e;
  ASSERT_TRUE(table.Find("crane", &e));
  EXPECT_EQ(e.uPoints, 1u);
  EXPECT_STREQ(e.aPoints[0].acCue, "endless");
  EXPECT_FALSE(table.Find("bridge", &e));
  // Index 2 is the first one past the two entries.
  EXPECT_FALSE(table.GetEntry(2, &e));

  // A count past the three points plays three; a count the block cannot hold skips the entry.
  std::vector<uint8_t> four = MakeTable({{"tower", {p, p, p, p}}});
  ASSERT_TRUE(COrv7SoundEmitterTable(four.data(), four.size()).GetEntry(0, &e));
  EXPECT_EQ(e.uPoints, 3u);
  // The block is 4 + 4 + 60 = 68 bytes long, while two points would need 120.
  std::vector<uint8_t> stated = MakeTable({{"tower", {p}}}, 2);
  EXPECT_FALSE(COrv7SoundEmitterTable(stated.data(), stated.size()).GetEntry(0, &e));
  // A cue name filling its field is cut at 20 bytes.
  const PointSpec longName{{0, 0, 0}, {0, 0, 0}, "abcdefghijklmnopqrstuvwxyz", 1};
  std::vector<uint8_t> named = MakeTable({{"tower", {longName}}});
  ASSERT_TRUE(COrv7SoundEmitterTable(named.data(), named.size()).GetEntry(0, &e));
  // Twenty characters and a terminator need 21 bytes in the entry. Without the cut the string
  // would run on into the selector byte, which is 1 here.
  EXPECT_EQ(std::strlen(e.aPoints[0].acCue), 20u);
  // Counts and offsets pointing outside the block.
  struct Case {
    const char* pszWhat;
    size_t uAt;
    uint32_t uValue;
    size_t uCut;
    uint32_t uEntry;  // the entry that must be skipped
  };
  // The intact block has 184 bytes. An offset of 180 leaves 4 of the 8 bytes an entry header
  // needs, and a cut to 174 bytes takes the end off the second entry, which should reach 184.
  for (const Case& c : {Case{"offset past the block", 4, 5000, 0, 0},
                        Case{"offset at the very end", 4, static_cast<uint32_t>(good.size()) - 4, 0, 0},
                        Case{"cut block", 0, 2, good.size() - 10, 1}, Case{"entry count past the block", 0, 1000, 0, 999}}) {
    std::vector<uint8_t> bad = good;
    PutWord(bad, c.uAt, c.uValue);
    if (c.uCut) bad.resize(c.uCut);
    const COrv7SoundEmitterTable t(bad.data(), bad.size());
    // The count is held to the offset words that fit after the first word: (184 - 4) / 4 = 45,
    // even where the block claims 1000.
    EXPECT_LE(t.GetEntryCount(), (bad.size() - 4) / 4) << c.pszWhat;
    // Reads each index the table admits and ignores the result. With an inflated count, many of
    // these offsets are really point data and still must not lead outside the block.
    for (uint32_t i = 0; i < t.GetEntryCount(); ++i) t.GetEntry(i, &e);
    EXPECT_FALSE(t.GetEntry(c.uEntry, &e)) << c.pszWhat;
  }
}

TEST_F(SoundObjectTest, EmitterWithAnUnknownSecondCuePlaysTheFirstAndEndsWithIt) {
  const PointSpec first{{0, 0, 10}, {1, 0, 0}, "short", 0};
  const PointSpec second{{0, 0, 20}, {0, 0, 0}, "no such cue", 1};
  std::vector<uint8_t> block = MakeTable({{"tower", {first, second}}});
  SSoundEmitterEntry e;
  ASSERT_TRUE(COrv7SoundEmitterTable(block.data(), block.size()).Find("tower", &e));
  // The subject keeps a pointer to this local, so it has to outlive the emitter.
  bool bAlive = true;
  SSoundEmitterSubject subject{&bAlive, {1, 0}, &AliveFlag};
  zylib::Matrix44 rot = Identity();
  // The offset (0, 0, 10) now turns into (0, 10, 0), which added to the object at x 100 gives
  // (100, 10, 0), the position the source must show.
  rot.row[2] = {0, 1, 0, 0};  // the object's z axis points up
  COrv7SoundEmitterObj* pEmitter = COrv7SoundEmitterObj::Create(e, subject, {100, 0, 0, 1}, rot);
  ASSERT_NE(pEmitter, nullptr);
  EXPECT_FLOAT_EQ(pEmitter->GetWorldPoint(0).y, 10.0f);
  EXPECT_FLOAT_EQ(pEmitter->GetWorldPoint(1).y, 20.0f);
  const uint32_t auId[2] = {pEmitter->GetIdWord(0), pEmitter->GetIdWord(1)};
  Step(1);
  ASSERT_TRUE(pEmitter->GetVoice(0).IsValid());
  EXPECT_FALSE(pEmitter->GetVoice(1).IsValid());
  COrv7SoundPlayer* pVoice = pEmitter->GetVoice(0).GetVoice();
  // Selector 0 plays from slot 2; the test below shows selector 1 playing from slot 1.
  EXPECT_EQ(pVoice->m_nBank, 2);
  const audiokitsim::SourceView v = audiokitsim::View(pVoice->m_pSource);
  EXPECT_FLOAT_EQ(v.position.x, 100.0f);
  EXPECT_FLOAT_EQ(v.position.y, 10.0f);
  EXPECT_FLOAT_EQ(v.velocity.x, 1.0f);
  Step(2);
  EXPECT_TRUE(IsSoundObjectLive(pEmitter, auId));
  Step(10);  // the 50 ms cue has ended
  EXPECT_FALSE(IsSoundObjectLive(pEmitter, auId));
  // Gives the list one more sweep after the release before its count is read.
  Step(1);
  EXPECT_EQ(m_pList->GetCount(), 0);
}

TEST_F(SoundObjectTest, EmitterEndsWhenItsObjectGoesAndLetsTheCuesRun) {
  const PointSpec p{{0, 0, 0}, {0, 0, 0}, "endless", 1};
  std::vector<uint8_t> block = MakeTable({{"tower", {p}}});
  SSoundEmitterEntry e;
  ASSERT_TRUE(COrv7SoundEmitterTable(block.data(), block.size()).GetEntry(0, &e));
  bool bAlive = true;
  COrv7SoundEmitterObj* pEmitter =
      COrv7SoundEmitterObj::Create(e, {&bAlive, {1, 0}, &AliveFlag}, {0, 0, 0, 1}, Identity());
  ASSERT_NE(pEmitter, nullptr);
  Step(3);
  // A second handle to the same voice, so that the voice can still be asked about after the
  // emitter and its own handle are gone.
  COrv7SoundHandle voice = pEmitter->GetVoice(0);
  ASSERT_TRUE(voice.IsPlaying());
  EXPECT_EQ(voice.GetVoice()->m_nBank, 1);
  bAlive = false;
  Step(3);
  EXPECT_EQ(m_pList->GetCount(), 0);
  EXPECT_TRUE(voice.IsPlaying());  // let go, not stopped
  // An endless cue that was let go does not end by itself, so the test stops it.
  voice.Stop(0);
}

TEST_F(SoundObjectTest, ScriptSoundRegistersByBankIndex) {
  COrv7ScriptSound reg;
  // Only this call adds an entry. The others fail on the cue name or on a bank index of 4 or -1,
  // and leave no partial entry behind. Index 3 comes out as slot 11.
  reg.Register("alarm", 7, 3, "endless");
  reg.Register("alarm", 8, 0, "no such cue");
  reg.Register("alarm", 9, 4, "endless");
  reg.Register("alarm", 9, -1, "endless");
  ASSERT_EQ(reg.GetEntries().size(), 1u);
  const COrv7ScriptSoundEntry& r = reg.GetEntries()[0];
  EXPECT_EQ(r.uNameHash, CalcCrc32("alarm"));
  EXPECT_EQ(r.nKey, 7);
  EXPECT_EQ(r.nSlot, 11);
  EXPECT_EQ(r.nCue, kEndless);
  reg.Clear();
  EXPECT_TRUE(reg.GetEntries().empty());
}

TEST_F(SoundObjectTest, UnusablePositionsAreRefused) {
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->PlayAtByName(&h, 0, "endless", nullptr, 100), 1);
  h.SetPositionAndVelocity(1, 2, 3, 4, 5, 6);
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  // 1e30 is finite and still refused, so the check limits the size as well as rejecting NaN and
  // infinity. A single bad component discards the whole call: none of the 9s arrives.
  for (float bad : {fNaN, fInf, -fInf, 1e30f}) {
    h.SetPosition(bad, 0, 0);
    h.SetPositionAndVelocity(9, 9, 9, 0, bad, 0);
    h.SetVelocity({0, 0, bad, 0});
  }
  const audiokitsim::SourceView v = audiokitsim::View(h.GetVoice()->m_pSource);
  EXPECT_FLOAT_EQ(v.position.x, 1.0f);
  EXPECT_FLOAT_EQ(v.position.z, 3.0f);
  EXPECT_FLOAT_EQ(v.velocity.z, 6.0f);
  EXPECT_FALSE(h.IsFinished());
  h.Stop(0);
  // Even a stop without a fade is given frames to take effect before the handle is expected to
  // report the end.
  Frames(2);
  EXPECT_TRUE(h.IsFinished());
}
