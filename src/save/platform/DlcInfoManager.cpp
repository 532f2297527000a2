// The content catalogues and the content refresh (job 7 of the save-load manager).
#include "save/platform/DlcInfoManager.h"

#include <cstdio>

#include "core/NameHash.h"
#include "file/ContentPack.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/platform/SaveLoadManagerSteam.h"
#include "save/progression/SkillDataBase.h"

namespace {
// The hooks are optional, and each is tested before its call.
COrv7DlcInfoManager::SReload g_reload;
constexpr int32_t kMountArgument = 600;
constexpr double kWorkingSeconds = 1.0;
constexpr int32_t kStatusIcon = 0;
constexpr int32_t kContentKind = 2;
constexpr int32_t kMostDatabaseRetries = 3;
}  // namespace

COrv7DlcInfoManager& COrv7DlcInfoManager::GetInstance() {
  static COrv7DlcInfoManager s_manager;
  return s_manager;
}

void COrv7DlcInfoManager::SetReload(const SReload& reload) { g_reload = reload; }
const COrv7DlcInfoManager::SReload& COrv7DlcInfoManager::GetReload() { return g_reload; }

bool COrv7DlcInfoManager::ReadTable(const void* pTable, uint32_t uBytes, const Row** ppRows, int32_t* pnRows) {
  *ppRows = nullptr;
  *pnRows = 0;
  if (!pTable || uBytes < kHeaderBytes) return false;
  const auto* pWords = static_cast<const int32_t*>(pTable);
  const int32_t nCount = pWords[2];
  // The sign is tested before the cast, and the size is divided rather than the count multiplied,
  // so a huge count cannot overflow its way past the test. A count of 0 is accepted.
  if (nCount < 0 || static_cast<uint64_t>(nCount) > (uBytes - kHeaderBytes) / kRowBytes) return false;
  *ppRows = reinterpret_cast<const Row*>(static_cast<const uint8_t*>(pTable) + kHeaderBytes);
  *pnRows = nCount;
  return true;
}

// The content list in the property goes too, so content that is no longer mounted drops out before
// the catalogues are read again.
void COrv7DlcInfoManager::Clear() {
  m_pRows = nullptr;
  m_nRows = 0;
  COrv7Property::GetInstance().m_dlc.Reset();
}

bool COrv7DlcInfoManager::SetCatalogue(const void* pTable, uint32_t uBytes) {
  if (!pTable) return true;
  const Row* pRows = nullptr;
  int32_t nRows = 0;
  const bool bOk = ReadTable(pTable, uBytes, &pRows, &nRows);
  // The rows point into the caller's table and are not copied, so the table must stay loaded until
  // they are applied. A refused table leaves no rows, not even those of an earlier one.
  m_pRows = nRows > 0 ? pRows : nullptr;
  m_nRows = nRows > 0 ? nRows : 0;
  return bOk;
}

void COrv7DlcInfoManager::ApplyCatalogue() {
  COrv7PropertyDlc& dlc = COrv7Property::GetInstance().m_dlc;
  for (int32_t i = 0; m_pRows && i < m_nRows; ++i) dlc.AddContent(m_pRows[i].nKind, m_pRows[i].nId);
}

void COrv7DlcInfoManager::ApplyContentSkills() {
  // The rows pointed into packages the refresh has already cleared, so the pointer is dropped
  // here.
  m_pRows = nullptr;
  m_nRows = 0;
  COrv7UnlockDataBase& unlocks = COrv7StatsManager::GetInstance().GetUnlockDataBase();
  unlocks.CollectContentItems();
  const COrv7PropertyDlc& dlc = COrv7Property::GetInstance().m_dlc;
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  for (int32_t i = 0; i < unlocks.GetResultCount(); ++i) {
    const int32_t nId = unlocks.GetResultAt(i);
    if (nId == -1 || !COrv7SkillDataBase::IsValid(nId)) continue;
    // A skill tied to content follows that content: present gives state 2, owned, without the new
    // mark; absent gives state 0, so the skill is lost when the content goes.
    if (dlc.HasContent(kContentKind, nId)) {
      online.SetSkillState(nId, 2);
      online.SetSkillNewMark(nId, 0);
    } else {
      online.ReplaceSkillState(nId, 0);
    }
  }
  unlocks.ClearResults();
}

// ---- job 7 ----

int32_t CSaveLoadManagerSteam::RunContentRefresh() {
  // Each call runs the states until one has to wait; returning 0 there keeps nState, so the next
  // call resumes at that point. The numbers are not in running order: 0, 1, 2, 3, then 5 and 6 in
  // turn for each catalogue found, then 11, 12, 7, 8, 9, 10, 13, 4 only after an error, and 14.
  JobState& job = m_aJob[kJobContentRefresh];
  COrv7Property& property = COrv7Property::GetInstance();
  COrv7DlcInfoManager& dlc = COrv7DlcInfoManager::GetInstance();
  ORV::CFileDplSetup& setup = ORV::GetFileDplSetup();
  const SUi& ui = GetUi();
  const bool bDlg = ui.pfnHasDlgCtrl && ui.pfnHasDlgCtrl();
  auto Working = [&] {
    if (!bDlg) return;
    if (ui.pfnIsIconShown && ui.pfnShowIcon && !ui.pfnIsIconShown(kStatusIcon)) ui.pfnShowIcon(kStatusIcon);
    ShowWorking(kMsgContentWorking);
  };
  ORV::COrv7ResourceManager* pCheck = ORV::COrv7ResourceManager::GetDlcCheckResourceGroup();
  for (;;) {
    switch (job.nState) {
      case 0:
        if (!property.m_console.m_bContentRefreshNeeded) {
          return EndJob(job, 0);
        }
        // State 5 increments before use, so -1 makes catalogue 0 the first.
        m_nCatalogue = -1;
        m_bContentError = false;
        job.nMessage = 0;  // counts the database retries here
        job.nState = 1;
        continue;
      case 1:
        if (COrv7DlcInfoManager::GetReload().pfnRelease) COrv7DlcInfoManager::GetReload().pfnRelease();
        job.nState = 2;
        continue;
      case 2:
        setup.MountContentPack(kMountArgument, Async());
        // State 13 measures from this time; a database retry sets it again.
        job.dRequestTime = Now();
        job.nState = 3;
        continue;
      case 3:
        if (!bDlg) return 0;
        Working();
        if (setup.IsPending()) return 0;
        dlc.Clear();
        // A corrupt pack is only noted here; the refresh goes on and reports it in state 4.
        if (setup.GetStatus() == ORV::kFileCorrupt) m_bContentError = true;
        job.nState = 5;
        continue;
      case 5:
        // m_nCatalogue is a member, so after state 6 the search goes on with the next number.
        // Catalogues that are not listed are passed over.
        for (++m_nCatalogue; m_nCatalogue < COrv7DlcInfoManager::kCatalogueCount; ++m_nCatalogue) {
          char szName[32];
          std::snprintf(szName, sizeof(szName), "DPL_DLC_CATALOG_%d", m_nCatalogue);
          const uint32_t uId = CalcCrc32N(szName, sizeof(szName));
          if (pCheck && ORV::GetDplList().ContainsDpl(uId)) {
            pCheck->RequestDpl(uId);
            pCheck->BeginLoad();
            job.nState = 6;
            break;
          }
        }
        // The break above leaves only the for loop, so the state tells a started load from an
        // exhausted search.
        if (job.nState == 6) continue;
        dlc.ApplyContentSkills();
        job.nState = 11;
        continue;
      case 6: {
        if (!bDlg) return 0;
        Working();
        if (pCheck->UpdateLoad() == 0) return 0;
        char szName[32];
        std::snprintf(szName, sizeof(szName), "DPL_DLC_CATALOG_%d", m_nCatalogue);
        const uint32_t uId = CalcCrc32N(szName, sizeof(szName));
        auto* pRes = static_cast<ORV::COrv7ResourceDpl*>(pCheck->FindResource(ORV::MakeDplResourceKey(uId), true));
        if (pRes && pRes->IsLoaded()) {
          const CDplPackage* pPackage = pRes->GetPackage();
          if (pPackage->GetItemCount() > 0 && dlc.SetCatalogue(pPackage->GetItemData(0), pPackage->GetItemSize(0)))
            dlc.ApplyCatalogue();
        }
        // Cleared only after the rows are applied, because they point into this package.
        pCheck->ClearGroup(false);
        job.nState = 5;
        continue;
      }
      case 11:
        setup.RefreshStoragePack(kMountArgument, Async());
        job.nState = 12;
        continue;
      case 12:
        if (setup.IsPending()) return 0;
        job.nState = 7;
        continue;
      case 7:
        if (COrv7DlcInfoManager::GetReload().pfnRequestDatabases) COrv7DlcInfoManager::GetReload().pfnRequestDatabases();
        job.nState = 8;
        continue;
      case 8: {
        // 0 means still loading and a negative value means failure; a missing hook counts as done.
        const int32_t r = COrv7DlcInfoManager::GetReload().pfnUpdateDatabases ? COrv7DlcInfoManager::GetReload().pfnUpdateDatabases() : 1;
        if (r == 0) return 0;
        if (r < 0) {
          // The databases are needed: start over, a bounded number of times.
          if (++job.nMessage < kMostDatabaseRetries) {
            // The first and second failures restart from state 1; the third brings nMessage to 3
            // and goes on with the error set. State 0 is bypassed because it would reset that
            // count, so m_nCatalogue has to be reset here.
            m_nCatalogue = -1;
            job.nState = 1;
            return 0;
          }
          m_bContentError = true;
        }
        job.nState = 9;
        continue;
      }
      case 9:
        if (COrv7DlcInfoManager::GetReload().pfnRequestData) COrv7DlcInfoManager::GetReload().pfnRequestData();
        job.nState = 10;
        continue;
      case 10:
        if (COrv7DlcInfoManager::GetReload().pfnUpdateData && COrv7DlcInfoManager::GetReload().pfnUpdateData() == 0) return 0;
        job.nState = 13;
        continue;
      case 13:
        // Keeps the working message up for at least one second, measured from the mount request.
        if (!HasElapsed(job.dRequestTime, kWorkingSeconds)) return 0;
        if (bDlg) {
          if (ui.pfnCloseIcon) ui.pfnCloseIcon(kStatusIcon);
          CloseWorking(kMsgContentWorking);
        }
        job.nState = m_bContentError ? 4 : 14;
        continue;
      case 4:
        if (Ask(kMsgContentDamaged, kDlgNotice) == 0) return 0;
        job.nState = 14;
        continue;
      case 14:
        // The changed skills and content list are saved next.
        RequestJob(kJobSave);
        // Cleared after an error too, so a damaged pack does not by itself start the refresh
        // again.
        property.m_console.m_bContentRefreshNeeded = 0;
        return EndJob(job, m_bContentError ? -1 : 0);
      default:
        return EndJob(job, -1);
    }
  }
}
