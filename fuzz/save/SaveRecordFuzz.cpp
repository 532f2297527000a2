// Save record reader on mutated records: the input is laid over a written
// record, the CRC is fixed so the sub-record readers run, and an accepted
// record is written back out whole. The settings it holds keep the volumes
// within 0..20 and the languages among the codes in use. The campaign's
// mission look-ups run over the ids its records name and a few more: a found
// entry holds the id asked for, every setup's display name ends inside a
// buffer of the input's size.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/NameHash.h"
#include "save/SavePropertyCampaign.h"
#include "save/SaveProperty.h"

namespace {

void CheckDisplayName(const uint8_t* pSetup, uint32_t uLength) {
  char sz[33];
  std::memset(sz, 0x7E, sizeof sz);
  GetDisplayName(pSetup, sz, uLength);
  if (std::memchr(sz, 0, uLength) == nullptr) std::abort();
  for (size_t i = uLength; i < sizeof sz; ++i)
    if (sz[i] != 0x7E) std::abort();
}

void CheckCampaign(COrv7SavePropertyCampaign& c, uint32_t uLength) {
  const int32_t nCount = c.CountMissionEntries();
  if (nCount < 0 || nCount > static_cast<int32_t>(COrv7SavePropertyCampaign::kEntries)) std::abort();
  CheckDisplayName(c.m_mission.m_primary.m_abCustomize, uLength);
  CheckDisplayName(c.m_mission.m_secondary.m_abCustomize, uLength);
  std::vector<int32_t> ids{c.m_mission.m_nMissionId, c.m_mission.m_nStageId, -1, INT32_MIN, INT32_MAX};
  for (int32_t i = 0; i < 40; ++i) ids.push_back(i);
  for (int32_t nId : ids) {
    const COrv7SavePropertyCampaign::Entry* e = c.FindMissionEntry(nId);
    if (e && e->nMissionId != nId) std::abort();
    c.GetMissionAircraftId(nId);
    c.GetMissionArmsId(nId);
    const uint8_t* pSetup = c.GetMissionSetup(nId);
    if (!pSetup) std::abort();
    CheckDisplayName(pSetup, uLength);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static COrv7SaveProperty* s_pTemplate = [] {
    auto* p = new COrv7SaveProperty();
    return p;
  }();
  static std::vector<uint8_t> s_written = [] {
    std::vector<uint8_t> v(COrv7SaveProperty::kRecordSize);
    uint32_t u = 0;
    s_pTemplate->Write(v.data(), &u);
    return v;
  }();
  // First byte picks a length change; the rest overlays the record from byte 20.
  std::vector<uint8_t> v = s_written;
  if (nSize > 0) {
    const size_t n = nSize - 1 < v.size() - 20 ? nSize - 1 : v.size() - 20;
    std::memcpy(v.data() + 20, pData + 1, n);
    if (pData[0] & 1) v.resize(pData[0] % 64 * 1571 % v.size());
    if (pData[0] & 2) v[16] = 0;  // no trailer
  }
  if (v.size() >= 4) {
    const uint32_t uCrc = CalcCrc32Buffer(v.data(), static_cast<uint32_t>(v.size() - 4));
    std::memcpy(v.data() + v.size() - 4, &uCrc, 4);
  }
  auto record = std::make_unique<COrv7SaveProperty>();
  uint32_t uOffset = 0;
  if (record->ReadRecord(v.data(), &uOffset, static_cast<uint32_t>(v.size()), COrv7SaveProperty::kVersion, 1)) {
    record->ReadAchievementBlock(v.data(), &uOffset, static_cast<uint32_t>(v.size()));
    const COrv7SettingParamList& settings = record->GetSetting().GetCurrent();
    for (int32_t nKey : {402, 403, 405}) {
      const int32_t n = settings.GetValue(nKey);
      if (n < 0 || n > 20) std::abort();
    }
    for (int32_t nKey : {600, 601}) {
      const int32_t n = settings.GetValue(nKey);
      bool bKnown = false;
      for (const char* c : {"US", "JP", "FR", "IT", "GE", "SP", "RU", "CH", "PL"})
        bKnown |= n == COrv7SavePropertySetting::PackLanguage(c);
      if (!bKnown) std::abort();
    }
    CheckCampaign(record->GetCampaign(), 1 + static_cast<uint32_t>(nSize % 32));
    std::vector<uint8_t> out(COrv7SaveProperty::kRecordSize);
    uint32_t uOut = 0;
    record->Write(out.data(), &uOut);
  }
  return 0;
}
