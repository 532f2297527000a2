// The lobby operations: one start when the controller takes a request, then one step a UI frame
// against the session facade until the step posts the result and the controller is idle again.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/info/InfoTables.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/object/info/AircraftInformation.h"
#include "net/KelvNetwork0.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "net/KelvSteamNetwork0.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/platform/Ranking.h"
#include "online/netgame/MemberParams.h"
#include "save/Property.h"
#include "ui/MessageWindow.h"
#include "online/netgame/SessionInfo.h"
#include "ui/online/LobbyRecords.h"
#include "ui/online/UICtrlOnline.h"
#include "ui/UIManager.h"
#include "win32/misc.h"
#include "engine/frontend/QxFrontEnd.h"

namespace {

CKelvNetwork2* Net() { return COrv7NetGame::GetNetwork(); }
COrv7MessageWindow& Window() { return COrv7MessageWindow::GetInstance(); }
void Error(int32_t nCode) { COrv7NetworkError::Create()->Push(nCode); }
// The player pressed a button of the progress message.
bool Answered(int32_t nId) { return Window().GetResult(nId) > 0; }
// Without an error object, nothing counts as shown; the object is not created just to ask.
bool ErrorShown() {
  const COrv7NetworkError* p = COrv7NetworkError::GetInstance();
  return p != nullptr && p->GetCurrent() != nullptr;
}
void SetSearching(bool b) { COrv7NetGame::SetSearching(b); }
// The searching flag is cleared even when there is no network, so it cannot outlast the session.
void EndSearch() {
  if (Net() != nullptr) Net()->CloseSearch();
  SetSearching(false);
}
// Reads the word at index i, or 0 when the payload is null or too short: 8 bytes hold words 0 and
// 1, and word 2 reads as 0. Callers that must tell a missing word from a real 0 have to check the
// size themselves.
int32_t Payload32(const uint8_t* p, uint32_t n, uint32_t i) {
  int32_t v = 0;
  if (p != nullptr && n >= 4 * (i + 1)) std::memcpy(&v, p + 4 * i, 4);
  return v;
}
bool OnlineBattle() { return g_pMissionManager != nullptr && g_pMissionManager->GetMissionState()->GetOnlineBattleControl() != nullptr; }

}  // namespace

namespace lobbyrecords {

// Writes each value low byte first whatever the machine's order: aircraft at 0, weapon at 4, six
// values from 8 and the last one at 32, together 36 bytes. WriteAircraftRecord reads the same
// offsets, so both must change together.
void WriteChangeRequest(uint8_t* pOut36, int32_t nAircraftId, int32_t nWeaponId, const int32_t* anValue6, int32_t nLast) {
  auto put = [&](uint32_t at, int32_t v) {
    for (uint32_t i = 0; i < 4; ++i) pOut36[at + i] = uint8_t(uint32_t(v) >> (8 * i));
  };
  put(0, nAircraftId);
  put(4, nWeaponId);
  for (uint32_t i = 0; i < 6; ++i) put(8 + 4 * i, anValue6[i]);
  put(32, nLast);
}

// Packs the 36-byte request into 28 bytes: three single bytes, the 24 bytes of the six values
// unchanged, and one final byte. The weapon and the last value keep their low byte, so 300 would
// arrive as 44.
void WriteAircraftRecord(uint8_t* pOut28, const uint8_t* pRequest36) {
  auto get = [&](uint32_t at) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i) v |= uint32_t(pRequest36[at + i]) << (8 * i);
    return v;
  };
  const uint32_t uAircraft = get(0);
  pOut28[0] = uint8_t(ORV::COrv7AircraftInformation::GetBaseNumber(uAircraft));
  pOut28[1] = uint8_t(get(4));
  pOut28[2] = uint8_t(ORV::COrv7AircraftInformation::GetVariant(uAircraft));
  std::memcpy(pOut28 + 3, pRequest36 + 8, 24);
  pOut28[27] = uint8_t(get(32));
}

}  // namespace lobbyrecords

// An event line of an online step: the frame and the own member (-1 outside a room).
void lobbyevents::Line(const char* pszStep) {
  const KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  const int32_t nMember = pRoom != nullptr ? pRoom->m_nOwnIndex : -1;
  char line[128];
  std::snprintf(line, sizeof(line), "event: frame %llu member %d %s\n",
                static_cast<unsigned long long>(QxSystemGetFrameCount()), nMember, pszStep);
  OutputDebugStringA(line);
  COrv7UIManager::NoteScriptStep(pszStep);
}

// Ends the running operation: posts its result and frees the controller. Start functions that
// refuse a request while another operation runs call PostResult instead, because clearing
// m_nCurrent here would drop the running one.
void COrv7UICtrlOnline::Finish(int32_t nResultKind, int32_t nValue) {
  if (nValue == 1 && nResultKind == 3) lobbyevents::Line("lobby made");
  if (nValue == 1 && nResultKind == 6) lobbyevents::Line("sessions found");
  if (nValue == 1 && nResultKind == 17) lobbyevents::Line("joined");
  PostResult(nResultKind, nValue);
  m_nCurrent = 0;
}

// Called once a frame until it returns true. Success and failure of the leave both end the session
// through Terminate, and with no network there is nothing to wait for.
bool COrv7UICtrlOnline::LeaveStep() {
  CKelvNetwork2* p = Net();
  if (p == nullptr) return true;
  p->UpdateLeave();
  const int32_t n = p->GetLeaveResult();
  if (n != 1 && n != 2) return false;
  p->Terminate();
  return true;
}

bool COrv7UICtrlOnline::StartSessionSearch(bool bQuick) {
  // Starts from the defaults of the rule kind; a quick search then sets just the two content
  // conditions, while a normal one takes the player's rules.
  m_conditions.Reset(m_nRuleKind);
  if (bQuick) {
    m_conditions.c[12] = lobbycontent::HighestPack(0);
    m_conditions.c[13] = !lobbycontent::HasMaps() ? 2 : 0;
  } else {
    sessionrules::RulesToConditions(*m_pRules, m_nRuleKind, &m_conditions);
  }
  CKelvNetwork2* p = Net();
  const SOrv7LobbyHooks& hooks = GetLobbyHooks();
  if (p == nullptr || hooks.pfnBuildCriteria == nullptr) return false;
  KELV::CKelvSearchCriteria criteria;
  hooks.pfnBuildCriteria(m_conditions.c, p->GetCompatibilityValue(), &criteria);
  if (!p->StartSearch(criteria)) return false;
  // Set after the search has started, so a refused start leaves the flag as it was.
  SetSearching(true);
  return true;
}

// Returns 0 when the room can be joined, 1 when the entry is missing or in a state that rules it
// out, 2 when the room needs a pack and none is installed, 3 when the installed pack is too low
// and 4 when the maps are missing. Callers turn these codes into error messages.
int32_t COrv7UICtrlOnline::JoinCheck(int32_t nRoom) const {
  CKelvNetwork2* p = Net();
  if (p == nullptr || nRoom < 0 || uint32_t(nRoom) >= p->GetSearchResultCount()) return 1;
  const KELV::CKelvSearchEntry* e = p->GetSearchResultEntry(nRoom);
  if (e == nullptr || e->nState == 0 || e->nState == 5 || e->nState == 6) return 1;
  int32_t d = 0, nMap = 0;
  // The block is read just when the entry holds at least its full size; otherwise both needs stay
  // 0 and the content tests below pass.
  if (e->gameParam.Get() != nullptr && e->gameParam.Size() >= sizeof(SOrv7SessionSearchBlock)) {
    const auto* b = reinterpret_cast<const SOrv7SessionSearchBlock*>(e->gameParam.Get());
    d = b->nCatalog;
    nMap = b->nContentMap;
  }
  // For a room that needs pack 3, an installed pack 2 gives code 3 and no pack gives code 2.
  const int32_t h = lobbycontent::HighestPack(-1);
  if (d != 0 && h <= 0) return 2;
  // A room that needs no pack is joinable without any installed.
  if (d != 0 && d > h) return 3;
  if (nMap == 1 && !lobbycontent::HasMaps()) return 4;
  return 0;
}

// Create a session.

void COrv7UICtrlOnline::StartCreate() {
  if (m_nCurrent != 0) {
    Error(24);
    PostResult(3, -1);
    return;
  }
  sessionrules::RulesToGameParams(*m_pRules, m_nRuleKind, &m_gameParams);
  uint8_t block[100] = {};
  // The block begins with its own size, 100, in four bytes; the game parameters follow at offset
  // 4.
  const uint32_t uSize = sizeof block;
  std::memcpy(block, &uSize, 4);
  std::memcpy(block + 4, m_gameParams.g, sizeof m_gameParams.g);
  KELV::CKelvCreateRequest request;
  request.nMaxMembers = m_gameParams.anHeader[1];
  // The count rule plus one: the room's second count (its private places, the host's among them).
  const int32_t nSecond = m_gameParams.anHeader[2];
  // A count outside 0 to the member limit becomes 0: with a limit of 8, a 9 is not passed on.
  request.nPrivateSlots = nSecond >= 0 && nSecond <= request.nMaxMembers ? nSecond : 0;
  request.pSourceGameParam = block;
  if (Net() == nullptr || !COrv7NetGame::CreateRoom(request)) {
    Error(24);
    PostResult(3, -1);
    return;
  }
  // The operation is marked as running after the room request was accepted, so each refusal above
  // leaves the controller free.
  m_nCreateStep = 1;
  m_nCurrent = 1;
  Window().ShowStyle4(800, true);
}

void COrv7UICtrlOnline::StepCreate() {
  CKelvNetwork2* p = Net();
  // The common exit of all steps: it ends the create request and closes the message before the
  // result is posted.
  auto finish = [&](int32_t v) {
    if (p != nullptr) p->EndCreateRoom();
    Window().Close(-1, 0);
    Finish(3, v);
  };
  switch (m_nCreateStep) {
    case 1: {
      if (p == nullptr) return finish(-1);
      p->UpdateCreateRoom();
      const int32_t r = p->GetCreateRoomResult();
      // A cancel is looked at while the request is still pending; once a result is there, the
      // result wins.
      if (r == 0 && Answered(800)) {
        Window().ShowWithIcon(803, 0);
        m_nCreateStep = 2;
      } else if (r == 1) {
        finish(1);
      } else if (r == 2) {
        Error(24);
        finish(-1);
      }
      break;
    }
    case 2:
      if (p != nullptr) {
        SetSearching(false);
        p->StartLeave();
      }
      m_nCreateStep = 3;
      break;
    case 3:
      // A cancelled creation posts -1 without pushing an error, since the player asked for it.
      if (LeaveStep()) finish(-1);
      break;
    default: break;
  }
}

// Search.

void COrv7UICtrlOnline::StartSearch(int32_t nKind) {
  // Kind 7 searches again and has no busy test: it takes over at once. Steps 10 to 12 close the
  // old search and leave the session before a new search joins the normal path at step 2.
  if (nKind == 7) {
    m_nSearchStep = 10;
    m_nCurrent = 7;
    Window().ShowStyle4(801, true);
    return;
  }
  if (m_nCurrent != 0) {
    Error(27);
    PostResult(6, -1);
    return;
  }
  m_nSearchStep = 0;
  if (!StartSessionSearch(false)) {
    Error(27);
    PostResult(6, -1);
    return;
  }
  m_nCurrent = 4;
  m_nSearchStep = 2;
  Window().ShowStyle4(801, true);
}

void COrv7UICtrlOnline::StepSearch() {
  CKelvNetwork2* p = Net();
  // Kind 4 answers with result 6 and kind 7 with 9. It is worked out before a step can change
  // m_nCurrent.
  const int32_t nResult = m_nCurrent == 4 ? 6 : 9;
  auto finish = [&](int32_t v) {
    m_nSearchStep = 9;
    Finish(nResult, v);
  };
  switch (m_nSearchStep) {
    case 2: {
      if (p == nullptr) {
        m_nSearchStep = 4;
        break;
      }
      p->UpdateSearch();
      const int32_t r = p->GetSearchResult();
      // A cancel counts while the search is pending; step 5 then passes the operation to
      // StepCancel.
      if (r == 0 && Answered(801)) m_nSearchStep = 5;
      else if (r == 1) m_nSearchStep = 3;
      else if (r == 2) m_nSearchStep = 4;
      break;
    }
    case 3:
      if (p == nullptr || p->GetSearchResultCount() == 0) {
        // An empty list is no search failure: the search is closed, the session is left in steps 7
        // and 8, and error 30 is shown instead of 27.
        EndSearch();
        m_nSearchStep = 7;
      } else {
        Window().Close(801, 0);
        // With rooms found, the operation ends but the search stays open and starts refreshing, so
        // StartJoin can still refer to its entries by index.
        SetSearching(true);
        p->StartSearchRefresh();
        finish(1);
      }
      break;
    case 4:
      EndSearch();
      Window().Close(801, 0);
      Error(27);
      finish(-1);
      break;
    case 5:
      // Kind 4 becomes 5 and kind 7 becomes 8, which tells StepCancel which result to post. The
      // cancel steps have to start from 0.
      m_nCancelStep = 0;
      m_nCurrent = m_nCurrent == 4 ? 5 : 8;
      m_nSearchStep = 9;
      break;
    case 7:
      COrv7NetGame::BeginLeave();
      m_nSearchStep = 8;
      break;
    case 8:
      if (LeaveStep()) {
        Window().Close(801, 0);
        Error(30);
        finish(-1);
      }
      break;
    case 10:
      SetSearching(false);
      if (p != nullptr) p->StopSearch(-1);
      EndSearch();
      COrv7NetGame::BeginLeave();
      m_nSearchStep = 11;
      break;
    case 11:
      // The new search waits until the leave has ended and the old session is terminated.
      if (LeaveStep()) m_nSearchStep = 12;
      break;
    case 12:
      if (StartSessionSearch(false)) {
        m_nSearchStep = 2;
      } else {
        Window().Close(801, 0);
        Error(27);
        finish(-1);
      }
      break;
    default: break;
  }
}

// Cancel.

void COrv7UICtrlOnline::StepCancel() {
  // Shared ending of the cancelled operations: show the message, begin the leave, wait for it,
  // then post. Each step takes at least one frame.
  switch (m_nCancelStep) {
    case 0:
      Window().ShowWithIcon(803, 0);
      m_nCancelStep = 1;
      break;
    case 1:
      COrv7NetGame::BeginLeave();
      m_nCancelStep = 2;
      break;
    case 2:
      if (LeaveStep()) m_nCancelStep = 3;
      break;
    case 3: {
      EndSearch();
      // The kind tells which operation was cancelled, so it is read before m_nCurrent is cleared.
      // Kind 8 posts result 9, for example, and kind 22 posts result 12 with value 2 where the
      // others post -1.
      const int32_t k = m_nCurrent;
      if (k == 5) PostResult(6, -1);
      else if (k == 8) PostResult(9, -1);
      else if (k == 11 || k == 21) PostResult(12, -1);
      else if (k == 16) PostResult(17, -1);
      else if (k == 19) PostResult(20, -1);
      else if (k == 22) PostResult(12, 2);
      Window().Close(-1, 0);
      m_nCurrent = 0;
      break;
    }
    default: break;
  }
}

// Quick match.

void COrv7UICtrlOnline::StartQuickMatch(int32_t nKind) {
  // The two forms of quick match differ in their result: 20 for kind 18 and 12 for kind 10.
  const int32_t nResult = nKind == 18 ? 20 : 12;
  if (m_nCurrent != 0) {
    Error(27);
    PostResult(nResult, -1);
    return;
  }
  m_nQuickStep = 0;
  if (!StartSessionSearch(true)) {
    Error(27);
    PostResult(nResult, -1);
    return;
  }
  // Step and kind are set after the search has started; StepOperation calls QuickMatchStep from
  // the next step on.
  m_nQuickStep = 2;
  m_nCurrent = nKind;
  Window().ShowStyle4(801, true);
}

// Turns a quick match into its cancel kind, 10 into 11 and 18 into 19, so that StepCancel posts
// the matching result.
void COrv7UICtrlOnline::HandToCancel() {
  m_nCancelStep = 0;
  m_nCurrent = m_nCurrent == 10 ? 11 : 19;
}

// One step of the quick match: 0 while it goes on, 1 once joined, -1 when it failed. It posts
// nothing itself; StepOperation does that with the returned value.
int32_t COrv7UICtrlOnline::QuickMatchStep() {
  CKelvNetwork2* p = Net();
  // Without a network each step but the two final ones turns into the failure step. The cases
  // below use p without a test of their own and depend on this line.
  if (p == nullptr && m_nQuickStep != 4 && m_nQuickStep != 10) m_nQuickStep = 4;
  switch (m_nQuickStep) {
    case 2: {
      p->UpdateSearch();
      const int32_t r = p->GetSearchResult();
      if (r == 0 && Answered(801)) {
        HandToCancel();
      } else if (r == 1) {
        m_nQuickStep = 3;
      } else if (r == 2) {
        EndSearch();
        Error(27);
        m_nQuickStep = 4;
      }
      return 0;
    }
    case 3:
      if (p->GetSearchResultCount() != 0) {
        // The refresh must finish before a room is chosen, which is what step 7 waits for.
        SetSearching(true);
        p->StartSearchRefresh();
        m_nQuickStep = 7;
      } else {
        EndSearch();
        m_nQuickStep = 5;
      }
      return 0;
    case 4: return -1;
    case 5:
      // With no suitable room, kind 18 stops with an error, while kind 10 first leaves the session
      // through steps 11 and 12.
      if (m_nCurrent == 18) {
        Error(27);
        m_nQuickStep = 4;
      } else {
        m_nQuickStep = 11;
      }
      return 0;
    case 7: {
      if (Answered(801)) {
        HandToCancel();
        return 0;
      }
      p->RunSearch();
      if (p->GetSearchRefreshState() == 2) {
        Error(27);
        m_nQuickStep = 4;
      } else if (p->IsSearchRefreshed()) {
        // Only rooms the join check admits are offered: the best of those.
        int32_t nBest = -1;
        const int32_t nFound = int32_t(p->GetSearchResultCount());
        const int32_t nChoice = COrv7NetGame::SelectBestSearchResult();
        // The preferred room is taken if it passes the join check. Otherwise the loop takes the
        // first admissible one: with choice 4 refused, 0 and 1 refused and 2 admitted, it is 2.
        if (nChoice >= 0 && nChoice < nFound && JoinCheck(nChoice) == 0) nBest = nChoice;
        for (int32_t i = 0; nBest < 0 && i < nFound && i < KELV::CKelvSearchResults::kMaxResults; ++i)
          if (JoinCheck(i) == 0) nBest = i;
        SetSearching(false);
        if (nBest >= 0) {
          // Kept in a member because the join starts in the next step, on a later call.
          m_nChosenRoom = nBest;
          p->StopSearch(nBest);
          m_nQuickStep = 8;
        } else {
          p->StopSearch(-1);
          m_nQuickStep = 5;
        }
        Window().Close(801, 1);
      }
      return 0;
    }
    case 8:
      // Checked again right before joining, as the room's entry may have changed since it was
      // chosen. Each refusal has its own error and leads to step 4, which reports the failure.
      switch (JoinCheck(m_nChosenRoom)) {
        case 0:
          if (!COrv7NetGame::JoinSearchResult(m_nChosenRoom)) return -1;
          m_nQuickStep = 9;
          Window().ShowStyle4(802, true);
          return 0;
        case 2: Error(39); break;
        case 3: Error(38); break;
        case 4: Error(40); break;
        default: Error(31); break;
      }
      m_nQuickStep = 4;
      return 0;
    case 9: {
      p->UpdateJoin();
      const int32_t r = p->GetJoinResult();
      if (r == 1 || r == 2) {
        if (r == 1) {
          m_nQuickStep = 10;
        } else if (p->GetLastError() != nullptr && p->GetLastError()->nCode == 13) {
          Error(34);
          m_nQuickStep = 11;
        } else {
          Error(31);
          m_nQuickStep = 4;
        }
        Window().Close(802, 0);
        // The search is closed once the join has a result, good or bad; until then it stays open.
        EndSearch();
      } else if (Answered(802)) {
        HandToCancel();
      }
      return 0;
    }
    case 10: return 1;
    case 11:
      COrv7NetGame::BeginLeave();
      m_nQuickStep = 12;
      return 0;
    case 12:
      if (LeaveStep()) {
        // When error 34 from the join is still on display, it already explains the failure, so
        // error 30 is not added.
        if (!ErrorShown()) {
          Window().Close(801, 1);
          Error(30);
        }
        m_nQuickStep = 4;
      }
      return 0;
    default: return 0;
  }
}

// Abandon, join, leave.

void COrv7UICtrlOnline::StartAbandon() {
  // No busy test here: abandoning takes over from whatever operation runs. StepOperation waits for
  // the leave and then posts result 14.
  SetSearching(false);
  if (CKelvNetwork2* p = Net()) {
    p->StopSearch(-1);
    SetSearching(false);
    p->StartLeave();
  }
  m_nCurrent = 13;
  Window().ShowWithIconClosable(807);
}

void COrv7UICtrlOnline::StartJoin(const uint8_t* pData, uint32_t uSize) {
  // The room index comes from the payload and is validated by JoinCheck in the first step, not
  // here.
  m_nChosenRoom = Payload32(pData, uSize, 0);
  // Join shares m_nSearchStep with the search but has its own meaning for the values 13, 14 and 8
  // in StepJoin.
  m_nSearchStep = 13;
  m_nCurrent = 15;
}

void COrv7UICtrlOnline::StepJoin() {
  CKelvNetwork2* p = Net();
  switch (m_nSearchStep) {
    case 13:
      switch (JoinCheck(m_nChosenRoom)) {
        case 0:
          if (COrv7NetGame::JoinSearchResult(m_nChosenRoom)) {
            m_nSearchStep = 14;
            Window().ShowStyle4(802, true);
          } else {
            Error(31);
            Finish(17, -1);
          }
          break;
        case 1:
          Error(35);
          // The room is gone or closed to joining, so the search is ended and the session left;
          // step 8 posts the failure once that is done.
          EndSearch();
          if (p != nullptr) {
            SetSearching(false);
            p->StartLeave();
          }
          m_nSearchStep = 8;
          break;
        case 2: Error(39); break;
        case 3: Error(38); break;
        case 4: Error(40); break;
        default: break;
      }
      break;
    case 14: {
      if (p == nullptr) {
        Error(31);
        Finish(17, -1);
        break;
      }
      p->UpdateJoin();
      const int32_t r = p->GetJoinResult();
      if (r == 0 && Answered(802)) {
        // Kind 16 is the cancel form of a join; StepCancel leaves the session and posts result 17
        // with -1.
        m_nCancelStep = 0;
        m_nCurrent = 16;
      } else if (r == 1) {
        // The search is closed after the join has succeeded, since the entry joined came from its
        // results.
        EndSearch();
        Window().Close(802, 0);
        Finish(17, 1);
      } else if (r == 2) {
        EndSearch();
        if (p->GetLastError() != nullptr && p->GetLastError()->nCode == 13) {
          // For error code 13 the joining message stays up during the leave; step 8 closes it and
          // shows error 34.
          COrv7NetGame::BeginLeave();
          m_nSearchStep = 8;
        } else {
          Error(31);
          Window().Close(802, 0);
          Finish(17, -1);
        }
      }
      break;
    }
    case 8:
      if (LeaveStep()) {
        Window().Close(802, 0);
        Error(34);
        Finish(17, -1);
      }
      break;
    default: break;
  }
}

void COrv7UICtrlOnline::StartLeave() {
  const int32_t s = m_nLeaveState;
  // Begins a leave unless an online battle runs or m_nLeaveState is outside the listed values. In
  // state 2, set here, a repeated request does not start a second leave, yet m_nCurrent still
  // becomes 31 so that StepLeave follows the one under way.
  if (!OnlineBattle() && (s == 0 || s == 1 || s == 6 || s == 7 || s == 8)) {
    m_nLeaveState = 2;
    if (CKelvNetwork2* p = Net()) {
      SetSearching(false);
      p->StartLeave();
    }
    // The host sees message 814 and other members 804; StepLeave makes the same choice to close
    // it.
    Window().ShowWithIcon(COrv7NetGame::GetState().bHost ? 814 : 804, 0);
  }
  m_nCurrent = 31;
}

void COrv7UICtrlOnline::StepLeave() {
  // During an online battle the operation is dropped without a result.
  if (OnlineBattle()) {
    m_nCurrent = 0;
    return;
  }
  CKelvNetwork2* p = Net();
  if (p != nullptr) p->UpdateLeave();
  // Having no network counts as a completed leave, so the operation ends with success instead of
  // waiting.
  const int32_t r = p != nullptr ? p->GetLeaveResult() : 1;
  if (r == 1 || r == 2) {
    // A failed leave is reported as failed; the session is ended either way.
    PostResult(32, r == 1 ? 1 : -1);
    if (p != nullptr) p->Terminate();
    m_nLeaveState = 4;
    Window().Close(COrv7NetGame::GetState().bHost ? 814 : 804, 0);
    m_nCurrent = 0;
    return;
  }
  const COrv7NetworkError* e = COrv7NetworkError::GetInstance();
  if (e != nullptr && e->GetCurrent() != nullptr) {
    // An error with one of these actions on display releases the controller before the leave has a
    // result, and none is posted.
    const int32_t a = e->GetCurrent()->nAction;
    if (a == 3 || a == 5 || a == 7) m_nCurrent = 0;
  }
}

// Rules, room state, member updates.

void COrv7UICtrlOnline::StartPublishRules() {
  KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  if (m_nCurrent == 0 && Net() != nullptr && pRoom != nullptr) {
    sessionrules::RulesToGameParams(*m_pRules, m_nRuleKind, &m_gameParams);
    const SOrv7RoomSettings settings = m_gameParams.ToSettings();
    // The limit is changed in the room before the settings are sent, so the old value is kept to
    // put back if sending is refused.
    const int32_t nLimit = pRoom->m_nMaxMembers;
    // A limit outside 1 to 16 is ignored and the room keeps its own.
    if (m_gameParams.anHeader[1] >= 1 && m_gameParams.anHeader[1] <= 16) pRoom->m_nMaxMembers = m_gameParams.anHeader[1];
    if (COrv7NetGame::SetRoomSettings(settings)) {
      m_nCurrent = 33;
      return;
    }
    pRoom->m_nMaxMembers = nLimit;
  }
  // Reached by every refusal: busy controller, no network, no room or rejected settings.
  Error(75);
  PostResult(34, -1);
}

void COrv7UICtrlOnline::StepPublishRules() {
  CKelvNetwork2* p = Net();
  if (p == nullptr) {
    Error(75);
    Finish(34, -1);
    return;
  }
  // The request has to be updated before its result is read; any result other than 1 or 2 means
  // another frame of waiting.
  p->UpdateRoomRequest();
  const int32_t r = p->GetRoomRequestResult();
  if (r == 1) {
    Finish(34, 1);
  } else if (r == 2) {
    Error(75);
    Finish(34, -1);
  }
}

void COrv7UICtrlOnline::StartPublishRoomState() {
  if (COrv7NetGame::PublishRoomState(true)) {
    m_nCurrent = 68;
    return;
  }
  PostResult(69, -1);
}

void COrv7UICtrlOnline::StepPublishRoomState() {
  CKelvNetwork2* p = Net();
  // The comma expression updates the request first and then reads the result. A missing network
  // counts as 2, a failure.
  const int32_t r = p != nullptr ? (p->UpdateRoomRequest(), p->GetRoomRequestResult()) : 2;
  if (r == 1) {
    m_bRoomStatePublished = 1;
    Finish(69, 1);
  } else if (r == 2) {
    Error(75);
    Finish(69, -1);
  }
}

void COrv7UICtrlOnline::StartMemberUpdate(int32_t nKind, const uint8_t* pData, uint32_t uSize) {
  // Each member update answers with its kind plus one: 35 with 36, 39 with 40, 41 with 42.
  const int32_t nResult = nKind + 1;
  if (m_nCurrent != 0) {
    Error(nKind == 35 ? 46 : 42);
    PostResult(nResult, -1);
    return;
  }
  CKelvNetwork2* p = Net();
  SOrv7UserBlock block;
  if (nKind == 35) {
    InitUserBlock(block);
    const int32_t t = Payload32(pData, uSize, 0), s = Payload32(pData, uSize, 1);
    // The payload counts from 1 and the block from 0, with 0 or less meaning no choice: team 1
    // becomes 0 and 0 becomes 2; squad 3 becomes 2 and 0 becomes 8.
    block.nTeam = t <= 0 ? 2 : t - 1;
    block.nSquad = s <= 0 ? 8 : s - 1;
    block.nPendingKind = 1;
  } else {
    const SOrv7UserBlock* pOwn =
        COrv7NetGame::GetActiveRoom() != nullptr ? GetUserBlock(COrv7NetGame::GetOwnPlayerNo()) : nullptr;
    if (pOwn == nullptr) return;
    // The other kinds begin with a copy of the own block, so the fields they do not touch are sent
    // unchanged.
    block = *pOwn;
    if (nKind == 39) {
      // Keeps the low byte of each of the six values; words missing from the payload become 0.
      for (uint32_t i = 0; i < 6; ++i) block.abySkill[i] = uint8_t(Payload32(pData, uSize, i));
      block.nPendingKind = 4;
    } else {
      block.nColour = uint8_t(Payload32(pData, uSize, 0));
      block.nPendingKind = 5;
    }
  }
  if (p == nullptr) {
    Error(nKind == 35 ? 46 : nKind == 39 ? 42 : 49);
    PostResult(nResult, -1);
    return;
  }
  p->SetOwnGameParam(reinterpret_cast<const uint8_t*>(&block));
  m_nMemberStep = 0;
  m_nCurrent = nKind;
  // The host gets no progress message, which is why StepMemberUpdate leaves the window alone for
  // it.
  if (!COrv7NetGame::GetState().bHost) Window().ShowWithIconClosable(nKind == 35 ? 805 : 806);
}

// Runs the three member updates, which differ in their message, result and errors. nErrorA is for
// an update that could not be sent, nErrorB for one that was answered but not accepted. Step 1
// polls, 2 shows the failure, 3 waits for the player to dismiss it, and 4 and 5 mark a finished
// update.
void COrv7UICtrlOnline::StepMemberUpdate(int32_t nMessage, int32_t nResult, int32_t nErrorA, int32_t nErrorB) {
  CKelvNetwork2* p = Net();
  const bool bCreator = COrv7NetGame::GetState().bHost != 0;
  if (m_nMemberStep == 0) m_nMemberStep = 1;
  if (m_nMemberStep >= 4) {
    m_nCurrent = 0;
    return;
  }
  if (m_nMemberStep == 3) {
    // The failure is posted after the error has gone from the screen, so whoever takes the result
    // does not act behind it.
    if (ErrorShown()) return;
    m_nMemberStep = 5;
    Finish(nResult, -1);
    return;
  }
  if (m_nMemberStep == 2) {
    // The progress message is closed before the error is pushed in its place.
    if (!bCreator) Window().Close(nMessage, 0);
    Error(nErrorA);
    m_nMemberStep = 3;
    return;
  }
  if (p == nullptr) {
    m_nMemberStep = 2;
    return;
  }
  p->UpdateOwnGameParam();
  const int32_t r = p->GetOwnGameParamResult();
  if (r == 0) {
    // Lobby step 3 ends a pending update at once, with a failure but no error message.
    if (COrv7NetGame::GetState().nLobbyStep == 3) {
      if (!bCreator) Window().Close(nMessage, 0);
      m_nMemberStep = 5;
      Finish(nResult, -1);
    }
  } else if (r == 1) {
    COrv7MessageWindow& w = Window();
    // A good answer is held back until the closable message has gone. The close is requested once,
    // and each later frame returns here until the window shows another message or none.
    if (!bCreator && (w.GetFlags() & COrv7MessageWindow::kCloseOnRequest) != 0 && w.GetMessageId() == nMessage) {
      if ((w.GetState() & COrv7MessageWindow::kCloseRequested) == 0) w.RequestClose();
      return;
    }
    // A completed update can still have been turned down, so acceptance is asked for separately.
    if (p->IsOwnGameParamAccepted()) {
      m_nMemberStep = 4;
      Finish(nResult, 1);
    } else {
      Error(nErrorB);
      m_nMemberStep = 5;
      Finish(nResult, -1);
    }
  } else {
    m_nMemberStep = 2;
  }
}

// Aircraft change: the request becomes the 28-byte aircraft record the host decides on.

void COrv7UICtrlOnline::StartAircraftChange(const uint8_t* pData, uint32_t uSize) {
  if (m_nCurrent != 0) {
    Error(42);
    PostResult(44, -1);
    return;
  }
  // WriteAircraftRecord reads fixed offsets up to byte 35, so a shorter payload must not get past
  // this test.
  if (Net() == nullptr || COrv7NetGame::GetActiveRoom() == nullptr || pData == nullptr ||
      uSize < lobbyrecords::kChangeRequestSize)
    return;
  uint8_t record[lobbyrecords::kAircraftRecordSize];
  lobbyrecords::WriteAircraftRecord(record, pData);
  if (!RequestAircraftChange(record)) {
    Error(42);
    PostResult(44, -1);
    return;
  }
  m_nAircraftStep = 0;
  m_nCurrent = 43;
  if (!COrv7UISelectListMember::IsOwnHost()) Window().ShowWithIconClosable(806);
}

void COrv7UICtrlOnline::StepAircraftChange() {
  if (COrv7NetGame::GetActiveRoom() == nullptr) return;
  const int32_t r = COrv7NetGame::GetAircraftChangeResult();
  // 0 means the host has not decided yet; 1 is granted and other values end the change as failed.
  if (r == 0) return;
  Window().Close(806, 0);
  if (r == 2) Error(42);
  Finish(44, r == 1 ? 1 : -1);
}

// Battle start: the room owner begins the start procedure, the others wait for the owner's;
// a start that reaches its question (808, 809, 818, 819) posts nothing, and the online mode asks
// again once it is answered.

void COrv7UICtrlOnline::StartBattle() {
  // A repeated request must not reset the steps of a start that is already under way.
  if (m_nCurrent == 45) return;
  m_nStartStep = 0;
  m_nReadyStep = 0;
  m_nCurrent = 45;
  m_bLobbyFailed = 0;
}

// Brings the own ready mark to set and returns true once it is seen in the room data, since a
// successful request alone does not prove that. It is called every frame with m_nReadyStep going
// from 0, not asked, to 1, waiting, to 2, done.
bool COrv7UICtrlOnline::StepReadyMark(bool bOwner) {
  CKelvNetwork2* p = Net();
  const KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  const KELV::CKelvRoomMember* pOwn = pRoom != nullptr ? pRoom->GetMember(pRoom->m_nOwnIndex) : nullptr;
  const bool bReady = pOwn != nullptr && pOwn->m_nReady == 1;
  // Returning before the end of the function keeps the "ready" event line from being written on
  // each later call.
  if (m_nReadyStep == 2) return true;
  if (m_nReadyStep == 0) {
    if (!bReady) bOwner ? p->StartReadyToggle() : p->StartReadyChange();
    m_nReadyStep = bReady ? 2 : 1;
  } else if (bOwner) {
    p->UpdateReadyToggle();
    const int32_t r = p->GetReadyToggleResult();
    // The host's toggle is refused while it is alone; the mark is clear again then.
    if (r == 1 && bReady) m_nReadyStep = 2;
    else if (r == 2) m_nReadyStep = 0;
  } else {
    p->UpdateReadyChange();
    // Unlike the owner, a member whose request succeeded while the mark is not yet visible goes
    // back to step 0, where the mark is looked at again and asked for if still missing.
    const int32_t r = p->GetReadyChangeResult();
    if (r == 1 && bReady) m_nReadyStep = 2;
    else if (r != 0) m_nReadyStep = 0;
  }
  if (m_nReadyStep != 2) return false;
  lobbyevents::Line("ready");
  return true;
}

// The host's view of the members' ready marks: a line for each member whose mark it sees set.
void COrv7UICtrlOnline::WatchReadyMarks() {
  const KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  if (pRoom == nullptr || !COrv7UISelectListMember::IsOwnHost()) {
    // Forgotten when this machine is not the host, so a later hosting starts with no member seen.
    m_uSeenReady = 0;
    return;
  }
  for (int32_t i = 0; i < COrv7NetGame::kMembers; ++i) {
    const KELV::CKelvRoomMember* m = COrv7NetGame::GetJoinedMember(i);
    // One bit per member place; place 3 uses bit 3, value 8.
    const uint32_t uBit = 1u << i;
    const bool bReady = m != nullptr && m->m_nReady == 1;
    if (!bReady) {
      // Clearing the bit lets a member that becomes ready again produce a new line.
      m_uSeenReady &= ~uBit;
    } else if ((m_uSeenReady & uBit) == 0) {
      m_uSeenReady |= uBit;
      // The own bit is recorded but gets no line, as StepReadyMark already writes one for it.
      if (i == pRoom->m_nOwnIndex) continue;
      char sz[32];
      std::snprintf(sz, sizeof sz, "sees member %d ready", i);
      lobbyevents::Line(sz);
    }
  }
}

// The owner marks itself ready and starts the battle once every member taking part is ready;
// a member marks itself ready and waits for the battle set-up.
void COrv7UICtrlOnline::StepBattle() {
  KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  if (Net() == nullptr || pRoom == nullptr) {
    PostResult(46, -1);
    m_bLobbyFailed = 1;
    m_nStartStep = 7;
    m_nCurrent = 0;
    return;
  }
  const int32_t nLobby = COrv7NetGame::GetState().nLobbyStep;
  if (m_nStartStep == 0 && nLobby != 1 && nLobby != 2) {
    PostResult(46, 1);
    m_bLobbyFailed = 1;
    m_nStartStep = 6;
    m_nCurrent = 0;
    return;
  }
  const KELV::CKelvRoomMember* pOwn = pRoom->GetMember(pRoom->m_nOwnIndex);
  const bool bReady = pOwn != nullptr && pOwn->m_nReady == 1;
  // Game mode 3 has its own wording of the question: 818 instead of 808 for the host, 819 instead
  // of 809 for a member.
  const bool bMode3 = COrv7UISelectListMember::GetRoomGameMode() == 3;
  if (COrv7UISelectListMember::IsOwnHost()) {
    // The host passes steps 0 to 2, one at most per frame, and ends in 6 when the start succeeded
    // or 7 when it did not. Both of these fall out of the switch and are handled below on the next
    // call.
    switch (m_nStartStep) {
      case 0: m_nStartStep = bReady || COrv7NetGame::GetStartState() != 2 ? 1 : 7; return;
      case 1:
        if (StepReadyMark(true)) m_nStartStep = 2;
        return;
      case 2: {
        // Polled every frame: 1 means that the battle can be started now, 2 that it cannot, and
        // anything else keeps waiting for the members.
        const int32_t r = COrv7NetGame::GetStartState();
        if (r == 1) m_nStartStep = COrv7NetGame::StartBattle() ? 6 : 7;
        else if (r == 2) m_nStartStep = 7;
        return;
      }
      default: break;
    }
    // The mark is tested again because it may have been cleared between the start and this frame.
    if (m_nStartStep == 6 && bReady) {
      Window().ShowStyle4(bMode3 ? 818 : 808, false);
    } else {
      PostResult(46, -1);
      m_bLobbyFailed = 1;
    }
    m_nCurrent = 0;
    return;
  }
  switch (m_nStartStep) {
    case 0: {
      const int32_t s = COrv7NetGame::GetMemberGameState(pRoom->m_nHostIndex);
      // A member that is not ready goes on if the host's game state is 1, 3 or 6; otherwise step 8
      // ends the attempt.
      m_nStartStep = bReady || s == 1 || s == 3 || s == 6 ? 1 : 8;
      return;
    }
    case 1:
      Window().ShowWithIcon(-1, 0);
      m_nStartStep = 2;
      return;
    case 2: {
      if (!StepReadyMark(false)) return;
      const int32_t r = COrv7NetGame::GetStartState();
      // The start may be reported after the room was lost, so being in the room is checked before
      // it counts as a success.
      if (r == 1) m_nStartStep = Net()->IsInRoom() ? 6 : 7;
      else if (r == 2) Error(52), m_nStartStep = 7;
      return;
    }
    default: break;
  }
  Window().Close(-1, 1);
  if (m_nStartStep == 6 && bReady) {
    Window().ShowStyle4(bMode3 ? 819 : 809, false);
  } else {
    // Step 8 ends without an error message, as nothing had been started from this side.
    if (m_nStartStep != 8) Error(52);
    PostResult(46, -1);
    m_bLobbyFailed = 1;
  }
  m_nCurrent = 0;
}

// Kick.

void COrv7UICtrlOnline::StartKick(int32_t nKind, const uint8_t* pData, uint32_t uSize) {
  const int32_t nMember = Payload32(pData, uSize, 0);
  // Kind 49 kicks at once and posts its result here; kind 51 asks the player first and runs
  // through StepKick.
  if (nKind == 49) {
    if (m_nCurrent == 0 && Net() != nullptr && Net()->KickMember(nMember)) {
      PostResult(50, 1);
    } else {
      Error(74);
      PostResult(50, -1);
    }
    return;
  }
  if (m_nCurrent != 0) {
    Error(74);
    PostResult(52, -1);
    return;
  }
  // A payload without the index would read as 0, which is a possible member, so the size is
  // checked and -1 stands for none.
  m_nKickMember = uSize >= 4 ? nMember : -1;
  m_nKickStep = 0;
  m_nCurrent = 51;
}

void COrv7UICtrlOnline::StepKick() {
  auto conclude = [&](bool bOk) {
    if (!bOk) Window().Close(852, 1);
    Finish(52, bOk ? 1 : -1);
  };
  // Looked up on each call, because the member can leave on its own while the question is open;
  // the kick then ends as failed.
  const bool bJoined = COrv7NetGame::GetJoinedMember(m_nKickMember) != nullptr;
  switch (m_nKickStep) {
    case 0:
      if (m_nKickMember == -1) return conclude(false);
      m_nKickStep = 1;
      break;
    case 1:
      if (!bJoined) return conclude(false);
      Window().ShowStyle1or2(852, false);
      m_nKickStep = 2;
      break;
    case 2: {
      if (!bJoined) return conclude(false);
      const int32_t r = Window().GetResult(852);
      if (r == 0) return;
      // Answer 1 confirms. Another answer, a missing network or a refused kick all lead to the
      // failure below.
      if (r == 1 && Net() != nullptr && Net()->KickMember(m_nKickMember)) return conclude(true);
      conclude(false);
      break;
    }
    default: break;
  }
}

// Leaderboards: payload {mode, start, a, b}; 100 lines of the board (index b, number a) from
// position start, around the player (mode 1) or the player's friends (mode 2).

namespace {
// Maps the ranking's reason to an error: 1 and 3 give 80, 2 gives 81 and the rest 78. Callers
// without a ranking object pass 4 and so get 78.
int32_t ReadBoardError(int32_t nReason) { return nReason == 1 || nReason == 3 ? 80 : nReason == 2 ? 81 : 78; }
}  // namespace

void COrv7UICtrlOnline::StartReadBoard(const uint8_t* pData, uint32_t uSize) {
  COrv7Ranking* pRanking = COrv7Ranking::GetInstance();
  if (pRanking == nullptr) {
    Error(ReadBoardError(4));
    PostResult(71, -1);
    return;
  }
  const int32_t nMode = Payload32(pData, uSize, 0);
  const int32_t nStart = Payload32(pData, uSize, 1);
  const int32_t nNumber = Payload32(pData, uSize, 2);
  const int32_t nIndex = Payload32(pData, uSize, 3);
  const int32_t nCount = 100;
  // Stays -1 when the mode is unknown or the start is out of range, which the test below treats
  // like a refused request.
  int32_t n = -1;
  if (nMode == 0 && nStart >= 0 && nStart < INT32_MAX) {
    const int32_t nFirst = nStart + 1;
    n = pRanking->RequestRange(&nIndex, &nNumber, &nFirst, &nCount);
  } else if (nMode == 1) {
    n = pRanking->RequestAroundUser(&nIndex, &nNumber, &nCount);
  } else if (nMode == 2) {
    n = pRanking->RequestFriends(&nIndex, &nNumber);
  }
  if (n != 0) {
    // A refused read ends at once and leaves the controller free.
    Error(ReadBoardError(pRanking->GetLastError()));
    PostResult(71, -1);
    return;
  }
  Window().ShowWithIcon(831, 0);
  m_nCurrent = 70;
}

void COrv7UICtrlOnline::StepReadBoard() {
  COrv7Ranking* pRanking = COrv7Ranking::Find();
  // A ranking object that has gone counts as a failed download. State 1 is still loading and 0 is
  // done.
  const int32_t nState = pRanking == nullptr ? -1 : pRanking->UpdateDownload();
  if (nState == 1) return;
  Window().Close(831, 0);
  if (nState == 0) return Finish(71, 1);
  Error(ReadBoardError(pRanking == nullptr ? 4 : pRanking->GetLastError()));
  Finish(71, -1);
}

// Dispatch.

void COrv7UICtrlOnline::StartOperation(int32_t nKind, const uint8_t* pData, uint32_t uSize) {
  // Maps a request kind to its start function. The busy test is left to those functions, since
  // some kinds are meant to take over from a running operation.
  switch (nKind) {
    case 1: StartCreate(); break;
    case 4: case 7: StartSearch(nKind); break;
    // These kinds need no start work: the step function does it all on the following frames, and
    // 47 merely returns the controller to idle.
    case 5: case 8: case 11: case 16: case 19: case 21: case 22: case 47: m_nCurrent = nKind; break;
    case 10: case 18: StartQuickMatch(nKind); break;
    case 13: StartAbandon(); break;
    case 15: StartJoin(pData, uSize); break;
    case 23: case 25: case 27: case 29: {
      // A search result's owner, a room member or a downloaded leaderboard line's user; no
      // friend entries reach here.
      CKelvNetwork2* p = Net();
      const int32_t n = Payload32(pData, uSize, 0);
      const KELV::CKelvUserParam* pUser = nullptr;
      // Declared outside the branches because pUser may point to it until the profile call below.
      KELV::CKelvSteamUserParam lineUser;
      if (nKind == 23 && p != nullptr && n >= 0 && uint32_t(n) < p->GetSearchResultCount()) {
        if (const KELV::CKelvSearchEntry* e = p->GetSearchResultEntry(n)) pUser = &e->owner;
      } else if (nKind == 25) {
        if (KELV::CKelvRoomMember* m = COrv7NetGame::GetJoinedMember(n)) pUser = m->GetUser();
      } else if (nKind == 27 && p != nullptr) {
        const COrv7Ranking* pRanking = COrv7Ranking::Find();
        const ORV::RANKING::SSteamDownloadData* d = pRanking != nullptr ? pRanking->GetDownloadData() : nullptr;
        // The index must lie within both the reported line count and the size of the array, and a
        // line with user id 0 has no profile to show.
        if (d != nullptr && n >= 0 && n < std::min(d->lineCount, ORV::RANKING::SSteamDownloadData::kLines) &&
            d->lines[n].steamId != 0) {
          lineUser.SetUserId(d->lines[n].steamId);
          pUser = &lineUser;
        }
      }
      if (pUser == nullptr) {
        // With no user found, the failure is posted without an error message; error 62 is for a
        // profile that could not be opened.
        PostResult(nKind + 1, -1);
      } else if (p->ShowUserProfile(pUser)) {
        PostResult(nKind + 1, 1);
      } else {
        Error(62);
        PostResult(nKind + 1, -1);
      }
      break;
    }
    case 31: StartLeave(); break;
    case 33: StartPublishRules(); break;
    case 35: case 39: case 41: StartMemberUpdate(nKind, pData, uSize); break;
    case 37:
      if (Net() != nullptr && COrv7NetGame::GetActiveRoom() != nullptr && COrv7UISelectListMember::IsOwnHost()) {
        Net()->NotifyMembers();
        // The notice is sent here and the next step posts result 38.
        m_nCurrent = 37;
      }
      break;
    case 43: StartAircraftChange(pData, uSize); break;
    case 45: StartBattle(); break;
    case 49: case 51: StartKick(nKind, pData, uSize); break;
    case 53: case 55:
      if (CKelvNetwork2* p = Net()) {
        // Kind 53 passes 0 and kind 55 passes 1; both then wait for the dialog's result in
        // StepOperation.
        const int32_t v[2] = {nKind == 53 ? 0 : 1, 0};
        p->ShowInviteDialog(v);
        m_nCurrent = nKind;
      } else {
        Error(60);
        PostResult(nKind + 1, -1);
      }
      break;
    case 57: PostResult(58, 1); break;
    case 59:
      Error(61);
      PostResult(60, -1);
      break;
    case 65: case 66: case 67:
      // Kinds 65, 66 and 67 become settings 1, 2 and 3. The setting is kept even without a
      // network, and no result is posted.
      m_nChatSetting = nKind - 64;
      if (CKelvNetwork2* p = Net()) p->SetVoiceMode(&m_nChatSetting);
      break;
    case 68: StartPublishRoomState(); break;
    case 70: StartReadBoard(pData, uSize); break;
    default: break;
  }
}

void COrv7UICtrlOnline::StepOperation() {
  // Advances the running operation by one step; with m_nCurrent at 0 nothing happens. A step may
  // change m_nCurrent, and the new kind is then taken up on the next call.
  switch (m_nCurrent) {
    case 1: StepCreate(); break;
    case 4: case 7: StepSearch(); break;
    case 5: case 8: case 11: case 16: case 19: case 21: case 22: StepCancel(); break;
    case 10: case 18: {
      const int32_t v = QuickMatchStep();
      // The step can have handed the operation to cancelling, so the kind is tested again; the
      // cancel steps post the result in that case.
      if (v != 0 && (m_nCurrent == 10 || m_nCurrent == 18)) Finish(m_nCurrent == 18 ? 20 : 12, v);
      break;
    }
    case 13:
      if (LeaveStep()) {
        Window().Close(807, 0);
        // Abandoning posts -1 whatever the leave's outcome, as LeaveStep does not tell success
        // from failure.
        Finish(14, -1);
      }
      break;
    case 15: StepJoin(); break;
    case 31: StepLeave(); break;
    case 33: StepPublishRules(); break;
    // The arguments are the message, the result and the two errors; the message has to match the
    // one StartMemberUpdate opened, 805 for kind 35 and 806 for the others.
    case 35: StepMemberUpdate(805, 36, 46, 48); break;
    case 39: StepMemberUpdate(806, 40, 42, 45); break;
    case 41: StepMemberUpdate(806, 42, 49, 51); break;
    case 37: Finish(38, 1); break;
    case 43: StepAircraftChange(); break;
    case 45: StepBattle(); break;
    case 47: m_nCurrent = 0; break;
    case 51: StepKick(); break;
    case 53: case 55: {
      CKelvNetwork2* p = Net();
      // Without a network the dialog counts as failed, so the operation cannot wait forever.
      const int32_t r = p != nullptr ? p->GetInviteDialogResult() : 2;
      if (r == 1) {
        // The result number, 54 or 56, is worked out before Finish clears m_nCurrent.
        Finish(m_nCurrent + 1, 1);
      } else if (r == 2) {
        Error(60);
        Finish(m_nCurrent + 1, -1);
      }
      break;
    }
    case 68: StepPublishRoomState(); break;
    case 70: StepReadBoard(); break;
    default: break;
  }
}
