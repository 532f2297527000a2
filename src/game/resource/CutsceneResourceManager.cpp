/*
 * Loads what one cut-scene needs and tracks it from idle through loading to loaded or failed, then
 * through release back to idle. Begin queues the packages and prepares the movie, Update polls the
 * shared loader, the common group and the movies, and Release hands the groups to the releaser.
 * Two ids are kept: the member says whether the manager is busy, while the file-wide current id
 * decides which cut-scenes count as special and outlives Release. The name buffer is shared too,
 * since looking up a voice package rewrites it.
 */
#include "game/resource/CutsceneResourceManager.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/NameHash.h"
#include "file/dpl/DplList.h"
#include "file/resource/ResourceManager.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CinemaSegmentFiles.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "movie/MovieManager.h"
#include "save/ProfileManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "win32/misc.h"

namespace {

uint32_t g_uCurrentCutsceneId = 0;

// Drops the third argument so that OpenMovie fits the pfnPrepare signature.
void PrepareByOpen(const char* pszName, uint32_t uTexture, int32_t) { OpenMovie(pszName, uTexture); }
constexpr COrv7CutsceneResourceManager::SMovieCalls kDefaultMovieCalls = {&GetMovieEntryFlag, &PrepareByOpen,
                                                                          &MoviePrepared};
COrv7CutsceneResourceManager::SMovieCalls g_movies = kDefaultMovieCalls;

constexpr int32_t kRequesterCutscene = ORV::COrv7GameResourceLoader::kRequesterCutscene;

ORV::COrv7GameResourceLoader* Loader() { return GetGameResource().GetLoader(); }

}  // namespace

uint32_t GetCurrentCutsceneId() { return g_uCurrentCutsceneId; }
void SetCurrentCutsceneId(uint32_t uCinemaId) { g_uCurrentCutsceneId = uCinemaId; }

bool IsSpecialCutscene() {
  switch (g_uCurrentCutsceneId) {
    case 0xA77A969Du:
    case 0xA3BB8B2Au:
    case 0x7CE16C2Fu:
    case 0x75635741u: return true;
    default: return false;
  }
}

void COrv7CutsceneResourceManager::SetMovieCalls(const SMovieCalls* pCalls) {
  g_movies = pCalls ? *pCalls : kDefaultMovieCalls;
}

COrv7CutsceneResourceManager& COrv7CutsceneResourceManager::GetInstance() {
  static COrv7CutsceneResourceManager s_manager;
  return s_manager;
}

// Clears the buffer first, so an unknown cinema id leaves an empty name. The upper-casing is what
// lets Begin compare against names such as CD_12.
void COrv7CutsceneResourceManager::SetName(uint32_t uCinemaId) {
  std::memset(m_szName, 0, sizeof(m_szName));
  const SOrv7CinemaInfo* p = COrv7CinemaInfoManager::GetInstance().FindInfo(uCinemaId);
  if (!p) return;
  for (size_t i = 0; i < sizeof(p->szName) && p->szName[i]; ++i)
    m_szName[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(p->szName[i])));
}

// The id is the hash of a built name: CD_02 with a language code XX gives DPL_CINEMA_CD_02_VO_XX.
// Calling this also sets m_szName to the given cinema's name.
uint32_t COrv7CutsceneResourceManager::GetVoicePackageId(uint32_t uCinemaId) {
  SetName(uCinemaId);
  char acLanguage[3] = {};
  GetSaveRecord().GetSetting().GetVoiceLanguage(acLanguage);
  char szPackage[64];
  std::snprintf(szPackage, sizeof(szPackage), "DPL_CINEMA_%s_VO_%s", m_szName, acLanguage);
  return CalcCrc32(szPackage);
}

void COrv7CutsceneResourceManager::Begin(uint32_t uCinemaId) {
  // Both must be clear, so a second cut-scene is ignored until Release or Clear has run.
  if (m_uCinemaId != 0 || m_nState != kStateIdle) return;
  SetName(uCinemaId);
  if (ORV::COrv7ResourceManager* pCommon = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup()) {
    pCommon->RequestDpl(uCinemaId);
    pCommon->RequestDpl(GetVoicePackageId(uCinemaId));
    COrv7CinemaSegmentFileManager files;
    if (files.Setup(m_szName, pCommon)) files.LocateSegment(1);
  }
  // The current id must be set before the loader's Request, which reads it to decide whether the
  // player's aircraft is loaded as well. UpdateEventBonus needs both ids.
  SetCurrentCutsceneId(uCinemaId);
  m_uCinemaId = uCinemaId;
  UpdateEventBonus();
  if (ORV::GetDplList().ContainsDpl(kSelectionDpl)) {
    for (uint32_t n : {1u, 2u, 4u, 6u, 7u, 8u, 10u}) {
      char szName[16];
      std::snprintf(szName, sizeof(szName), "CD_%02u", n);
      if (std::strcmp(szName, m_szName) != 0) continue;
      if (ORV::COrv7ResourceManager* pUi = ORV::COrv7ResourceManager::GetUserInterfaceResourceGroup())
        pUi->RequestDpl(kSelectionDpl);
      break;
    }
  }
  if (ORV::COrv7GameResourceLoader* p = Loader()) p->Request(kRequesterCutscene);
  // CD_12 prepares the movie named credits, into its own texture, in place of one under the
  // cut-scene's name.
  if (std::strcmp(m_szName, "CD_12") != 0) {
    if (g_movies.pfnPreloadFlag(m_szName)) g_movies.pfnPrepare(m_szName, kMovieTexture, 1);
  } else if (g_movies.pfnPreloadFlag("credits")) {
    g_movies.pfnPrepare("credits", kCreditsTexture, 1);
  }
  m_nState = kStateLoading;
}

void COrv7CutsceneResourceManager::Update() {
  if (m_nState == kStateLoading) {
    bool bMovieReady = true;
    if (std::strcmp(m_szName, "cd_13") != 0 && g_movies.pfnPreloadFlag(m_szName)) bMovieReady = g_movies.pfnAllReady();
    ORV::COrv7GameResourceLoader* pLoader = Loader();
    // Without a loader or a common group there is nothing to wait for, so each then counts as
    // done.
    const int32_t nRequest = pLoader ? pLoader->GetRequestState(kRequesterCutscene) : 1;
    ORV::COrv7ResourceManager* pCommon = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    const int32_t nCommon = pCommon ? pCommon->UpdateLoad() : ORV::kLoadDone;
    if (nRequest == 2 || nCommon == ORV::kLoadFailed) {
      // A failed load ends here instead of reading as loading for ever.
      GetProfileManager().RecordInterrupt(6);
      m_nState = kStateFailed;
    } else if (nRequest == 1 && nCommon == ORV::kLoadDone && bMovieReady) {
      m_nState = kStateLoaded;
    }
  } else if (m_nState == kStateReleaseRequested) {
    m_nState = kStateReleased;
  }
}

bool COrv7CutsceneResourceManager::IsLoadingSpecial() const {
  return m_uCinemaId != 0 && (m_nState == kStateLoading || m_nState == kStateLoaded) && IsSpecialCutscene();
}

// Kinds 6 and 7 are the groups of players 0 and 1, kind 2 the common cut-scene group. The result
// is 1 for a special cut-scene whose group 3 is left alone, and 0 otherwise.
int32_t COrv7CutsceneResourceManager::Release() {
  int32_t nResult = IsSpecialCutscene() ? 1 : 0;
  if (ORV::COrv7GameResourceReleaser* r = GetGameResource().GetReleaser()) {
    for (int32_t nKind : {6, 7, 2}) r->RequestRelease(nKind, false);
    if (IsSpecialCutscene() && COrv7CinemaInfoManager::GetInstance().IsNotMissionBound(m_uCinemaId)) {
      r->RequestRelease(3, true);
      nResult = 0;
    }
  }
  m_uCinemaId = 0;
  m_nState = kStateIdle;
  return nResult;
}

void COrv7CutsceneResourceManager::UpdateEventBonus() {
  int32_t b = COrv7PlayRecord::GetMissionValue();
  if (m_uCinemaId != 0 && IsSpecialCutscene()) {
    const int32_t nTrigger = COrv7CinemaInfoManager::GetInstance().GetTriggerMission(m_uCinemaId);
    if (nTrigger > 0 && b > 0) b = nTrigger;
  }
  // A bonus equal to the mission value is stored as 0. With mission value 5, a trigger of 12
  // stores 12 and a trigger of 5 stores 0.
  COrv7PlayRecord::SetEventBonus(b == COrv7PlayRecord::GetMissionValue() ? 0 : b);
}

void COrv7CutsceneResourceManager::ClearEventBonus() { COrv7PlayRecord::SetEventBonus(0); }

void COrv7CutsceneResourceManager::TriggerByMission(int32_t a) {
  const int32_t d = COrv7PlayRecord::GetMissionValue();
  if (COrv7PlayMode::IsOnline() || a <= 0 || d <= 0 || m_nFlag != 1 || m_nState != kStateIdle ||
      COrv7PlayMode::GetPlayKind() != 1)
    return;
  COrv7CinemaInfoManager& info = COrv7CinemaInfoManager::GetInstance();
  for (int32_t i = 0; i < info.GetInfoCount(); ++i) {
    const SOrv7CinemaInfo* p = info.GetInfoByIndex(i);
    // nTrigger packs two numbers as kind times 100 plus mission: 207 matches a = 2 with mission
    // value 7. Values below 100 carry no kind and are passed over.
    if (p->nTrigger < 100 || d != p->nTrigger % 100 || a != p->nTrigger / 100) continue;
    // Begin makes the manager busy, so a later record that also matches cannot replace this one.
    Begin(p->uCinemaId);
    char szLine[96];
    std::snprintf(szLine, sizeof(szLine), "cut-scene resources: cinema 0x%08X preloaded by mission %d, kind %d\n",
                  static_cast<unsigned>(p->uCinemaId), static_cast<int>(d), static_cast<int>(a));
    OutputDebugStringA(szLine);
  }
}
