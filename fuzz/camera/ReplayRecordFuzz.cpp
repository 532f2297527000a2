// Replay and camera-event records of any content: a 16-byte head (state word, viewer flags, the
// first record's index, the player's unit), then 44-byte replay records up to the head's count,
// then 60-byte camera-event records. The replay records go through a replay object into the
// director's automatic pick and event watch and into the fly-by shots; the camera-event
// records through the game-replay director's record starter.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/camera/CameraLegacy.h"
#include "game/camera/CameraReplayDirector.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/input/ReplayInputWords.h"
#include "game/mission/ReplayManager.h"
#include "game/object/core/ObjBase.h"

namespace {

// Volatile, so the store of a run's sum cannot be dropped and the reads that feed it stay in use.
volatile uint32_t g_uSink = 0;
constexpr size_t kHead = 16;
constexpr size_t kRecord = 44;

// Copies the bytes because the input pointer plus an offset need not be aligned for T. The caller
// must have checked that sizeof(T) bytes remain at p.
template <typename T>
T Read(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

class Replay : public COrv7ReplayManager {
public:
  // Moves the object's current pose along z alone, by -200 units per unit of fAhead: 0.5 ahead
  // lowers z by 100 and keeps the rotation. A null object or a time that is not finite returns
  // false and leaves *pOut untouched.
  bool GetPoseAt(zylib::CZyLocator* pOut, const ORV::COrv7ObjBase* pObj, float fAhead) const override {
    if (!pObj || !std::isfinite(fAhead)) return false;
    pOut->m_mtxRotation = pObj->m_current.m_mtxRotation;
    pOut->m_vPosition = pObj->m_current.m_vPosition;
    pOut->m_vPosition.z -= 200.0f * fAhead;
    return true;
  }
};

// One object answers both camera interfaces and registers itself in its constructor, so it has to
// outlive every use of them; the fuzz entry keeps it static. The scene is fixed: a player at
// height 1000 over ground at 0, and no segment ever hits anything. Only nUnit changes, with each
// input.
struct Worlds : LegacyCameraWorld, ReplayCameraWorld {
  Worlds() {
    player.m_current.m_mtxRotation.SetIdentity();
    player.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    SetLegacyCameraWorld(this);
    SetReplayCameraWorld(this);
  }
  ORV::COrv7ObjBase* GetPlayer() override { return &player; }
  float GetGroundHeight(const zylib::Vector4&) override { return 0.0f; }
  bool IntersectSegment(const zylib::Vector4&, const zylib::Vector4&, zylib::Vector4*) override { return false; }
  bool HasMissionManager() override { return true; }
  bool IsPilotMission() override { return true; }
  int32_t GetSetting(int32_t) override { return 0; }
  void SetSetting(int32_t, int32_t) override {}
  float GetFrameDelta() override { return 0.016f; }
  float GetAircraftReplayFov() override { return 0.8f; }
  bool IntersectSegmentNow(const zylib::Vector4&, const zylib::Vector4&, zylib::Vector4*, zylib::Vector4*) override {
    return false;
  }
  int32_t GetUnitOf(const ORV::COrv7ObjBase*) override { return nUnit; }
  bool ObjectExists(int32_t n) override { return n >= 0; }
  bool IsMissileTemplateAvailable() override { return true; }
  // The ids alone decide the answer, so the fuzzed records steer it. Arms id 7 gives z 7, homing,
  // and true; id 1001 gives z 1, homing, and false, since bit 1 is clear. The outputs are written
  // even when the result is false.
  bool GetArms(int32_t nUnitId, int32_t nArms, zylib::Vector4* pPos, zylib::Vector4* pMove, bool* pHoming) override {
    *pPos = {static_cast<float>(nUnitId), 1000.0f, static_cast<float>(nArms % 1000), 1.0f};
    *pMove = {0.0f, 0.0f, -10.0f, 0.0f};
    *pHoming = (nArms & 1) != 0;
    return (nArms & 2) != 0;
  }
  ORV::COrv7ObjBase player;
  int32_t nUnit = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static Worlds s_worlds;
  if (uSize < kHead) return 0;
  Replay replay;
  COrv7ReplayManager::SetInstance(&replay);
  replay.m_uStateWord = Read<uint32_t>(pData);
  replay.m_uViewerFlags = Read<uint32_t>(pData + 4);
  const uint16_t uCount = Read<uint16_t>(pData + 8);
  // Read as signed and passed on unchecked, so 0xFFFF becomes -1 and an index may also lie past
  // the records loaded below.
  replay.m_nFirstRecord = Read<int16_t>(pData + 10);
  s_worlds.nUnit = Read<int32_t>(pData + 12);
  uint32_t uSum = 0;
  size_t u = kHead;
  // u never passes uSize, as the head was checked and each step needs a whole record, so the
  // unsigned subtraction cannot wrap. With 104 bytes and a count of 5, the 88 bytes after the head
  // give two records.
  for (uint32_t n = 0; n < uCount && uSize - u >= kRecord; ++n, u += kRecord) {
    const uint8_t* p = pData + u;
    ReplayRecord r;
    r.nKind = Read<int32_t>(p);
    r.fTime = Read<float>(p + 4);
    r.uFlags = Read<uint32_t>(p + 8);
    r.nUnit = Read<int16_t>(p + 12);
    r.nWeaponClass = Read<int16_t>(p + 14);
    r.nArmsId = Read<int32_t>(p + 16);
    r.nTargetId = Read<int32_t>(p + 20);
    r.vVector = {Read<float>(p + 24), Read<float>(p + 28), Read<float>(p + 32), 0.0f};
    uSum += Read<uint32_t>(p + 36) + Read<uint32_t>(p + 40);  // the recorder's words past the cameras' fields
    replay.m_records.push_back(r);
  }
  // Mission time starts at the first record's own time, which may be any bit pattern, or at 0 when
  // there is no record.
  replay.m_fMissionTime = replay.GetRecordCount() ? replay.m_records[0].fTime : 0.0f;
  for (const ReplayRecord& r : replay.m_records) {
    uint32_t w;
    // The float's bits are summed rather than its value, because converting a NaN or an
    // out-of-range float to an integer is undefined.
    std::memcpy(&w, &r.fTime, sizeof(w));
    uSum += static_cast<uint32_t>(r.nKind) + w + r.uFlags + static_cast<uint32_t>(r.nUnit) + static_cast<uint32_t>(r.nWeaponClass) +
            static_cast<uint32_t>(r.nArmsId) + static_cast<uint32_t>(r.nTargetId);
    std::memcpy(&w, &r.vVector.x, sizeof(w));
    uSum += w;
  }

  // Built once and never deleted, so its state carries over between inputs. The cooldown is
  // therefore zeroed here and the event flags are cleared near the end of the run.
  static COrv7CameraReplayDirector* s_pDirector = new COrv7CameraReplayDirector();
  COrv7CameraReplayDirector& d = *s_pDirector;
  d.m_fCloseUpCooldown = 0.0f;
  for (int32_t n = 0; n < 4; ++n) uSum += static_cast<uint32_t>(d.PickAutoShot());
  d.UpdateEventWatch(0.016f);
  uSum += static_cast<uint32_t>(d.m_nWatchState + d.m_bUseGameView);
  for (COrv7CameraPass* pPass : {static_cast<COrv7CameraPass*>(&d.m_passFront),
                                 static_cast<COrv7CameraPass*>(&d.m_passFix),
                                 static_cast<COrv7CameraPass*>(&d.m_passFollow)}) {
    pPass->Reset();
    // At most 240 steps of 0.034, about 8.2 seconds of shot time; the first non-zero result ends
    // the pass sooner.
    for (int32_t n = 0; n < 240; ++n) {
      const int32_t s = pPass->Update(0.034f);
      uSum += static_cast<uint32_t>(s + pPass->m_nPhase);
      if (s != 0) break;
    }
  }

  // Takes up where the replay records stopped, whether the count or the input ran out. A remainder
  // shorter than one event record is only summed, further down.
  for (; uSize - u >= sizeof(ReplayCameraEventRecord); u += sizeof(ReplayCameraEventRecord)) {
    for (size_t b = 0; b < sizeof(ReplayCameraEventRecord); ++b) uSum += pData[u + b];
    d.m_gameReplay.AppendRecord(pData + u, sizeof(ReplayCameraEventRecord));
  }
  d.m_gameReplay.GetPendingEventCamera();
  for (int32_t e = 0; e < ORV::COrv7CameraGameDirector::kEventCount; ++e) uSum += d.m_gameReplay.IsEventPending(e);
  // The director outlives this call, so a flag left set here would leak into the next input.
  for (uint8_t& b : d.m_gameReplay.m_abEventFlags) b = 0;
  for (; u < uSize; ++u) uSum += pData[u];
  g_uSink = g_uSink + uSum;
  // The instance points at the local replay object, so it must be cleared before that object goes
  // out of scope.
  COrv7ReplayManager::SetInstance(nullptr);
  return 0;
}
