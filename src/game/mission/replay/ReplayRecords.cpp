/*
 * Supplies the working parts of the replay's plain-data records: blank states for the payloads,
 * table entries and saved headers, byte-level access to the online launch payload, and the
 * finite-value test a record must pass before playback may apply it. Two angle helpers convert
 * rotation rows and interpolate. The records hold no shared state. The one global is a replay
 * world pointer that is never null, because setting null puts a built-in default back.
 */
#include "game/mission/replay/ReplayRecords.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "game/mission/replay/ReplayWorld.h"

namespace ORV::Replay {

namespace {
IReplayWorld g_defaultWorld;
IReplayWorld* g_pWorld = &g_defaultWorld;
}  // namespace

IReplayWorld& GetReplayWorld() { return *g_pWorld; }
// The pointer is borrowed: the caller keeps the world alive until another one, or null, is set.
void SetReplayWorld(IReplayWorld* pWorld) { g_pWorld = pWorld ? pWorld : &g_defaultWorld; }

void EulerFromRows(const float* pRight, const float* pUp, const float* pForward, float* pOut3) {
  zylib::Matrix34 m{};
  m.row[0] = {pRight[0], pRight[1], pRight[2], 0.0f};
  m.row[1] = {pUp[0], pUp[1], pUp[2], 0.0f};
  m.row[2] = {pForward[0], pForward[1], pForward[2], 0.0f};
  zylib::EulerAngles e;
  zylib::MatrixToEulerAngles(&e, m);
  pOut3[0] = e.pitch;
  pOut3[1] = e.yaw;
  pOut3[2] = e.roll;
}

// The zero fill comes first, since it would wipe the 0xFFFF that marks the unit id as unset.
void SUnitAppearData::Clear() {
  std::memset(this, 0, sizeof(*this));
  uUnitId = 0xFFFF;
}

void SReplayPlayerBlockD::Clear() {
  std::memset(this, 0, sizeof(*this));
  nWord0 = -1;
  nWord1 = -1;
}

// Leaves nBack and nForward as they are, so resetting the pose does not unlink the record.
void SReplayPlayerLocator::SetIdentity() {
  std::memset(afPosition, 0, sizeof(afPosition));
  const float r[3] = {1, 0, 0}, u[3] = {0, 1, 0}, f[3] = {0, 0, 1};
  std::memcpy(afRight, r, sizeof(r));
  std::memcpy(afUp, u, sizeof(u));
  std::memcpy(afForward, f, sizeof(f));
}

void SObjTargetData::Clear() {
  object = COrv7ObjHandle{};
  target = COrv7ObjHandle{};
}

void SObjTargetData::Set(const COrv7ObjBase* pObj, const COrv7ObjBase* pTarget) {
  object.Set(pObj);
  target.Set(pTarget);
}

void SArmsDestroyData::Clear() {
  *this = SArmsDestroyData{};
  nKind = 255;
}

void SArmsGeneratorDestroyData::Clear() {
  generator = COrv7ObjHandle{};
  nValue = 0;
}

int32_t SOnlineLaunchData::GetWord(int32_t i) const {
  int32_t n = 0;
  if (i >= 0 && i < 5) std::memcpy(&n, abBytes + 4 * i, 4);
  return n;
}

// A negative count also gives -1, so a corrupt count word cannot lead GetHandle past the handle
// area.
int32_t SOnlineLaunchData::GetExtraCount() const {
  const int32_t n = GetWord(3);
  return n >= 0 && n <= kMaxExtra ? n : -1;
}

// Index 0 is the handle present even with no extras, so i may equal the count. Entries are 4 bytes
// apart from byte 22, which is not 4-aligned, hence the memcpy: i = 2 reads the id at 30 and the
// generation at 32. A bad index or count gives a default handle.
COrv7ObjHandle SOnlineLaunchData::GetHandle(int32_t i) const {
  COrv7ObjHandle h;
  const int32_t n = GetExtraCount();
  if (n < 0 || i < 0 || i > n) return h;
  std::memcpy(&h.m_nId, abBytes + 22 + 4 * i, 2);
  h.m_uGeneration = abBytes[24 + 4 * i];
  h.m_uZero = 0;
  return h;
}

// Does not touch the count in word 3; GetHandle returns the entry only once that count is at least
// i. The last entry, i = 12, fills bytes 70 to 73 and so stays below the position at 76.
void SOnlineLaunchData::SetHandle(int32_t i, const COrv7ObjHandle& h) {
  if (i < 0 || i > kMaxExtra) return;
  std::memcpy(abBytes + 22 + 4 * i, &h.m_nId, 2);
  abBytes[24 + 4 * i] = h.m_uGeneration;
  abBytes[25 + 4 * i] = 0;
}

void SReplayObjectEntry::Init() {
  std::memset(this, 0, sizeof(*this));
  // FLT_MAX lies after any playback time, so an event that was never recorded compares as still to
  // come.
  fAppear = fDeactivate = fDestroy = FLT_MAX;
}

void SReplayObjectEntry::SetAppear(const float* pPosition, const float* pAngles, float fTime) {
  fAppear = fTime;
  std::memcpy(afPosition, pPosition, sizeof(afPosition));
  std::memcpy(afAngles, pAngles, sizeof(afAngles));
}

void SReplayFileHeader::Init() {
  std::memset(this, 0, sizeof(*this));
  std::memcpy(acMagic, "RDAT", 4);
  nVersion = kVersion;
  nHeaderSize = kSize;
  nRecordSize = static_cast<int32_t>(sizeof(SReplayData));
  for (int32_t& n : anSkills) n = -1;
}

bool SReplayFileHeader::HasMagic(const void* p) { return p && std::memcmp(p, "RDAT", 4) == 0; }

void SReplaySettingBlock::Init() {
  std::memset(this, 0, sizeof(*this));
  std::memcpy(acMagic, "RSET", 4);
  nVersion = kVersion;
  nSize = kSize;
}

// Reads all 352 bytes, so p must point to at least that many; the copy means p needs no alignment.
bool SReplaySettingBlock::IsValid(const void* p) {
  if (!p) return false;
  SReplaySettingBlock b;
  std::memcpy(&b, p, sizeof(b));
  return std::memcmp(b.acMagic, "RSET", 4) == 0 && b.nVersion == kVersion && b.nSize == kSize;
}

void SReplayPose::Reset() {
  const float p[4] = {0, 0, 0, 1}, v[4] = {0, 0, 1, 0};
  std::memcpy(afPosition, p, sizeof(p));
  std::memset(afAngles, 0, sizeof(afAngles));
  // The default velocity is a unit vector along z, not zero, so it still has a direction.
  std::memcpy(afVelocity, v, sizeof(v));
}

int32_t TeamFromFlags(uint32_t uFlags) {
  if (uFlags & 0x20000000u) return 0;
  if (uFlags & 0x40000000u) return 1;
  return 2;
}

// Expects both angles within -pi to pi, as only one turn is added. From 3.0 to -3.0 the gap is
// 6.0, so b becomes 3.283 and the midpoint is 3.142, not 0. The result is not wrapped back and may
// exceed pi.
float LerpAngle(float a, float b, float f) {
  constexpr float kPi = 3.14159265358979f, kTwoPi = 6.28318530717959f;
  if (std::fabs(a - b) > kPi) {
    if (a < 0.0f) {
      a += kTwoPi;
    } else {
      b += kTwoPi;
    }
  }
  return a + f * (b - a);
}

namespace {
// uOffset counts from the payload, not the record, and the caller keeps uOffset + 4 * n within its
// 104 bytes.
bool FiniteFloats(const SReplayData& r, size_t uOffset, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    float f;
    std::memcpy(&f, r.abPayload + uOffset + 4 * i, 4);
    if (!std::isfinite(f)) return false;
  }
  return true;
}
}  // namespace

bool IsPlayableRecord(const SReplayData& r) {
  // A NaN time would fail every ordering comparison, so it is refused whatever the kind.
  if (!IsValidKind(r.uKind) || !std::isfinite(r.fTime)) return false;
  switch (r.uKind) {
    case kKindFrame: return FiniteFloats(r, 8, 10);            // axes, origin, player
    case kKindUnitAppear: return FiniteFloats(r, 4, 6);        // position, angles
    case kKindSample: return FiniteFloats(r, 24, 11);          // pose, velocity, parameter B, throttle
    case kKindCreate: return FiniteFloats(r, 8, 3);
    case kKindPlayerA: return FiniteFloats(r, 8, 12);          // the interpolated words 8..55
    case kKindPlayerB: return FiniteFloats(r, 8, 15);
    case kKindPlayerEffect: return FiniteFloats(r, 12, 8);
    case kKindPlayerLocator: return FiniteFloats(r, 8, 12);
    case kKindLaunch: return FiniteFloats(r, 20, 15);          // position, rows, direction
    case kKindArmsDestroy: return FiniteFloats(r, 24, 3);
    case kKindArmsImpact: return FiniteFloats(r, 20, 2) && FiniteFloats(r, 36, 4);
    case kKindFade: return FiniteFloats(r, 0, 1);
    default: return true;
  }
}

}  // namespace ORV::Replay
