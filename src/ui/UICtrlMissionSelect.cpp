/*
 * Answers the mission selection movie: it lists the missions, reports scores and grades from the
 * save data, and swaps the mission picture. ShowImage only records a request; Update then carries
 * it out over several calls, going from switching to loading to shown, or to idle when image 0 was
 * asked for. The movie draws through m_replace, so that is detached before the old textures go and
 * attached again after the new load ends.
 */
#include "ui/UICtrlMissionSelect.h"

#include <cstdio>
#include <cstring>

#include "app/info/InfoTables.h"
#include "core/NameHash.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/PlayMode.h"
#include "save/progression/SavePropertyStats.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kGroupName = "UIMissionImg";

// Looks the group up again after making it; null if that failed, which callers handle.
ORV::COrv7ResourceManager* ImageGroup() {
  if (ORV::COrv7ResourceManager* p = ORV::COrv7ResourceManager::FindGroup(kGroupName)) return p;
  ORV::COrv7ResourceManager::GetRoot().MakeGroup(kGroupName);
  return ORV::COrv7ResourceManager::FindGroup(kGroupName);
}

// Grades 0 to 3 of the save data as the movie counts them.
int32_t GradeAnswer(int32_t nGrade) {
  switch (nGrade) {
    case 0: return 4;
    case 1: return 3;
    case 2: return 2;
    case 3: return 1;
    // Missions without a save record are answered with 0 as well, so the movie sees the same value
    // for both.
    default: return 0;
  }
}

}  // namespace

// Says 1 for "mission_img" even when there is no texture; the reference then carries the number
// -1.
int32_t COrv7VexilTexReplaceMissionSelect::GetReplacement(const char* pszName, SOrv7VexilTexRef* pRef) {
  if (!pszName || std::strcmp(pszName, "mission_img") != 0) return 0;
  if (pRef) {
    for (int i = 0; i < 4; ++i) pRef->afRect[i] = static_cast<float>(m_anRect[i]);
    pRef->nTexture = m_nTexture;
  }
  return 1;
}

COrv7UICtrlMissionSelect::~COrv7UICtrlMissionSelect() {
  // The movie holds a pointer into this object, so it must be taken back before the object goes. A
  // replacement set by someone else is left in place.
  if (COrv7VexilMovie* p = FindPlayerMovie(); p && p->GetTexReplace() == &m_replace) p->SetTexReplace(nullptr);
  m_textures.Release(true);
  // A picture still loaded goes with the controller once its loads have stopped.
  if (ORV::COrv7ResourceManager* p = ORV::COrv7ResourceManager::FindGroup(kGroupName); p && p->CancelLoads() == 1)
    p->ClearGroup(false);
}

// Resolves the handle afresh on each call instead of keeping a pointer, since the movie may be
// gone by then; null in that case.
COrv7VexilMovie* COrv7UICtrlMissionSelect::FindPlayerMovie() const {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  COrv7UIMovie* pRecord = ui.FindMovie(m_uMovieHandle);
  if (!pRecord || pRecord->nVexilId <= 0) return nullptr;
  return ui.GetMovieList().FindById(pRecord->nVexilId);
}

void COrv7UICtrlMissionSelect::BuildMissionList() {
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  const COrv7SavePropertyStats& save = GetStatsRecord();
  const int32_t nPlayKind = COrv7PlayMode::GetPlayKind();
  // Mission 1 always heads the list, so the count is at least 1.
  m_anMission[0] = 1;
  m_nMissionCount = 1;
  // The table is game data: the walk visits each record at most once.
  const int32_t nRecords = info.GetRecordCount();
  int32_t nId = info.GetNextMission(1);
  // Follows the chain of next missions until id 0, an id without a record or the visit limit. The
  // limit ends the walk even if the chain loops back on itself.
  for (int32_t nVisited = 0; nId != 0 && nVisited < nRecords && info.FindRecord(nId); ++nVisited) {
    bool bListed;
    if (nPlayKind == 2) {
      const COrv7SavePropertyStats::MissionRecord* pRecord = save.FindMissionRecord(nId);
      // For play kind 2 a mission must carry flag 6 and have been played at least once.
      bListed = info.IsFlag6(nId) && pRecord && pRecord->nPlayCount > 0;
    } else {
      // Other kinds list missions with flag 6 plus mission 2, and leave out 15 even if it is
      // flagged.
      bListed = (info.IsFlag6(nId) || nId == 2) && nId != 15;
    }
    // When the array is full, further missions are dropped.
    if (bListed && m_nMissionCount < kMaxMissions) m_anMission[m_nMissionCount++] = nId;
    // Tested after the mission was added, so the one that ends the chain can still be listed.
    if (info.IsFlag1(nId)) break;
    nId = info.GetNextMission(nId);
  }
}

// Detaches the old picture and leaves the rest to Update. Only one request is kept, so a new call
// replaces one still pending. Image 0 asks for no picture and ends in the idle step.
void COrv7UICtrlMissionSelect::ShowImage(int32_t nImage) {
  if (COrv7VexilMovie* p = FindPlayerMovie(); p && p->GetTexReplace() == &m_replace) p->SetTexReplace(nullptr);
  m_replace.Clear();
  m_nRequestedImage = nImage;
  m_nStep = kSwitching;
  if (nImage != 0) m_nIdleFrames = 0;
}

// Without force the answer is 0 even when idle.
int32_t COrv7UICtrlMissionSelect::IsReleasable(int32_t nForce) {
  if (!nForce) return 0;
  if (m_nStep == kIdle) return 1;
  RequestClose();
  return 0;
}

void COrv7UICtrlMissionSelect::AttachImage() {
  LoadImage();
  // Without a picture the movie still gets the cleared replacement (texture -1).
  if (COrv7VexilMovie* p = FindPlayerMovie()) p->SetTexReplace(&m_replace);
}

// Every early return leaves m_replace as ShowImage cleared it, so a failed load shows no picture.
void COrv7UICtrlMissionSelect::LoadImage() {
  ORV::COrv7ResourceManager* pGroup = ImageGroup();
  ORV::COrv7Resource* pResource = pGroup ? pGroup->FindResource(ORV::MakeDplResourceKey(m_uImageKey), false) : nullptr;
  if (!pResource || pResource->GetKind() != ORV::kResourceKindDpl || !pResource->IsLoaded()) return;
  const CDplPackage* pPackage = static_cast<ORV::COrv7ResourceDpl*>(pResource)->GetPackage();
  if (!pPackage->IsBegun() || pPackage->GetItemCount() == 0 || !pPackage->IsSubPackage(0)) return;
  if (m_textures.Load(pPackage->GetSubPackage(0), -1) != 0 || m_textures.GetRectCount() == 0) return;
  SUIRect r{};
  m_textures.GetRect(0, &r);
  m_replace.m_anRect[0] = r.x;
  m_replace.m_anRect[1] = r.y;
  m_replace.m_anRect[2] = r.w;
  m_replace.m_anRect[3] = r.h;
  // Texture id 0 is turned into -1, the value that stands for no texture here.
  m_replace.m_nTexture = r.uTextureId == 0 ? -1 : static_cast<int32_t>(r.uTextureId);
}

void COrv7UICtrlMissionSelect::Update() {
  ++m_nIdleFrames;
  // The count therefore gives the updates since the replacement was last attached, which the
  // switching step waits on.
  if (COrv7VexilMovie* p = FindPlayerMovie(); p && p->GetTexReplace() == &m_replace) m_nIdleFrames = 0;
  if (m_nStep != kLoading && m_nStep != kSwitching) return;
  ORV::COrv7ResourceManager* pGroup = ImageGroup();
  if (m_nStep == kLoading) {
    // A missing group counts as finished: the movie gets the cleared replacement and the step
    // still moves on.
    if (!pGroup || pGroup->UpdateLoad() != 0) {
      AttachImage();
      m_nStep = kShown;
    }
  } else if (m_nStep == kSwitching) {
    if (pGroup && pGroup->CancelLoads() != 1) return;
    // The old textures live on for kReleaseFrames updates after being detached, and only then are
    // they released. Both waits above must pass before anything is freed.
    if (m_nIdleFrames < kReleaseFrames) return;
    m_textures.Release(true);
    if (pGroup) pGroup->ClearGroup(false);
    if (m_nRequestedImage == 0) {
      m_nStep = kIdle;
      return;
    }
    char szName[128];
    std::snprintf(szName, sizeof(szName), "DPL_UI_MISSEL_IMG_%d", m_nRequestedImage);
    // Image 7 gives the name "DPL_UI_MISSEL_IMG_7", whose checksum is the package key. It is kept
    // in a member because LoadImage finds the resource by it later.
    m_uImageKey = CalcCrc32N(szName, sizeof(szName));
    m_nRequestedImage = 0;
    if (pGroup) {
      pGroup->RequestDpl(m_uImageKey);
      pGroup->BeginLoad();
    }
    m_nStep = kLoading;
  }
}

void COrv7UICtrlMissionSelect::OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                              const SUIMovieValue* pArgs) {
  const int32_t a0 = nArgs > 0 && pArgs ? pArgs[0].AsInt() : 0;
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  const COrv7SavePropertyStats& save = GetStatsRecord();
  switch (nMessageId) {
    // The list is filled only by this message, so 2051 and 2052 depend on it having come first.
    case 2050: BuildMissionList(); break;
    case 2051: Answer(m_nMissionCount); break;
    // An index outside the list yields 0, which is no mission.
    case 2052: Answer(a0 >= 0 && a0 < m_nMissionCount ? m_anMission[a0] : 0); break;
    case 2053: {
      const COrv7SavePropertyStats::MissionRecord* p = save.FindMissionRecord(a0);
      Answer(p ? p->nBestScore : 0);
      break;
    }
    case 2054: {
      const COrv7SavePropertyStats::MissionRecord* p = save.FindMissionRecord(a0);
      Answer(p ? GradeAnswer(p->nBestRank) : 0);
      break;
    }
    case 2055:
      // Stored because all later attaching and detaching finds the movie through this handle.
      m_uMovieHandle = pMovie ? static_cast<COrv7UIMovie*>(pMovie)->uHandle : 0;
      ShowImage(a0);
      break;
    default: break;
  }
}
