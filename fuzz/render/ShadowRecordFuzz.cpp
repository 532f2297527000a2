// The map's shadow record (the environment record's shadow part from the input's bytes), then a
// view from the bytes after it (camera matrix, look direction, light direction, field of view,
// width over height, fit mode, focused flag): the three splits' matrices built. A refused record
// changes no setting; every shadow matrix stays finite whatever the view.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/CameraSet.h"
#include "render/Light.h"
#include "render/ShadowMap.h"

namespace {

void CheckFinite(const zylib::Matrix44& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!std::isfinite(m.At(i, j))) std::abort();
}

// The settings a map record loads (the padding between fields aside).
bool SameLoadedWords(const ShadowSettings& a, const ShadowSettings& b) {
  return a.bEnabled == b.bEnabled && a.nSplitCountMinusOne == b.nSplitCountMinusOne && a.nFitMode == b.nFitMode &&
         a.bHighResolution == b.bHighResolution && a.bChainedNear == b.bChainedNear && a.bFixedDepth == b.bFixedDepth &&
         a.fDepthBias == b.fDepthBias && a.fSlopeBias == b.fSlopeBias && a.fFarWordSource == b.fFarWordSource &&
         std::memcmp(a.afFar, b.afFar, sizeof(a.afFar)) == 0 && std::memcmp(a.afNear, b.afNear, sizeof(a.afNear)) == 0 &&
         std::memcmp(a.aafRangeSet, b.aafRangeSet, sizeof(a.aafRangeSet)) == 0 &&
         std::memcmp(a.aafDepthBias, b.aafDepthBias, sizeof(a.aafDepthBias)) == 0 &&
         std::memcmp(a.aafSlopeBias, b.aafSlopeBias, sizeof(a.aafSlopeBias)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  COrv7ShadowMap& s = *COrv7ShadowMap::GetInstance();
  s = COrv7ShadowMap();
  // The input's first 156 bytes are the environment record's shadow part; a shorter input makes
  // a record that ends inside it.
  const size_t nRecord = nSize < COrv7ShadowMap::kMapShadowBytes ? nSize : COrv7ShadowMap::kMapShadowBytes;
  std::vector<uint8_t> env(COrv7ShadowMap::kMapShadowOffset + nRecord);
  if (nRecord) std::memcpy(env.data() + COrv7ShadowMap::kMapShadowOffset, pData, nRecord);
  SMapShadowRecord r;
  const bool bRead = COrv7ShadowMap::ReadMapShadowRecord(env.data(), static_cast<uint32_t>(env.size()), &r);
  if (bRead != (nRecord == COrv7ShadowMap::kMapShadowBytes)) std::abort();
  float af[32] = {};
  const size_t nTail = nSize - nRecord;
  std::memcpy(af, pData + nRecord, nTail < sizeof(af) ? nTail : sizeof(af));
  const uint32_t uWord = nTail >= sizeof(af) + 4 ? (pData[nRecord + sizeof(af)] | pData[nRecord + sizeof(af) + 1] << 8) : 0;
  s.m_bSingleSplitSwitch = (uWord & 0x100) != 0;
  s.m_nRulesFlag = (uWord & 0x200) != 0;

  if (bRead) {
    const ShadowSettings before = s.m_settings;
    s.LoadMapSettings(r);
    if (!COrv7ShadowMap::IsUsableRecord(r) && std::memcmp(&before, &s.m_settings, sizeof(before)) != 0) std::abort();
  }
  // The map's load of the same record: loaded, or the defaults for the play.
  COrv7ShadowMap loaded;
  loaded.ApplyEnvironment(env.data(), static_cast<uint32_t>(env.size()));
  const COrv7ShadowMap fresh;
  if (!(bRead && COrv7ShadowMap::IsUsableRecord(r)) && !SameLoadedWords(loaded.m_settings, fresh.m_settings)) std::abort();

  ShadowSettings& st = s.m_settings;
  std::memcpy(&st.mtxCameraMatrix, af, 64);
  st.mtxCameraView = st.mtxCameraMatrix;
  st.vLookDirection = {af[16], af[17], af[18], 0.0f};
  st.vCameraPosition = {af[19], af[20], af[21], 1.0f};
  st.bViewValid = 1;
  st.afLens[0] = st.afLens[1] = af[22];
  const float light[3] = {af[23], af[24], af[25]};
  COrv7Light::SetDirection(0, light);
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  cams.m_afFieldOfView[0] = std::isfinite(af[26]) && af[26] > 0.0f && af[26] < 3.1f ? af[26] : 0.8f;
  cams.m_afAspect[0] = std::isfinite(af[27]) && af[27] > 0.01f && af[27] < 100.0f ? af[27] : 1.7777778f;
  st.nFitMode = static_cast<int32_t>(uWord & 3);
  st.bFocusedPerspective = (uWord & 4) != 0;
  st.bChainedNear = (uWord & 8) != 0 ? 0 : st.bChainedNear;
  st.bFixedDepth = (uWord & 16) != 0 ? 0 : 1;
  for (int i = 0; i < 3; ++i) st.afThickness[i] = af[28 + i];
  for (int i = 0; i < 3; ++i) s.BuildSplitMatrices(i);
  for (const zylib::Matrix44& m : st.amtxShadow) CheckFinite(m);
  const float* pDir = COrv7Light::GetDirection(0);
  (void)pDir;
  cams = COrv7CameraSet();
  return 0;
}
