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

namespace {
bool (*g_pfnTextAvailable)(int32_t) = nullptr;
COrv7Property::BotAircraftFactsRoutine g_pfnBotFacts = nullptr;
const char* const kLanguageCodes[9] = {"US", "JP", "FR", "IT", "GE", "SP", "RU", "CH", "PL"};
}  // namespace

const char* COrv7Property::GetLanguageCode() {
  const int32_t n = DetectLanguage();
  return n >= 0 && n < 9 ? kLanguageCodes[n] : kLanguageCodes[0];
}

void COrv7PropertySeq::Reset() {
  m_nLobbyMode = 0;
  m_anValue[0] = m_anValue[1] = 0;
  m_sValue = 0;
  m_cValue = 0;
  m_nFreeMissionLevel = 1;
}

void COrv7PropertyConsole::Reset() {
  m_bSaveEnabled = 1;
  m_bSecondFlag = 0;
  m_nValue = 0;
  m_bContentRefreshNeeded = 1;
}

void COrv7PropertyLanguage::Reset() {
  m_voice.nCount = 0;
  m_text.nCount = 0;
  m_uVoiceCode = kCodeJP;
  m_uTextCode = kCodeJP;
}

uint16_t COrv7PropertyLanguage::CodeOf(const char* pszCode) {
  if (pszCode == nullptr || pszCode[0] == 0 || pszCode[1] == 0) return 0;
  return static_cast<uint16_t>((static_cast<uint8_t>(pszCode[0]) << 8) | static_cast<uint8_t>(pszCode[1]));
}

void COrv7PropertyLanguage::Add(List& list, const char* pszCode) {
  const uint16_t uCode = CodeOf(pszCode);
  if (uCode == 0 || Has(list, pszCode) || list.nCount >= kCapacity) return;
  list.auCode[list.nCount++] = uCode;
}

void COrv7PropertyLanguage::Remove(List& list, const char* pszCode) {
  const uint16_t uCode = CodeOf(pszCode);
  int32_t nKept = 0;
  for (int32_t i = 0; i < list.nCount; ++i)
    if (list.auCode[i] != uCode) list.auCode[nKept++] = list.auCode[i];
  list.nCount = nKept;
}

bool COrv7PropertyLanguage::Has(const List& list, const char* pszCode) {
  const uint16_t uCode = CodeOf(pszCode);
  if (uCode == 0) return false;
  for (int32_t i = 0; i < list.nCount; ++i)
    if (list.auCode[i] == uCode) return true;
  return false;
}

uint16_t COrv7PropertyLanguage::At(const List& list, int32_t i) {
  return i >= 0 && i < list.nCount ? list.auCode[i] : 0;
}

bool COrv7PropertyDlc::HasContent(int32_t nKind, int32_t nId) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aEntry[i].nKind == nKind && m_aEntry[i].nId == nId) return true;
  return false;
}

void COrv7PropertyDlc::AddContent(int32_t nKind, int32_t nId) {
  if (HasContent(nKind, nId) || m_nCount >= kCapacity) return;
  m_aEntry[m_nCount++] = Entry{nKind, nId};
}

int32_t COrv7PropertyDlc::CountContent(int32_t nKind) const {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nCount; ++i) n += m_aEntry[i].nKind == nKind ? 1 : 0;
  return n;
}

COrv7Property::COrv7Property() { Reset(); }

COrv7Property::~COrv7Property() { Release(); }

void COrv7Property::SetTextLanguageAvailability(bool (*pfnAvailable)(int32_t)) { g_pfnTextAvailable = pfnAvailable; }

void COrv7Property::Reset() {
  m_seq.Reset();
  m_nSequenceMode = 0;
  if (g_pfnTextAvailable != nullptr)
    for (int32_t i = 0; i < 9; ++i)
      if (g_pfnTextAvailable(i)) m_language.AddTextLanguage(kLanguageCodes[i]);
  GetSaveRecord().Reset();
  m_aStandalone[0].Reset();
  m_aStandalone[1].Reset();
  m_aStandalone[1].m_nLevel = m_seq.m_nFreeMissionLevel;
  m_anRuntimeFlag[0] = m_anRuntimeFlag[1] = 0;
}

void COrv7Property::Release() {
  m_seq.Release();
  GetSaveRecord().Release();
  m_aStandalone[0].Release();
  m_dlc.Release();
}

COrv7SavePropertyMission& COrv7Property::GetPlayRecord() {
  if (m_nSequenceMode == 1) return GetSaveRecord().GetCampaign().m_mission;
  return m_aStandalone[m_nSequenceMode == 2 ? 1 : 0];
}

int32_t COrv7Property::GetMissionLevel() { return GetPlayRecord().m_nLevel; }

int32_t COrv7Property::GetCampaignMissionRef() { return GetPlayRecord().m_nCampaignMissionRef; }

int32_t COrv7Property::GetCampaignMissionAircraftId(int32_t nMissionId) {
  return GetSaveRecord().GetCampaign().GetMissionAircraftId(nMissionId);
}

int32_t COrv7Property::GetPlayRecordAircraftId() {
  const COrv7SavePropertyMission& r = GetPlayRecord();
  if (r.m_nCampaignMissionRef != 0) return GetCampaignMissionAircraftId(r.m_nCampaignMissionRef);
  return r.m_primary.m_nAircraftId;
}

int32_t COrv7Property::GetPlayRecordSecondAircraftId() { return GetPlayRecord().m_secondary.m_nAircraftId; }

COrv7SavePropertySelectAircraft& COrv7Property::GetPlaySelection(int32_t nWhich) {
  COrv7SavePropertyMission& r = GetPlayRecord();
  return nWhich == 0 ? r.m_primary : r.m_secondary;
}

void COrv7Property::SetBotAircraftFactsRoutine(BotAircraftFactsRoutine pfn) { g_pfnBotFacts = pfn; }

namespace {
COrv7Property::OnlineDefaultNumberRoutine g_pfnOnlineDefault = nullptr;
COrv7Property::OnlineArmsRoutine g_pfnOnlineArms = nullptr;
}  // namespace

void COrv7Property::SetOnlineAircraftRoutines(OnlineDefaultNumberRoutine pfnDefault, OnlineArmsRoutine pfnArms) {
  g_pfnOnlineDefault = pfnDefault;
  g_pfnOnlineArms = pfnArms;
}

int32_t COrv7Property::GetOnlineDefaultAircraftId() {
  // The aircraft number is a byte of the id; a table value outside it takes aircraft 1.
  const int32_t n = g_pfnOnlineDefault != nullptr ? g_pfnOnlineDefault() : 0;
  return ((n > 0 && n <= 0xFF ? n : 1) << 16) | 1;
}

int32_t COrv7Property::GetOnlineArmsId(int32_t nAircraftId) {
  return g_pfnOnlineArms != nullptr ? g_pfnOnlineArms(nAircraftId) : 24;
}

int32_t COrv7Property::SelectBotAircraft(int32_t nBotSlot, const void* pRoomSettings) {
  SOrv7BotAircraftFacts facts;
  if (g_pfnBotFacts == nullptr || !g_pfnBotFacts(nBotSlot, pRoomSettings, &facts)) facts = SOrv7BotAircraftFacts{};
  return ChooseBotAircraft(facts);
}

int32_t COrv7Property::ChooseBotAircraft(const SOrv7BotAircraftFacts& facts) {
  constexpr int32_t kOther = (1 << 16) | 1;
  if (facts.nPlayType == 3) return (27 << 16) | 1;
  if (facts.nPlayType != 1) return kOther;
  float afCount[4];
  for (int32_t c = 0; c < 4; ++c) afCount[c] = facts.afCount[c];
  const int32_t nTeammates = facts.nTeammates < 0 ? 0 : facts.nTeammates > 16 ? 16 : facts.nTeammates;
  for (int32_t i = 0; i < nTeammates; ++i) {
    const int32_t c = facts.anTeammateCategory[i];
    if (c < 0 || c > 3) continue;
    afCount[c] -= 1.0f;
    if (afCount[c] < 1.0f) afCount[c] = 0.0f;
  }
  for (int32_t c = 0; c < 4; ++c)
    if (facts.anClassLimit[c] == 3) afCount[c] = -1.0f;
  int32_t nBest = 0;
  float fBest = -1.0f;
  for (int32_t c = 0; c < 4; ++c)
    if (afCount[c] > fBest) {
      fBest = afCount[c];
      nBest = c;
    }
  const bool bLimit2 = facts.anClassLimit[nBest] == 2;
  switch (nBest) {
    case 0: return ((bLimit2 ? 3 : 6) << 16) | 1;
    case 1: return ((bLimit2 ? 20 : 18) << 16) | 1;
    case 2: return ((bLimit2 ? 21 : 24) << 16) | 1;
    default: return (27 << 16) | 1;
  }
}

bool COrv7Property::ReadSaveData(const void* pBuffer, uint32_t uSize) {
  uint32_t uOffset = 0;
  if (!GetSaveRecord().ReadRecord(pBuffer, &uOffset, uSize, COrv7SaveProperty::kVersion, 1)) return false;
  TakeCampaignPlay();
  return true;
}

uint32_t COrv7Property::GetSaveDataSize() {
  uint32_t uOffset = 0;
  GetSaveRecord().Write(nullptr, &uOffset);
  return uOffset;
}

bool COrv7Property::WriteSaveData(void* pBuffer) {
  // While the campaign plays, its play record is the one the modes moved on.
  if (m_nSequenceMode == 1) StoreCampaignPlay();
  uint32_t uOffset = 0;
  return GetSaveRecord().Write(pBuffer, &uOffset);
}

void COrv7SavePropertySelectAircraft::Reset() {
  m_nAircraftId = 0;
  m_nArmsId = 0;
  std::memset(m_abCustomize, 0, sizeof(m_abCustomize));
}

namespace {
int32_t (*g_pfnRating)(int32_t, int32_t) = nullptr;
}  // namespace

void SetAircraftRatingsRoutine(int32_t (*pfn)(int32_t, int32_t)) { g_pfnRating = pfn; }

void InitAircraftSelection(uint8_t* pBlock60, int32_t nAircraftId) {
  if (!pBlock60) return;
  const int32_t nCustomize = 0;
  std::memcpy(pBlock60, &nAircraftId, 4);
  std::memcpy(pBlock60 + 4, &nCustomize, 4);
  pBlock60[8] = 0;
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t nRating = g_pfnRating != nullptr ? g_pfnRating(nAircraftId, i) : 0;
    std::memcpy(pBlock60 + 32 + 4 * i, &nRating, 4);
  }
  pBlock60[56] = 0;
}

SOrv7PlayRecord& COrv7Property::GetCurrentPlay() {
  if (m_nSequenceMode == 1) return m_aPlay[0];
  if (m_nSequenceMode == 2) return m_aPlay[1];
  return m_aPlay[2];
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

void COrv7Property::StoreCampaignPlay() {
  const SOrv7PlayRecord& play = m_aPlay[0];
  COrv7SavePropertyMission& saved = GetSaveRecord().GetCampaign().m_mission;
  saved.m_nLevel = play.nLevel;
  saved.m_nMissionId = play.nMissionId;
  saved.m_nStageId = play.nMapNumber;
  saved.m_primary.CopyFrom(play.aSelect[0]);
  saved.m_secondary.CopyFrom(play.aSelect[1]);
}

void COrv7Property::TakeCampaignPlay() {
  SOrv7PlayRecord& play = m_aPlay[0];
  const COrv7SavePropertyMission& saved = GetSaveRecord().GetCampaign().m_mission;
  play.nLevel = saved.m_nLevel;
  play.nMissionId = saved.m_nMissionId;
  play.nMapNumber = saved.m_nStageId;
  play.aSelect[0].CopyFrom(saved.m_primary);
  play.aSelect[1].CopyFrom(saved.m_secondary);
}

COrv7SavePropertySelectAircraft& SaveData::GetCurrentPlayerSetup() {
  return COrv7Property::GetInstance().GetCurrentPlay().aSelect[0];
}
