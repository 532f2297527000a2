// Circle samples of another player's aircraft, 40 bytes each (a time stamp, then the 36-byte
// record), into the circle that shows its chase of the local player. Between samples the circle
// steps; its shown points, radius and progress stay finite and its delay within 0 to 10 s.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/FuzzInput.h"
#include "core/math/ScreenSize.h"
#include "game/flight/DfmCircleData.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmOnlinePlayerCircle.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

using namespace ORV;

// An aircraft that is either the local player or another player, never both, since both answers
// come from one flag.
struct Plane : COrv7ObjBase {
  explicit Plane(bool bPlayer) : bIsPlayer(bPlayer) {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  bool bIsPlayer;
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsPlayer() const override { return bIsPlayer; }
  bool IsOtherPlayer() const override { return !bIsPlayer; }
};

// The object manager is made current before the mission manager is created and the planes are
// registered. The other plane gets the player as its chase target before the circle is bound to
// it.
struct Scene {
  Scene() : player(true), other(false) {
    zylib::SetScreenSize(1280.0f, 720.0f);
    SetCurrentObjManager(&manager);
    CreateMissionManager();
    manager.RegisterObj(&player, 30);
    manager.RegisterObj(&other, 31);
    player.m_current.m_vPosition = {0.0f, 0.0f, 0.5f, 1.0f};
    other.dfm.m_hChaseTarget.Set(&player);
    circle.Bind(&other);
  }
  COrv7ObjManager manager;
  Plane player, other;
  COrv7Obj_DfmOnlinePlayerCircle circle;
};

bool Finite(const zylib::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and kept for the whole process, so the circle and the mission clock are put back
  // below before each input.
  static Scene* s = new Scene();
  COrv7Obj_DfmOnlinePlayerCircle& c = s->circle;
  c.Reset();
  g_pMissionManager->m_fMissionTime = 1.0f;
  constexpr size_t kItem = 4 + SDfmCircleData::kWireSize;
  // A trailing partial item is ignored: with 40-byte items, 100 bytes give two samples and leave
  // 20 unread.
  for (size_t off = 0; off + kItem <= size; off += kItem) {
    // The time stamp goes in unfiltered, so it may be NaN, infinite or run backwards.
    float t = 0.0f;
    std::memcpy(&t, data + off, sizeof(t));
    SDfmCircleData d;
    // A refused record only skips the sample; the clock and the circle still step, as in a frame
    // without news.
    if (ReadDfmCircleData(data + off + 4, SDfmCircleData::kWireSize, &d)) {
      fuzzinput::TouchBytes(&d, sizeof(d));
      c.ReceiveSample(&t, &d);
    }
    // The mission clock moves by the same step the circle gets, so 30 items cover one second.
    g_pMissionManager->m_fMissionTime += 1.0f / 30.0f;
    c.Update(1.0f / 30.0f);
    if (!Finite(c.m_vAimPos) || !Finite(c.m_vFollowPos) || !Finite(c.m_vAimSpeed) || !Finite(c.m_vFollowSpeed) ||
        !std::isfinite(c.m_fRadius) || !std::isfinite(c.m_fProgress) || !std::isfinite(c.GetSpeedScale()))
      std::abort();
    // A NaN would pass both comparisons, so this range test depends on the isfinite check before
    // it.
    if (c.GetSpeedScale() < 0.0f || c.GetSpeedScale() > SDfmCircleData::kMaxChaseDelay) std::abort();
  }
  return 0;
}
