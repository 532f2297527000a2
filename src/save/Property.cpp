#include "save/Property.h"

#include <cstring>

#include "save/SaveProperty.h"

namespace {
int32_t (*g_pfnLanguageSource)() = nullptr;
}  // namespace

int32_t COrv7Property::DetectLanguage() { return g_pfnLanguageSource ? g_pfnLanguageSource() : 0; }

void COrv7Property::SetLanguageSource(int32_t (*pfnSource)()) { g_pfnLanguageSource = pfnSource; }

COrv7Property& COrv7Property::GetInstance() {
  static COrv7Property s_property;
  return s_property;
}

bool COrv7Property::ReadSaveData(const void* pBuffer, uint32_t uSize) {
  uint32_t uOffset = 0;
  return GetSaveRecord().ReadRecord(pBuffer, &uOffset, uSize, COrv7SaveProperty::kVersion, 1);
}

uint32_t COrv7Property::GetSaveDataSize() {
  uint32_t uOffset = 0;
  GetSaveRecord().Write(nullptr, &uOffset);
  return uOffset;
}

bool COrv7Property::WriteSaveData(void* pBuffer) {
  uint32_t uOffset = 0;
  return GetSaveRecord().Write(pBuffer, &uOffset);
}

void COrv7SavePropertySelectAircraft::Reset() {
  m_nAircraftId = 0;
  m_nArmsId = 0;
  std::memset(m_abCustomize, 0, sizeof(m_abCustomize));
}

void InitAircraftSelection(uint8_t* pBlock60, int32_t nAircraftId) {
  if (!pBlock60) return;
  const int32_t nCustomize = 0;
  std::memcpy(pBlock60, &nAircraftId, 4);
  std::memcpy(pBlock60 + 4, &nCustomize, 4);
  pBlock60[8] = 0;
  std::memset(pBlock60 + 32, 0, 24);
  pBlock60[56] = 0;
}

SOrv7PlayRecord& COrv7Property::GetCurrentPlay() {
  if (m_nSequenceMode == 1) return m_aPlay[0];
  if (m_nSequenceMode == 2) return m_aPlay[1];
  return m_aPlay[2];
}

COrv7SavePropertyUnlockList& COrv7SavePropertyUnlockList::GetInstance() {
  static COrv7SavePropertyUnlockList s_list;
  return s_list;
}

int32_t COrv7SavePropertyUnlockList::CountNew(int32_t* pnFirstMessage) const {
  int32_t nNew = 0, nFirst = -1;
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_aEntry[i].nLevel != 1) continue;
    if (nNew++ == 0) nFirst = m_aEntry[i].nMessage;
  }
  if (pnFirstMessage) *pnFirstMessage = nFirst;
  return nNew;
}

void COrv7SavePropertyUnlockList::Raise(int32_t nMessage, int32_t nLevel) {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aEntry[i].nMessage == nMessage) {
      m_aEntry[i].nLevel = nLevel;
      return;
    }
  if (m_nCount < kMaxEntries) m_aEntry[m_nCount++] = Entry{nMessage, nLevel};
}

int32_t COrv7SavePropertyUnlockList::GetLevel(int32_t nMessage) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aEntry[i].nMessage == nMessage) return m_aEntry[i].nLevel;
  return 0;
}

#include "save/CurrentSetup.h"

SOrv7CurrentSetup& GetCurrentSetupRecord() {
  static SOrv7CurrentSetup s_setup;
  return s_setup;
}
int32_t COrv7Property::GetPlayerAircraftId() { return GetCurrentSetupRecord().anWord[5]; }
int32_t COrv7Property::GetPlayerArmsId() { return GetCurrentSetupRecord().anWord[6]; }
int32_t COrv7Property::GetSecondAircraftId() { return GetCurrentSetupRecord().anWord[24]; }

void COrv7Property::ApplyPlaySelections() {
  SOrv7CurrentSetup& setup = GetCurrentSetupRecord();
  const SOrv7PlayRecord& play = GetCurrentPlay();
  setup.anWord[5] = play.aSelect[0].m_nAircraftId;
  setup.anWord[6] = play.aSelect[0].m_nArmsId;
  setup.anWord[24] = play.aSelect[1].m_nAircraftId;
  setup.anWord[25] = play.aSelect[1].m_nArmsId;
  static_assert(sizeof(setup.abPlayerSetup) == sizeof(play.aSelect[0].m_abCustomize));
  std::memcpy(setup.abPlayerSetup, play.aSelect[0].m_abCustomize, sizeof(setup.abPlayerSetup));
  std::memcpy(setup.abSecondSetup, play.aSelect[1].m_abCustomize, sizeof(setup.abSecondSetup));
}

COrv7SavePropertySelectAircraft& SaveData::GetCurrentPlayerSetup() {
  return COrv7Property::GetInstance().GetCurrentPlay().aSelect[0];
}
