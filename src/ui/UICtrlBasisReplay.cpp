// The menu basis controller's replay-list messages: the save-load manager lists, loads and
// deletes the stored replays; the controller's replay list shows them ten rows at a time.
#include <cstdio>
#include <cstring>

#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "ui/UICtrlBasis.h"
#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"

namespace {
constexpr int32_t kLoadReplay = 3;
constexpr int32_t kDeleteReplay = 5;
constexpr int32_t kListReplays = 6;
constexpr int32_t kNoReplayDialog = 223;
}  // namespace

// Message 8002 lends the list's name buffer to the save-load manager, so the pointer is read
// before Release. The manager's pointer, capacity and count are reset only if it still holds that
// same buffer; without this it would keep pointing at names the list has given up.
void COrv7UICtrlBasis::CleanUpReplayList() {
  char* pOld = m_replayList.GetNames();
  m_replayList.Release();
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  if (pOld && slm.m_pReplayNames == pOld) {
    slm.m_pReplayNames = nullptr;
    slm.m_nReplayNameCapacity = 0;
    slm.m_nReplayCount = 0;
  }
  slm.ReleaseReplayIndex();
}

bool COrv7UICtrlBasis::OnReplay(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                const SUIMovieValue* pArgs) {
  // A missing argument reads as 0, so a row message sent without arguments acts on row 0.
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  COrv7UISelectListReplay& list = m_replayList;
  auto Reply = [&](const char* pszVars) {
    if (pMovie) ui.SetMovieVariables(pMovie->uHandle, pszVars);
  };
  switch (nMessageId) {
    case 8000:
    case 8001: {
      // The argument is a row on screen, and RowIndex turns it into a list index. A row without a
      // name requests nothing, yet the message still counts as handled.
      const char* pszName = list.GetItemName(list.RowIndex(A(0)));
      if (!pszName) return true;
      slm.SetSaveName(pszName);
      slm.SetSecondName(pszName);
      // Only a load remembers the scroll position. Message 8010 hands it to SelectByName later and
      // then sets it back to -1.
      if (nMessageId == 8000) slm.m_nSavedListPosition = list.m_nTop;
      slm.Request(nMessageId == 8000 ? kLoadReplay : kDeleteReplay);
      return true;
    }
    case 8002:
      if (!list.AllocateBuffers()) return true;
      // The buffer, its capacity and a zero count must be in place before the request, because the
      // listing fills the names through these fields.
      slm.m_pReplayNames = list.GetNames();
      slm.m_nReplayNameCapacity = COrv7UISelectListReplay::kNames;
      slm.m_nReplayCount = 0;
      slm.Request(kListReplays);
      return true;
    case 8003:
      // 0 tells the movie that the manager is still busy. An idle manager whose result is 0 is
      // therefore reported as 1, and other results pass through unchanged.
      if (!slm.IsIdle()) Answer(0);
      else Answer(slm.m_nResult != 0 ? slm.m_nResult : 1);
      return true;
    case 8005: Answer(slm.HasError() ? 1 : 0); return true;
    case 8010: {
      list.m_pszFindName = slm.GetSecondName();
      list.Refresh(0);
      const bool bNone = list.CountValid() == 0;
      if (bNone && A(0) != 0) {
        if (COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl()) pDlg->OpenDlg(kNoReplayDialog, 0, 3, 1);
      } else if (bNone) {
        // An empty list without the dialog leaves here, keeping the saved position and save name.
        // The other two paths go on to reset both.
        return true;
      } else {
        list.SelectByName(slm.GetReplayName()[0] ? slm.GetReplayName() : nullptr, slm.m_nSavedListPosition);
        // The remembered top row can lie past the end of a list that has become shorter: top 12
        // with 8 entries goes back to 0.
        if (list.m_nTop >= list.m_nCount) list.m_nTop = 0;
      }
      slm.m_nSavedListPosition = -1;
      slm.SetSaveName("");
      return true;
    }
    case 8011: {
      const int32_t n = list.RowIndex(A(0));
      const int32_t f = n >= 0 && n == list.m_nCursor ? 1 : 0;
      const char* pszName = list.GetItemName(n);
      ReplayFileInfo info;
      char szVars[kVariableBytes];
      if (pszName && COrv7SaveLoadManager::ParseReplayName(&info, pszName)) {
        char szDate[32], szTime[16], szLength[16];
        COrv7SaveLoadManager::FormatDate(szDate, sizeof(szDate), info, COrv7Property::GetLanguageCode());
        slm.FormatClock(szTime, sizeof(szTime), info);
        slm.FormatMinutesSeconds(szLength, sizeof(szLength), info);
        const int32_t nAircraft = ui.HasAircraftText(info.aircraftNumber) ? info.aircraftNumber : 0;
        // The last value packs two flags: 1 for the cursor's row and 2 for an item in state 1, so
        // the cursor on such an item sends 3.
        const int32_t nValid = list.GetItem(n)->nState == 1 ? 2 : 0;
        std::snprintf(szVars, sizeof(szVars), "larg0=%03d&larg1=%d&larg2=%s&larg3=%s&larg4=%s&larg5=%d", nAircraft,
                      info.missionId, szDate, szTime, szLength, f + nValid);
      } else {
        // An empty row or a name that does not parse still gets a reply, with zeros and empty
        // texts, and keeps the cursor flag.
        std::snprintf(szVars, sizeof(szVars), "larg0=%03d&larg1=%d&larg2=%s&larg3=%s&larg4=%s&larg5=%d", 0, 0, "",
                      "", "", f);
      }
      Reply(szVars);
      return true;
    }
    case 8012: list.MoveCursor(A(0)); return true;
    case 8013: {
      char szVars[kVariableBytes];
      // A list that fits on the screen reports only its valid entries, so 4 entries with 3 valid
      // give 3. A longer list reports its full count.
      const int32_t nCount = list.m_nCount <= list.m_nRows ? list.CountValid() : list.m_nCount;
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d", list.m_nCursor, list.m_nTop,
                    nCount);
      Reply(szVars);
      return true;
    }
    case 8014: list.DeleteRow(list.RowIndex(A(0))); return true;
    case 8015: CleanUpReplayList(); return true;
    default: return false;
  }
}
