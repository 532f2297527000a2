/*
 * Holds the camera's tuning numbers in two flat float arrays and hands them out by byte offset or
 * by block. The constructor fills both arrays with defaults; a load later overwrites one of them
 * whole and converts its units, so readers meet the same units from either source. Create has to
 * run first, since GetInstance gives null until then. Block getters return pointers into the
 * arrays, which see later loads and end with Destroy.
 */
#include "game/camera/CameraParameter.h"

#include <cstring>
#include <initializer_list>

#include "game/camera/Camera.h"
#include "save/SettingParamList.h"

namespace {

COrv7CameraParameter* s_pParameter = nullptr;

constexpr float kDegreesToRadians = 0.017453292f;

// Appends at word n and moves n on, so the order of the calls in FillDefaults is what puts each
// value at its offset.
void Put(float* pWords, size_t& n, std::initializer_list<float> values) {
  for (float f : values) std::memcpy(&pWords[n++], &f, 4);
}

void PutLookRate(float* pWords, size_t& n, int32_t nCount) {
  for (int32_t i = 0; i < nCount; ++i) Put(pWords, n, {0.3f, 0.3f, 40.0f, 1.0f});
}

// Stores the integer's bits in a float slot instead of converting the value. GetInt reads the same
// bits back; GetFloat there would turn a stored 1 into about 1.4e-45.
void PutInt(float* pWords, size_t& n, int32_t v) { std::memcpy(&pWords[n++], &v, 4); }

// The trailing numbers are byte offsets, and a value added or dropped shifts everything after it.
// The calls add up to 226 words, exactly the 904 bytes of the record.
void FillDefaults(float* w) {
  size_t n = 0;
  PutLookRate(w, n, 4);                                                                   // 0
  Put(w, n, {0.9f, 5.0f, 5.0f, 25.0f, 25.0f, 0.5f});                                      // 64
  Put(w, n, {0.9f, 10.0f, 10.0f, 20.0f, 20.0f, 0.5f});                                    // 88
  Put(w, n, {0.5f, 1.5f, 0.2f, 1.0f, 0.2f, 0.01f, 0.5f, 0.6f, 0.2f, 45.0f, 10.0f, 0.5f, 0.0f});  // 112
  for (float f : {2.0f, 7.0f, 13.0f}) {                                                   // 164
    // These angles are in radians already: 3, 8 and 15 degrees. Load converts the same five-float
    // runs, which a record supplies in degrees.
    const float a = f == 2.0f ? 0.05235988f : (f == 7.0f ? 0.1396263f : 0.2617994f);
    Put(w, n, {f, a, a, a, a, a});
  }
  Put(w, n, {0.0f});                                                                      // 236
  Put(w, n, {0.0f, 0.0f, 1.570796f, -1.570796f, 0.3f, 9.0f});                             // 240
  Put(w, n, {0.0f, 90.0f, 0.5235988f, 0.6981317f, -0.6981317f, 0.6981317f, -0.6981317f, 2.0f, -1.2f, 7.5f});  // 264
  Put(w, n, {0.0f, 0.0f, 0.5f, 2.0f, 1.0f, 1.0f, 1.0f, 0.25f, 3.0f, 1.0f, 10.0f, 10.0f, 100.0f, -100.0f, 300.0f,
             700.0f, 1.0f, 1.5f, 1.0f, 1.0f, 1.0f, 1.5f, 1.0f, 1.0f});                    // 304
  PutLookRate(w, n, 5);                                                                   // 400
  Put(w, n, {2.0f, 3.0f, 0.0f, 0.5f, 20.0f, 1.0f, 1.0f, 1.0f, 0.5f});                     // 480
  Put(w, n, {1.0f, 2.0f, 2.0f, 1.0f, 0.3f, 0.3f});                                        // 516
  Put(w, n, {1.0f, 2.0f, 2.0f, 1.0f, 0.3f, 0.3f});                                        // 540
  PutLookRate(w, n, 1);                                                                   // 564
  Put(w, n, {0.5f, 0.2f, 50.0f, 30.0f, 700.0f});                                          // 580
  Put(w, n, {0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.34f, 0.34f, 0.34f, 0.34f, 0.34f});      // 600
  for (int32_t i = 0; i < 11; ++i) Put(w, n, {0.0f});                                    // 640
  Put(w, n, {12.4532f, 0.5f, 0.05f});                                                     // 684
  PutLookRate(w, n, 1);                                                                   // 696
  PutInt(w, n, 1);                                                                        // 712
  Put(w, n, {3.0f, 2.0f, 1.0f, 0.3f, 1.0f});
  // Fills the 17 words from 736 to 800 with ones. The words at 736, 752, 768 and 784 are integers,
  // the others floats, so each must be read with the matching getter.
  while (n < 804 / 4) {                                                                   // 736
    if (n * 4 == 736 || n * 4 == 752 || n * 4 == 768 || n * 4 == 784) {
      PutInt(w, n, 1);
    } else {
      Put(w, n, {1.0f});
    }
  }
  Put(w, n, {0.5f, 0.1f, 0.5f, 0.1f, 0.14f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 45.0f, 200.0f, 0.2f, 20.0f, 0.05f, 90.0f,
             29.0f, 0.2f, 37.8492f, 37.8492f, 1.0f, 1.0f, 1.4f, 10.0f, 0.0f});          // 804
}

constexpr float kLookDefaults[27] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 25, 0, 0, 5, 27, 0, 1, 25, 0, 0.5f, 8, 0, 0, 0,
                                     0.5f, 0.6f};

}  // namespace

// Record offsets of the focal lengths that a load turns into degrees.
constexpr size_t kFocalOffsets[] = {148, 164, 188, 212, 260, 684, 876, 880};
constexpr size_t kLookFocal = 15;

COrv7CameraParameter::COrv7CameraParameter() {
  FillDefaults(m_afRecord);
  std::memcpy(m_afLook, kLookDefaults, sizeof(m_afLook));
  // The built-in focal lengths are millimetres; keep them in degrees as a load leaves them (684
  // is given converted already).
  for (size_t o : kFocalOffsets)
    if (o != 684) m_afRecord[o / 4] = FocalLengthToFov(m_afRecord[o / 4]);
  m_afLook[kLookFocal] = FocalLengthToFov(m_afLook[kLookFocal]);
}

COrv7CameraParameter* COrv7CameraParameter::Create() {
  if (!s_pParameter) s_pParameter = new COrv7CameraParameter();
  return s_pParameter;
}
COrv7CameraParameter* COrv7CameraParameter::GetInstance() { return s_pParameter; }
void COrv7CameraParameter::Destroy() {
  delete s_pParameter;
  s_pParameter = nullptr;
}

void COrv7CameraParameter::Load(const void* pRecord, size_t uSize) {
  if (!pRecord || uSize < kRecordSize) return;
  // Each load starts from a fresh copy of the raw record, so the conversions below are not applied
  // twice. Bytes beyond 904 are ignored.
  std::memcpy(m_afRecord, pRecord, kRecordSize);
  auto at = [this](size_t uOffset) -> float& { return m_afRecord[uOffset / 4]; };
  for (size_t o : kFocalOffsets) at(o) = FocalLengthToFov(at(o));
  // A raw 90 at offset 248 becomes about 1.5708. The constructor has no such step because the
  // defaults are written in radians.
  for (size_t o : {248, 252, 272, 276, 280, 284, 288, 304, 308}) at(o) *= kDegreesToRadians;
  for (size_t uRun : {168, 192, 216}) {
    for (size_t o = uRun; o <= uRun + 16; o += 4) at(o) *= kDegreesToRadians;
  }
}

void COrv7CameraParameter::LoadLookBlock(const void* pBlock, size_t uSize) {
  if (!pBlock || uSize < kLookBlockSize) return;
  std::memcpy(m_afLook, pBlock, kLookBlockSize);
  m_afLook[25] = 0.5f;
  // The built-in value at index 26 is 0.6, so a load changes it even when the block agrees with
  // the defaults.
  m_afLook[26] = 0.5f;
  m_afLook[kLookFocal] = FocalLengthToFov(m_afLook[kLookFocal]);
}

const float* COrv7CameraParameter::GetLookBlock(int32_t nKind) const {
  // Kind order is not offset order: kind 5 lies at 564 and kind 6 at 400.
  static constexpr size_t kOffsets[] = {0, 16, 32, 48, 564, 400, 696, 416, 432, 448, 464};
  if (nKind < 1 || nKind > 11) return nullptr;
  return m_afRecord + kOffsets[nKind - 1] / 4;
}

const float* COrv7CameraParameter::GetCameraTypeBlock() const {
  // The setting is read on each call, so a pointer kept across a setting change stays on the old
  // block.
  const bool bFirst = GetCurrentSettingParamList().GetValue(kCameraTypeSetting) == 0;
  return m_afRecord + (bFirst ? 516 : 540) / 4;
}

float COrv7CameraParameter::GetFloat(size_t uOffset) const {
  // The last accepted offset is 900. Both 904 and 5 give 0, which a caller cannot tell from a
  // stored zero.
  if (uOffset % 4 != 0 || uOffset >= kRecordSize) return 0.0f;
  float f;
  std::memcpy(&f, &m_afRecord[uOffset / 4], 4);
  return f;
}

int32_t COrv7CameraParameter::GetInt(size_t uOffset) const {
  if (uOffset % 4 != 0 || uOffset >= kRecordSize) return 0;
  int32_t v;
  std::memcpy(&v, &m_afRecord[uOffset / 4], 4);
  return v;
}
