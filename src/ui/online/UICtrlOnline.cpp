/*
 * Answers the numbered messages of the online menu's movies and runs the lobby's background work.
 * OnMovieMessage gives a number back, sets a text of larg pairs as movie variables, or posts a
 * numbered request. Requests wait in m_requests until Update starts them; outcomes wait in
 * m_results until a movie message polls for them, so starting and answering are separate steps.
 * The row builders read the list controls, the room's block and the save record at the moment they
 * are asked. The rules in m_rules are edited here, exchanged with the save record, or refilled
 * from a room's block.
 */
#include "ui/online/UICtrlOnline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/info/InfoTables.h"
#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/object/info/AircraftInformation.h"
#include "net/KelvNetUtil.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/RespawnControl.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "online/netgame/MemberParams.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"
#include "ui/MessageWindow.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UICtrlDlg.h"
#include "ui/UICtrlGameMenu.h"
#include "ui/online/LobbyRecords.h"
#include "ui/UIManager.h"
#include "ui/UiInputLevel.h"
#include "ui/VexilRenderer.h"
#include "steam/matchmaking.h"

// The rule kind in use, shared beyond this control. Message 2103 sets it, and message 4314 takes
// it as the kind to convert from, so 4314 has to come before the 2103 that changes it.
int32_t g_nSessionRuleKind = 0;

namespace lobbytext {

// Makes text from other players fit for a larg list, where a raw '&' or '=' would end a value or
// begin a new one. Both become one-byte codes, so "A&B=C" keeps its length of five. Null input
// gives an empty string, and long input is cut to nOutBytes - 1 bytes.
void EscapeRemote(const char* pszIn, size_t nInBytes, char* pszOut, size_t nOutBytes) {
  if (pszOut == nullptr || nOutBytes == 0) return;
  size_t o = 0;
  // The test o + 1 < nOutBytes keeps one byte back for the terminator. The input may also end at
  // nInBytes without a zero.
  for (size_t i = 0; pszIn != nullptr && i < nInBytes && pszIn[i] != 0 && o + 1 < nOutBytes; ++i) {
    const char c = pszIn[i];
    pszOut[o++] = c == '&' ? '\x01' : c == '=' ? '\x02' : c;
  }
  pszOut[o] = 0;
}

}  // namespace lobbytext

namespace {

// The lobby messages' payloads: the process heap, through one record made on first use.
CProgramHeap& LobbyHeap() {
  // The lambda runs once, so the heap is initialised before the first Alloc or Free, and a payload
  // goes back to the same heap it came from.
  static CProgramHeap* s_pHeap = [] {
    static CProgramHeap heap;
    heap.InitUnlisted(ORV::SysHeap::GetProcessHeap(), 0);
    return &heap;
  }();
  return *s_pHeap;
}

// A control without an owner falls back to the one global manager.
COrv7UIManager& Ui(COrv7UIManager* pOwner) { return pOwner != nullptr ? *pOwner : COrv7UIManager::GetInstance(); }

// 0 stands for no movie; Update uses the same rule for the movies it calls.
uint32_t MovieHandle(void* pMovie) { return pMovie != nullptr ? static_cast<COrv7UIMovie*>(pMovie)->uHandle : 0; }

// A missing argument reads as 0, the same as a passed 0. A message that must tell the two apart
// has to look at nArgs itself, as 5021 does.
int32_t Arg(int32_t nArgs, const SUIMovieValue* pArgs, int32_t i) {
  return pArgs != nullptr && i < nArgs ? pArgs[i].AsInt() : 0;
}

void Answer(SUIMovieValue* pAnswer, int32_t n) {
  if (pAnswer != nullptr) pAnswer->nValue = n;
}

const uint8_t* RoomBlock() { return COrv7NetGame::GetRoomGameParam(); }

// Value n of the room's game part; 0 without a room block.
int32_t RoomValue(int32_t n) {
  // Value n lies at byte 4 * n, so value 10 is bytes 40 to 43. The block is a byte pointer with no
  // promise of alignment, hence the memcpy. A 0 can mean a stored 0, no room, or n outside 0 to
  // 20.
  const uint8_t* p = RoomBlock();
  if (p == nullptr || n < 0 || n > 20) return 0;
  int32_t v;
  std::memcpy(&v, p + 4 * n, 4);
  return v;
}

// Null outside an active room, so callers test the result before they read team, colour or game
// state.
const SOrv7UserBlock* OwnBlock() {
  const int32_t n = COrv7NetGame::GetOwnPlayerNo();
  return COrv7NetGame::GetActiveRoom() != nullptr ? GetUserBlock(n) : nullptr;
}



}  // namespace

COrv7UICtrlOnline::COrv7UICtrlOnline() : COrv7UICtrl(7) {}

// The payloads are raw pointers that the queues do not free, so messages still waiting in either
// queue are released here.
COrv7UICtrlOnline::~COrv7UICtrlOnline() {
  for (SLobbyMessage& m : m_results) FreeMessage(m);
  for (SLobbyMessage& m : m_requests) FreeMessage(m);
}

// Clearing the pointer and size makes a second call on the same message harmless. The record
// itself stays in its queue until the caller removes it.
void COrv7UICtrlOnline::FreeMessage(SLobbyMessage& m) {
  if (m.pData != nullptr) LobbyHeap().Free(m.pData);
  m.pData = nullptr;
  m.uSize = 0;
}

// Copies the payload, so callers may pass the address of a local variable. Nothing starts here:
// the request waits for HandleRequests in the next Update. With bWake equal to 1 the manager is
// also asked to stay active; the movie messages do this, RequestBattleStart does not.
void COrv7UICtrlOnline::PostRequest(int32_t nKind, const void* pData, uint32_t uSize, int32_t bWake) {
  SLobbyMessage m;
  m.nKind = nKind;
  if (pData != nullptr && uSize != 0) {
    m.pData = static_cast<uint8_t*>(LobbyHeap().Alloc(uSize));
    std::memcpy(m.pData, pData, uSize);
    m.uSize = uSize;
  }
  m_requests.push_back(m);
  m_nLastPosted = nKind;
  if (bWake == 1) Ui(m_pOwner).KeepActive(3);
}

// The payload is one 4-byte number, the form PollResult reads. By its rule 1 means success and
// other values mean failure.
void COrv7UICtrlOnline::PostResult(int32_t nKind, int32_t nValue) {
  SLobbyMessage m;
  m.nKind = nKind;
  m.pData = static_cast<uint8_t*>(LobbyHeap().Alloc(4));
  std::memcpy(m.pData, &nValue, 4);
  m.uSize = 4;
  m_results.push_back(m);
}

// Takes the oldest result of this kind out of the queue and leaves other kinds in place. It
// returns 0 while none has come, 1 for a stored 1 and -1 for the rest. With results 3 (value 1)
// and 6 (value 0) waiting, PollResult(6) gives -1, then 0 on the next call, while 3 still waits.
int32_t COrv7UICtrlOnline::PollResult(int32_t nKind) {
  for (auto it = m_results.begin(); it != m_results.end(); ++it) {
    if (it->nKind != nKind) continue;
    int32_t v = 0;
    if (it->pData != nullptr && it->uSize >= 4) std::memcpy(&v, it->pData, 4);
    // The payload must be freed before the erase, which drops the last pointer to it. Returning
    // straight after the erase matters too, since the loop's iterator is no longer valid.
    FreeMessage(*it);
    m_results.erase(it);
    return v == 1 ? 1 : -1;
  }
  return 0;
}

void COrv7UICtrlOnline::HandleRequests() {
  // A start may post further requests: take the queue as it stands.
  std::deque<SLobbyMessage> batch;
  // A start that posts would push into the deque being walked and invalidate its iterators. After
  // the swap such requests go into the emptied member queue and are handled at the next Update.
  batch.swap(m_requests);
  for (SLobbyMessage& m : batch) {
    // A kind without a start, or a start that refused, ends there: only an operation that
    // started becomes current.
    StartOperation(m.nKind, m.pData, m.uSize);
    FreeMessage(m);
  }
}

// Only the busy flag is cleared; queued messages and a running operation stay as they are.
void COrv7UICtrlOnline::Close() { g_nLobbyBusy = 0; }

// The order matters: requests are started first, so a new operation gets its first step in the
// same call, and the busy flag is set after both, so it shows the state they left behind.
void COrv7UICtrlOnline::Update() {
  if (!m_requests.empty()) HandleRequests();
  StepOperation();
  WatchReadyMarks();
  g_nLobbyBusy = m_nCurrent != 0 ? 1 : 0;
  COrv7UIManager& ui = Ui(m_pOwner);
  if (m_uInfoMovie != 0) {
    // The watch runs before the movie is called, because the text of message 4011 is built from
    // the fields it sets. While no information movie is registered the countdown fields stand
    // still.
    RunCountdownWatch();
    ui.CallMovieFunction(m_uInfoMovie, "ctrl_UpdateInfo", nullptr, nullptr, 0);
  }
  if (m_uMemberMovie != 0) {
    m_members.Arrange();
    m_members.UpdateIcons();
    ui.CallMovieFunction(m_uMemberMovie, "ctrl_UpdateInfo", nullptr, nullptr, 0);
  }
  if (m_uRespawnMovie != 0) ui.CallMovieFunction(m_uRespawnMovie, "ctrl_UpdateInfo", nullptr, nullptr, 0);
  // Works over several updates: an idle icon manager is asked for the own icon, and later, when it
  // is done and its queue is empty, m_bIconsReady is set. From then on this step is skipped and
  // "gamer_icon" can be drawn.
  if (m_bIconRequest == 1 && !m_bIconsReady) {
    if (COrv7GamerIconManager* p = LobbyGamerIcons()) {
      const int32_t s = p->GetState(COrv7GamerIconManager::kSelf);
      if (s == COrv7GamerIconManager::kIdle) p->RequestSelfIcon();
      else if (s == COrv7GamerIconManager::kDone && p->GetQueuedCount() == 0) m_bIconsReady = 1;
    }
  }
}

// Ignored while an operation runs or without a room. Four message numbers are possible: in mode 3
// the host looks at 818 and others at 819, in other modes at 808 and 809. Request 45 is posted
// once that message has a positive result.
void COrv7UICtrlOnline::RequestBattleStart() {
  if (m_nCurrent != 0 || COrv7NetGame::GetActiveRoom() == nullptr) return;
  const bool bOwner = COrv7UISelectListMember::IsOwnHost() != 0;
  const bool bMode3 = RoomValue(0) == 3;
  const int32_t nMessage = bOwner ? (bMode3 ? 818 : 808) : (bMode3 ? 819 : 809);
  if (COrv7MessageWindow::GetInstance().GetResult(nMessage) > 0) PostRequest(45, nullptr, 0, 0);
}

void COrv7UICtrlOnline::NotifySessionEvent(int32_t nEvent) {
  // Without a network or an active room, whatever event came in is handled as event 1.
  if (COrv7NetGame::GetNetwork() == nullptr || COrv7NetGame::GetActiveRoom() == nullptr) nEvent = 1;
  COrv7NetGame::State& s = COrv7NetGame::GetState();
  if (nEvent == 0) {
    s.nLobbyStep = 3;
    // m_bLobbyFailed works as a latch here: it is set with the first start, so repeated start
    // events do not post result 46 again. nLobbyStep is still set to 3 each time, which
    // GetConnectionState reports as 2.
    if (!m_bLobbyFailed) {
      lobbyevents::Line("battle started");
      PostResult(46, 1);
      m_bLobbyFailed = 1;
    }
  } else if (nEvent == 1) {
    // The host gets neither the error nor the closing of the message window.
    if (!s.bHost) {
      COrv7NetworkError::Create()->Push(52);
      COrv7MessageWindow::GetInstance().Close(-1, 0);
    }
  } else if (nEvent == 2) {
    s.nLobbyStep = 1;
    COrv7MessageWindow::GetInstance().Close(-1, 0);
  }
}

// Finds the icon texture for a picture name used by a movie. Returns 1 with pRef filled, or 0 with
// pRef untouched, for instance while the icon has no texture yet. Two forms are known:
// "gamer_icon" for the own icon and "btn_gamer_icon" plus a two-digit row of the member list.
int32_t COrv7UICtrlOnline::GetTextureReference(const char* pszName, SOrv7VexilTexRef* pRef) {
  if (pszName == nullptr || pRef == nullptr) return 0;
  COrv7GamerIconManager* pIcons = LobbyGamerIcons();
  if (pIcons == nullptr) return 0;
  // Takes the whole square icon of size class nClass as the source and places it as a square of
  // side w at x, y.
  auto fill = [&](int32_t nSlot, int32_t nClass, float x, float y, float w) {
    const COrv7GamerIconManager::Record* r = pIcons->GetRecord(nSlot);
    if (r == nullptr || r->anTexture[nClass] == 0) return 0;
    const float s = float(pIcons->GetIconSize(nClass));
    pRef->nTexture = r->anTexture[nClass];
    pRef->afRect[0] = pRef->afRect[1] = 0.0f;
    pRef->afRect[2] = pRef->afRect[3] = s;
    pRef->afDest[0] = x, pRef->afDest[1] = y, pRef->afDest[2] = w, pRef->afDest[3] = w;
    return 1;
  };
  if (std::strcmp(pszName, "gamer_icon") == 0) return m_bIconsReady ? fill(COrv7GamerIconManager::kSelf, 0, 0, 0, 47) : 0;
  if (std::strncmp(pszName, "btn_gamer_icon", 14) != 0 || m_uMemberMovie == 0) return 0;
  const char* d = pszName + 14;
  // Exactly two digits must follow, so "btn_gamer_icon07" is row 7 and "btn_gamer_icon7" is
  // refused. The tests run left to right and stop at the terminator, so nothing behind the end of
  // the name is read.
  if (d[0] < '0' || d[0] > '9' || d[1] < '0' || d[1] > '9' || d[2] != 0) return 0;
  const int32_t nRow = (d[0] - '0') * 10 + (d[1] - '0');
  if (nRow < 1 || nRow > 16) return 0;
  // Rows count from 1 at the top of the visible part: with m_nTop 5, row 3 is list entry 7.
  const int32_t a = m_members.GetMember(m_members.m_nTop + nRow - 1);
  if (a < 0 || !COrv7UISelectListMember::IsPresentRecord(a)) return 0;
  // In the team view the first four rows take the icon of class 0 at side 40 and the later rows
  // class 1 at side 16. The plain list uses class 0 at side 25, shifted by 3 and 1.
  if (m_members.m_nTeamView == 1) return nRow <= 4 ? fill(a, 0, 0, 0, 40) : fill(a, 1, 0, 0, 16);
  return fill(a, 0, 3, 1, 25);
}

// Countdown watch.

void COrv7UICtrlOnline::RunCountdownWatch() {
  // Without an own user block the watch is reset; -1 in both time fields means that no countdown
  // runs.
  const SOrv7UserBlock* pOwn = OwnBlock();
  if (pOwn == nullptr) {
    m_nCountdownEvent = m_nCountdownKind = 0;
    m_fCountdown = m_fCountdownPrev = -1.0f;
    return;
  }
  // Kind 2 follows the respawn time, used while the own game state is 6; kind 1 follows the room's
  // countdown.
  m_nCountdownKind = pOwn->nGameState == 6 ? 2 : 1;
  float v;
  if (m_nCountdownKind == 2) {
    COrv7RespawnControl* pRespawn = COrv7RespawnControl::GetCurrent();
    v = pRespawn != nullptr ? pRespawn->GetRemainingTime() : -1.0f;
  } else {
    v = COrv7NetGame::GetCountdownRemaining();
  }
  // A negative time means no countdown. If the compared earlier value was not negative, event 7
  // reports the end; if it was negative too, everything goes back to the idle state.
  if (v < 0.0f) {
    if (m_fCountdownPrev < 0.0f) {
      m_nCountdownEvent = m_nCountdownKind = 0;
      m_fCountdown = m_fCountdownPrev = -1.0f;
      return;
    }
    m_nCountdownEvent = 7;
  } else if (v > 0.0f && m_fCountdownPrev < 0.0f) {
    m_nCountdownEvent = 1;
  } else if (v == 0.0f) {
    // At zero, event 5 reports that the end has been reached and 6 that the time was already zero
    // at the compared earlier value.
    m_nCountdownEvent = v == m_fCountdownPrev ? 6 : 5;
  } else if (v > 5.0f) {
    m_nCountdownEvent = 2;
  } else {
    // In the last five seconds the earlier value decides: 3 while it was still 5 or more, 4 after
    // that.
    m_nCountdownEvent = m_fCountdownPrev < 5.0f ? 4 : 3;
  }
  // m_fCountdownPrev takes the last value, not the new one, so the tests above compare with the
  // value from two calls ago. From idle, times of 10.0, 9.9 and 9.8 therefore give the events 1, 1
  // and 2.
  m_fCountdownPrev = m_fCountdown;
  m_fCountdown = v;
}

// Information strings.

void COrv7UICtrlOnline::BuildBattleInfo(char* pszOut, uint32_t uBytes) {
  // Hundredths are cut, not rounded: 12.345 seconds is shown as "12.34". The idle value -1 becomes
  // -1000 and shows as dashes.
  const int32_t nMs = int32_t(m_fCountdown * 1000.0f);
  if (nMs < 0) std::snprintf(m_szCountdown, sizeof m_szCountdown, " - - . - - ");
  else std::snprintf(m_szCountdown, sizeof m_szCountdown, "%02d.%02d", nMs / 1000, nMs % 1000 / 10);
  m_nInfoEvent = m_nCountdownEvent;
  m_nInfoKind = m_nCountdownKind;
  // When locked, display kind 4 is sent and the three information texts keep what they last held.
  // The countdown text and the event are still renewed.
  if (m_bInfoLocked == 1) {
    m_nDisplayKind = 4;
  } else if (RoomBlock() != nullptr && RoomValue(0) != 0) {
    const int32_t nMode = RoomValue(0);
    // Indexed by room value 0: mode 1 shows as kind 0, 2 as 2, 3 as 5 and 4 as 1. Mode 2 turns
    // into kind 3 when room value 12 is 2.
    static constexpr int32_t kKind[] = {0, 0, 2, 5, 1};
    m_nDisplayKind = nMode >= 0 && nMode <= 4 ? kKind[nMode] : 0;
    if (nMode == 2 && RoomValue(12) == 2) m_nDisplayKind = 3;
    const COrv7NetGame::State& s = COrv7NetGame::GetState();
    const bool bRunning = COrv7NetGame::IsBattleRunning();
    const SOrv7UserBlock* pOwn = OwnBlock();
    // Index of the own side in the two-team arrays; 1 - t is the other side. The first text thus
    // shows the own team whichever team that is.
    const int32_t t = pOwn != nullptr && pOwn->nTeam == 1 ? 1 : 0;
    bool bClock = true;
    switch (m_nDisplayKind) {
      case 0:
        // The ratio is shown in thousandths, so 0.5 gives 500. Until the battle runs, a fixed 1000
        // stands for both sides.
        std::snprintf(m_aszInfo[0], 16, "%d", bRunning ? int32_t(s.afRatio[t] * 1000.0f) : 1000);
        std::snprintf(m_aszInfo[1], 16, "%d", bRunning ? int32_t(s.afRatio[1 - t] * 1000.0f) : 1000);
        break;
      case 1:
        std::snprintf(m_aszInfo[0], 16, "%d", bRunning ? s.anScore[t] : 20);
        std::snprintf(m_aszInfo[1], 16, "%d", bRunning ? s.anScore[1 - t] : 20);
        break;
      case 2:
      case 3:
        if (bRunning) {
          std::snprintf(m_aszInfo[0], 16, "%d", s.nRoyalePoint + 100);
          std::snprintf(m_aszInfo[1], 16, "%d", s.nRoyaleRank);
        } else {
          std::snprintf(m_aszInfo[0], 16, "100");
          std::snprintf(m_aszInfo[1], 16, " - - - - ");
          std::snprintf(m_aszInfo[2], 16, " - - : - - ");
          bClock = false;
        }
        break;
      case 5:
        std::snprintf(m_aszInfo[0], 16, "%d", COrv7NetGame::GetRoomMission());
        break;
      default: break;
    }
    if (bClock && bRunning) {
      const int32_t sec = int32_t(s.battleClock.Elapsed() * 1000.0) / 1000;
      // Minutes and seconds within the hour: 3725 seconds shows as "02:05".
      if (sec >= 0) std::snprintf(m_aszInfo[2], 16, "%02d:%02d", (sec % 3600) / 60, sec % 60);
      else std::snprintf(m_aszInfo[2], 16, " - - : - - ");
    }
  }
  // The texts are members, so without a room the last ones are sent again. The fields above are
  // renewed even when no output buffer is given.
  if (pszOut != nullptr && uBytes != 0)
    std::snprintf(pszOut, uBytes, "larg0=%d&larg1=%s&larg2=%s&larg3=%s&larg4=%s&larg5=%d&larg6=%d", m_nDisplayKind,
                  m_aszInfo[0], m_aszInfo[1], m_aszInfo[2], m_szCountdown, m_nInfoEvent, m_nInfoKind);
}

// Builds the line for the local player from the profile, the save record and, inside a room, the
// own user block. What is not available stays blank: no Steam name gives an empty larg0, no user
// block an empty larg3.
void COrv7UICtrlOnline::BuildOwnPlayer(char* pszOut, uint32_t uBytes) {
  if (pszOut == nullptr || uBytes == 0) return;
  char szName[129] = {};
  if (CProfileManagerSteam::GetCurrentProfile() != nullptr && SteamFriends() != nullptr)
    lobbytext::EscapeRemote(SteamFriends()->GetPersonaName(), 128, szName, sizeof szName);
  const int32_t nAircraft = COrv7Property::GetPlayerAircraftId();
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  const int32_t nCategory = pInfo != nullptr ? pInfo->GetParam(uint32_t(nAircraft), 0) : 0;
  // Aircraft of categories 4 to 6 are sent with weapon 0; for the others the arms id is raised by
  // one.
  const int32_t nWeapon = nCategory >= 4 && nCategory <= 6 ? 0 : COrv7Property::GetPlayerArmsId() + 1;
  char szCall[60] = {};
  if (const SOrv7UserBlock* pOwn = OwnBlock())
    Ui(m_pOwner).GetNumberedTextUtf8(pOwn->nColour, szCall, sizeof szCall, pOwn->nPosition, 0);
  const char* pszDeck = " ";
  char szDeck[64] = {};
  // A deck name is sent when room value 10 is 1; otherwise larg6 is a single space.
  if (RoomValue(10) == 1) {
    const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
    lobbytext::EscapeRemote(online.GetDeckName(online.GetSelectedSkillDeck()), 33, szDeck, sizeof szDeck);
    pszDeck = szDeck;
  }
  // The aircraft number is taken from bits 16 to 23 of the id: 0x00120003 gives "018".
  std::snprintf(pszOut, uBytes, "larg0=%s&larg1=%03d&larg2=%03d&larg3=%s&larg4=%d&larg5=%d&larg6=%s", szName,
                (nAircraft >> 16) & 0xFF, nWeapon, szCall, int32_t(GetSaveRecord().GetStats().GetLevel()),
                COrv7UISelectListMember::GetOwnTeam(), pszDeck);
}

// Describes one visible row of the session search, counted from 1 below m_nTop. A row without a
// result sends just "larg0=0", so the other values must not be expected then.
void COrv7UICtrlOnline::BuildSessionRow(int32_t nRow, char* pszOut, uint32_t uBytes) {
  if (pszOut == nullptr || uBytes == 0) return;
  const int32_t nItem = m_sessions.m_nTop + nRow - 1;
  const int32_t n = m_sessions.GetResult(nItem);
  if (n < 0) {
    std::snprintf(pszOut, uBytes, "larg0=0");
    return;
  }
  using S = COrv7UISelectListSession;
  char szRaw[129] = {}, szHost[129] = {}, szCountry[8] = {};
  S::GetHostName(n, szRaw, sizeof szRaw);
  lobbytext::EscapeRemote(szRaw, sizeof szRaw, szHost, sizeof szHost);
  S::GetCountryCode(n, szCountry, 4);
  char szTimeA[16], szTimeB[16];
  const int32_t a = S::GetTimeA(n);
  // Time A of 0 or less is shown as "--:--", while 7 gives "07:00". Time B has no such blank form.
  if (a > 0) std::snprintf(szTimeA, sizeof szTimeA, "%02d:00", a);
  else std::snprintf(szTimeA, sizeof szTimeA, "--:--");
  std::snprintf(szTimeB, sizeof szTimeB, "%02d:00", S::GetTimeB(n));
  // The numbering goes from larg12 to larg14. The values are passed by name, so a new value must
  // not renumber the existing ones.
  std::snprintf(pszOut, uBytes,
                "larg0=%d&larg1=%s&larg2=%s&larg3=%d&larg4=%d&larg5=%d&larg6=%d&larg7=%s&larg8=%s&larg9=%d&larg10=%d&"
                "larg11=%03d&larg12=%d&larg14=%d",
                S::IsEntryValid(n), szHost, szCountry, S::GetMissionId(n), S::GetReserved(n), S::GetMemberCount(n),
                S::GetMemberLimit(n), szTimeA, szTimeB, S::IsFlagA(n), S::GetQuality(n), S::GetNumber(n),
                S::IsFlagB(n), S::GetValue(n));
}

void COrv7UICtrlOnline::BuildMemberRow(int32_t nRow, char* pszOut, uint32_t uBytes) {
  if (pszOut == nullptr || uBytes == 0) return;
  using M = COrv7UISelectListMember;
  const int32_t a = m_members.GetMember(m_members.m_nTop + nRow - 1);
  if (a < 0) {
    // An empty row sends larg10 alone, with no flag set.
    std::snprintf(pszOut, uBytes, "larg10=0");
    return;
  }
  char szRaw[129] = {}, szName[129] = {};
  M::GetName(a, szRaw, sizeof szRaw);
  lobbytext::EscapeRemote(szRaw, sizeof szRaw, szName, sizeof szName);
  const int32_t nTeam = M::GetTeam(a);
  // 0 without a team, 2 for the own team, 1 for another. The test for team 0 comes first, so two
  // members without a team do not count as teammates.
  const int32_t nRelation = nTeam == 0 ? 0 : nTeam == M::GetOwnTeam() ? 2 : 1;
  char szCall[60] = {};
  const int32_t nCall = M::GetCallSign(a), nPos = M::GetPosition(a);
  COrv7UIManager& ui = Ui(m_pOwner);
  // The call sign stays empty for numbers above 98 or a negative position.
  if (nCall <= 98 && nPos >= 0) ui.GetNumberedTextUtf8(nCall, szCall, sizeof szCall, nPos, 1);
  // An aircraft that this installation has no text for is shown as number 0.
  const int32_t nBase = ui.HasAircraftText(M::GetAircraftBase(a)) ? M::GetAircraftBase(a) : 0;
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  const int32_t nCategory =
      pInfo != nullptr ? pInfo->GetParam(ORV::COrv7AircraftInformation::MakeAircraftId(uint32_t(M::GetAircraftBase(a)), 1), 0)
                       : 0;
  const int32_t nWeapon = nCategory >= 4 && nCategory <= 6 ? 0 : M::GetSpecialWeapon(a) + 1;
  const int32_t nSkill = RoomValue(10) == 1 ? M::GetSkill(a) : -1;
  // One bit per property, added up into larg10: the own member, present and host, gives 1 + 2 + 32
  // = 35 before any further flags. Value 64 is not used in this row.
  int32_t nFlags = 0;
  if (M::IsMemberPresent(a)) nFlags |= 1;
  if (M::IsOwnMember(a)) nFlags |= 2;
  if (m_members.IsRowSelected(nRow) == 1) nFlags |= 4;
  if (M::GetVoiceFlagA(a)) nFlags |= 8;
  if (M::GetVoiceFlagB(a)) nFlags |= 16;
  if (M::IsHostMember(a)) nFlags |= 32;
  if (M::IsBotSlot(a)) nFlags |= 128;
  if (M::IsMarked(a)) nFlags |= 256;
  if (COrv7NetGame::IsBattleRunning()) nFlags |= 512;
  std::snprintf(pszOut, uBytes,
                "larg0=%s&larg1=%d&larg2=%d&larg3=%s&larg4=%c&larg5=%03d&larg6=%03d&larg7=%d&larg8=%d&larg9=%d&larg10=%d",
                szName, nRelation, M::GetSquad(a), szCall, M::GetCategoryLetter(a), nBase & 0xFF, nWeapon,
                M::GetQuality(a), M::GetReady(a), nSkill, nFlags);
}

// Fills m_anMission with the missions open to a rule kind, without gaps from index 0, and returns
// how many there are. BuildMissionRow reads the table by index, so it has to be built before rows
// are asked for.
int32_t COrv7UICtrlOnline::BuildMissionTable(int32_t nKind, int32_t bContent) {
  if (nKind < 0 || nKind > 3) return 0;
  const int32_t nMode = sessionrules::GameModeOfKind(nKind);
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  // Entries past the new count must read 0, or a shorter list would still show missions of the
  // previous kind.
  for (int32_t& m : m_anMission) m = 0;
  int32_t nCount = 0;
  for (int32_t n = 1; n <= 32; ++n) {
    const int32_t m = info.FindMissionInGroup(nMode, n);
    if (m == 0 || m >= 1000) continue;
    // A mission with flag 7 is listed when bContent is 1 and its content is present.
    if (info.IsFlag7(m) && !(bContent == 1 && lobbycontent::Has(0, m))) continue;
    // In mode 3 a mission that has a successor is skipped until the campaign record has an entry
    // for that successor. The first mission found is exempt, and so are missions without a
    // successor.
    if (nMode == 3 && info.GetNextMission(m) != 0 && nCount != 0 &&
        GetSaveRecord().GetCampaign().FindMissionEntry(info.GetNextMission(m)) == nullptr)
      continue;
    m_anMission[nCount++] = m;
  }
  return nCount;
}

void COrv7UICtrlOnline::BuildRankingRow(int32_t nRow, char* pszOut, uint32_t uBytes) {
  if (pszOut == nullptr || uBytes == 0) return;
  const int32_t nItem = m_ranking.m_nTop + nRow - 1;
  // Row 0 is the player's own record, kept outside the list; rows from 1 are list items, and a
  // negative row gives no record.
  const SUIRankingRow* p = nRow == 0 ? &m_ranking.m_own : nRow > 0 ? m_ranking.GetItem(nItem) : nullptr;
  if (p == nullptr) {
    std::snprintf(pszOut, uBytes, "larg0=undefined");
    return;
  }
  char szDetail[16] = {};
  // larg1 has two meanings: the size of the whole board for the own row, the country text for the
  // others.
  if (nRow == 0)
    std::snprintf(szDetail, sizeof szDetail, "%d", m_ranking.m_nBoardTotal);
  else
    KelvFormatCountry(p->nDetail0, szDetail, 4);
  char szName[129] = {};
  lobbytext::EscapeRemote(p->szName, sizeof p->szName, szName, sizeof szName);
  const char* pszLanguage = COrv7Property::GetLanguageCode();
  // Russian and Polish use a decimal comma, other languages a point.
  const char cSeparator =
      pszLanguage != nullptr && (std::strcmp(pszLanguage, "RU") == 0 || std::strcmp(pszLanguage, "PL") == 0) ? ',' : '.';
  char aszValue[3][16] = {};
  switch (p->nKind) {
    case 0:
      std::snprintf(aszValue[0], 16, "%d", p->nValueA);
      std::snprintf(aszValue[1], 16, "%d", p->nValueB);
      std::snprintf(aszValue[2], 16, "%d", p->nValueC);
      break;
    case 1: {
      // Both values are in thousandths and their whole part is capped at 999. With a point as
      // separator, 2345 in nValueB gives "002.345:1", and -1500 in nValueC gives "-001.500".
      const int64_t b = p->nValueB, c = p->nValueC;
      std::snprintf(aszValue[0], 16, "%03d%c%03d:1", static_cast<int32_t>(std::min<int64_t>(b / 1000, 999)), cSeparator,
                    static_cast<int32_t>(std::llabs(b) % 1000));
      std::snprintf(aszValue[1], 16, "%c%03d%c%03d", c < 0 ? '-' : '+',
                    static_cast<int32_t>(std::min<int64_t>(std::llabs(c) / 1000, 999)), cSeparator,
                    static_cast<int32_t>(std::llabs(c) % 1000));
      break;
    }
    case 2:
    case 3:
      std::snprintf(aszValue[0], 16, "%03d", Ui(m_pOwner).HasAircraftText(p->nValueA) ? p->nValueA : 0);
      std::snprintf(aszValue[1], 16, "%d", p->nValueB);
      if (p->nKind == 2) std::snprintf(aszValue[2], 16, "%d", p->nValueC);
      break;
    default: break;
  }
  const int32_t nFlags =
      (nItem == m_ranking.m_nCursor ? 1 : 0) | (p->nRankIndex >= m_ranking.m_nBoardTotal ? 2 : 0);
  std::snprintf(pszOut, uBytes, "larg0=%d&larg1=%s&larg2=%s&larg3=%s&larg4=%s&larg5=%s&larg6=%d", p->nRank, szDetail,
                szName, aszValue[0], aszValue[1], aszValue[2], nFlags);
}

// Tells whether the cursor stands at the first (nEnd 0) or last (nEnd 1) entry. In the around-me
// view the loaded list is the limit, otherwise the whole board: with 100 entries on the board, the
// end is at rank index 99, not at the last loaded row. An empty list counts as both ends.
int32_t COrv7UICtrlOnline::RankingEdgeReached(int32_t nEnd) const {
  const COrv7UISelectListRanking& r = m_ranking;
  if (r.m_nCount == 0) return 1;
  if (m_bAroundMe) return (nEnd == 0 && r.m_nCursor == 0) || (nEnd == 1 && r.m_nCount == r.m_nCursor + 1) ? 1 : 0;
  const SUIRankingRow* p = r.GetItem(r.m_nCursor);
  if (p == nullptr) return 0;
  return (nEnd == 0 && p->nRankIndex == 0) || (nEnd == 1 && r.m_nBoardTotal == p->nRankIndex + 1) ? 1 : 0;
}

void COrv7UICtrlOnline::BuildMissionRow(int32_t nEntry, char* pszOut, uint32_t uBytes) const {
  if (pszOut == nullptr || uBytes == 0) return;
  const int32_t m = nEntry >= 0 && nEntry <= 31 ? m_anMission[nEntry] : 0;
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  // Mission 0 marks an unused entry and is tested first, so the mission table is not asked about
  // it.
  std::snprintf(pszOut, uBytes, "larg0=%d&larg1=%d&larg2=%d", m, m != 0 && info.GetPlayType(m) == 3 ? 1 : 0,
                m != 0 && info.IsFlag7(m) ? 1 : 0);
}

// Returns 1 when the teams are uneven: one is empty or they differ by four or more. 8 against 5
// gives 0, 8 against 4 gives 1. With fewer than two players there is nothing to compare, so 1
// against 0 gives 0.
int32_t COrv7UICtrlOnline::TeamBalance(int32_t x, int32_t y) {
  if (x + y < 2) return 0;
  const int32_t d = x > y ? x - y : y - x;
  return x == 0 || y == 0 || d >= 4 ? 1 : 0;
}

// Inside a mission the battle control alone decides, 3 when ended and 0 otherwise, and the lobby's
// dialogue is left alone. In the lobby the result is 3 for a broken room, 2 once the battle has
// started, 4 for a pending error and 0 for nothing new.
int32_t COrv7UICtrlOnline::GetConnectionState() {
  if (g_pMissionManager != nullptr && g_pMissionManager->GetMissionState()->GetOnlineBattleControl() != nullptr)
    return g_pMissionManager->GetMissionState()->GetOnlineBattleControl()->m_bEnded ? 3 : 0;
  COrv7UIManager& ui = Ui(m_pOwner);
  auto* pDlg = static_cast<COrv7UICtrlDlg*>(ui.FindCtrl(2));
  COrv7NetGame::State& s = COrv7NetGame::GetState();
  // Broken: the session's room still exists but is no longer active.
  const KELV::CKelvRoomParam* pRoom = COrv7NetGame::HasNetwork() ? COrv7NetGame::GetNetwork()->GetRoom() : nullptr;
  // Tested before the lobby step, so a broken room is reported even after a start. The error
  // dialogue and its flag are dropped with it.
  if (pRoom != nullptr && pRoom->Exists() && !pRoom->IsActive()) {
    if (pDlg != nullptr) pDlg->RemoveDlg(853);
    s.bPendingError = 0;
    return 3;
  }
  if (s.nLobbyStep != 3) {
    if (!s.bPendingError) return 0;
    // The flag is cleared only once the dialogue could be opened. Without the dialogue control it
    // stays set, 4 is returned again and the next call tries once more.
    if (pDlg != nullptr) {
      pDlg->OpenDlg(853, 0, 3, 1);
      s.bPendingError = 0;
    }
    return 4;
  }
  if (pDlg != nullptr) pDlg->RemoveDlg(853);
  s.bPendingError = 0;
  return 2;
}

// Movie messages.

void COrv7UICtrlOnline::OnMovieMessage(void* pMovie, int32_t nId, SUIMovieValue* pAnswer, int32_t nArgs,
                                       const SUIMovieValue* pArgs) {
  const int32_t a1 = Arg(nArgs, pArgs, 0), a2 = Arg(nArgs, pArgs, 1);
  COrv7UIManager& ui = Ui(m_pOwner);
  const uint32_t h = MovieHandle(pMovie);
  char sz[1024];
  // Sends the first uBytes of sz to the calling movie, ending them with a zero. A builder must
  // have filled sz with the same or a smaller limit.
  auto give = [&](uint32_t uBytes) {
    sz[uBytes - 1] = 0;
    ui.SetMovieVariables(h, sz);
  };
  auto post = [&](int32_t nKind, const void* p = nullptr, uint32_t n = 0) { PostRequest(nKind, p, n, 1); };
  // Turns a visible row, counted from 1, into a member; a negative result means an empty row.
  auto memberRow = [&](int32_t nRow) { return m_members.GetMember(m_members.m_nTop + nRow - 1); };
  switch (nId) {
    case 2100: Answer(pAnswer, m_nLobbyKind); break;
    case 2101: m_nLobbyKind = a1; break;
    case 2102: Answer(pAnswer, g_nSessionRuleKind); break;
    case 2103:
      // The shared kind takes the value as it comes, while m_nRuleKind keeps its last value from 0
      // to 3.
      g_nSessionRuleKind = a1;
      if (a1 >= 0 && a1 <= 3) m_nRuleKind = a1;
      break;
    case 2104: BuildOwnPlayer(sz, 128), give(128); break;
    case 2108: Answer(pAnswer, m_rules.GetValue(a1)); break;
    case 2109: m_rules.SetValue(a1, a2); break;
    // The lobby kind chooses the saved list, so message 2101 has to set it before rules are loaded
    // or stored.
    case 2111: sessionrules::LoadRules(&m_rules, GetSaveRecord().GetOnline(), m_nLobbyKind); break;
    case 2112: sessionrules::StoreRules(m_rules, GetSaveRecord().GetOnline(), m_nLobbyKind); break;
    // Start and answer are separate messages here: 2115 posts request 1, and 2117 polls result 3
    // and answers 0 until it has come.
    case 2115: post(1); break;
    case 2116: post(2); break;
    case 2117: Answer(pAnswer, PollResult(3)); break;
    case 2118: post(4); break;
    case 2119: post(5); break;
    case 2120: Answer(pAnswer, PollResult(6)); break;
    case 2121: {
      const int32_t n = m_sessions.GetResult(m_sessions.m_nTop + a1 - 1);
      const int32_t v = n < 0 ? 0 : n;
      post(15, &v, 4);
      break;
    }
    case 2122: post(16); break;
    case 2123: Answer(pAnswer, PollResult(17)); break;
    case 2124: m_sessions.Refresh(a1); break;
    case 2125: BuildSessionRow(a1, sz, 1024), give(1024); break;
    case 2126:
      std::snprintf(sz, 128, "larg0=%d&larg1=%d&larg2=%d", m_sessions.GetThumbLength(), m_sessions.GetThumbOffset(),
                    (m_sessions.HasMoreBelow() ? 1 : 0) | (m_sessions.m_nTop > 0 ? 2 : 0) |
                        (m_sessions.m_nScrolled ? 4 : 0));
      give(128);
      break;
    case 2127:
      m_sessions.MoveCursor(a1);
      std::snprintf(sz, 128, "larg0=%d&larg1=%d", m_sessions.m_nPrevRow, m_sessions.m_nNewRow);
      give(128);
      break;
    case 2128: Answer(pAnswer, m_sessions.m_nCursor - m_sessions.m_nTop + 1); break;
    case 2129: post(7); break;
    case 2130: post(8); break;
    case 2131: Answer(pAnswer, PollResult(9)); break;
    case 2132: post(10); break;
    case 2133: post(11); break;
    case 2134: Answer(pAnswer, PollResult(12)); break;
    case 2135: {
      const int32_t n = m_sessions.GetResult(m_sessions.m_nTop + a1 - 1);
      const int32_t v = n < 0 ? 0 : n;
      post(23, &v, 4);
      // The request above has only been queued, so a result found here belongs to an earlier run.
      // Taking it out and ignoring it keeps old results from piling up; the other polls with an
      // unused result do the same.
      PollResult(24);
      break;
    }
    case 2137: Answer(pAnswer, BuildMissionTable(a1, a2)); break;
    case 2138: BuildMissionRow(a1, sz, 128), give(128); break;
    case 2139: post(13); break;
    case 2140: Answer(pAnswer, PollResult(14)); break;
    case 2150: {
      const COrv7Profile* p = CProfileManagerSteam::GetCurrentProfile();
      if (p != nullptr && p->IsSignedIn()) {
        Answer(pAnswer, 1);
      } else {
        if (auto* pDlg = static_cast<COrv7UICtrlDlg*>(ui.FindCtrl(2))) pDlg->OpenDlg(753, 0, 3, 1);
        Answer(pAnswer, 0);
      }
      break;
    }
    case 2151: Answer(pAnswer, lobbycontent::HasMaps() ? 1 : 0); break;
    case 2152: Answer(pAnswer, lobbycontent::HighestPack(0)); break;
    case 4000: Answer(pAnswer, COrv7UISelectListMember::IsOwnHost()); break;
    case 4001: case 4002: case 4003: Answer(pAnswer, 0); break;
    case 4010: m_uInfoMovie = uint32_t(a1); break;
    case 4011: BuildBattleInfo(sz, 128), give(128); break;
    case 4012: Answer(pAnswer, GetConnectionState()); break;
    case 4020: m_uMemberMovie = uint32_t(a1); break;
    case 4022:
    case 4024: {
      const int32_t m = memberRow(a1);
      if (m >= 0 && COrv7UISelectListMember::IsMemberPresent(m)) {
        post(nId == 4022 ? 25 : 51, &m, 4);
        if (nId == 4022) PollResult(26);
      }
      break;
    }
    case 4025: Answer(pAnswer, PollResult(52)); break;
    case 4026: m_members.Refresh(a1); break;
    case 4027: BuildMemberRow(a1, sz, 256), give(256); break;
    case 4028: m_members.MoveCursor(a1); break;
    case 4029: Answer(pAnswer, m_members.m_nCursor - m_members.m_nTop + 1); break;
    case 4030: {
      // True for a present player who is not a bot. 4031 differs: it asks whether the host may act
      // on the row, so it shuts out the own row instead.
      const int32_t m = memberRow(a1);
      Answer(pAnswer, m >= 0 && COrv7UISelectListMember::IsMemberPresent(m) && !COrv7UISelectListMember::IsBotSlot(m));
      break;
    }
    case 4031: {
      const int32_t m = memberRow(a1);
      Answer(pAnswer, COrv7UISelectListMember::IsOwnHost() && m >= 0 && COrv7UISelectListMember::IsMemberPresent(m) &&
                          !COrv7UISelectListMember::IsOwnMember(m));
      break;
    }
    case 4040:
      if (const uint8_t* p = RoomBlock()) {
        // Copies the block into an array of 21 values, the form GameParamsToRules takes. m_rules
        // is overwritten with the room's rules.
        int32_t g[21];
        std::memcpy(g, p, sizeof g);
        const KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
        sessionrules::GameParamsToRules(&m_rules, g, pRoom->m_nMaxMembers, pRoom->m_nPrivateSlots,
                                        sessionrules::SavedPointsOf(GetSaveRecord().GetOnline()));
      }
      break;
    case 4100: m_uRespawnMovie = uint32_t(a1); break;
    case 4101: {
      char szTeam[16] = {}, szSquad[16] = {};
      // One argument carries team and squad: 23 means team 2, squad 3. 4102 splits it the same
      // way.
      const int32_t nTeam = a1 / 10, nSquad = a1 % 10;
      const int32_t nCount = COrv7UISelectListMember::CountTeam(nTeam);
      if (nCount >= 0) std::snprintf(szTeam, sizeof szTeam, "%d/%d", nCount, COrv7UISelectListMember::GetMaxMembers());
      const int32_t nSquadCount = COrv7UISelectListMember::CountSquad(nTeam, nSquad);
      if (nSquadCount >= 0) std::snprintf(szSquad, sizeof szSquad, "%d/4", nSquadCount);
      std::snprintf(sz, 128, "larg0=%s&larg1=%s", szTeam, szSquad);
      give(128);
      break;
    }
    case 4102: {
      const int32_t v[2] = {a1 / 10, a1 % 10};
      post(35, v, 8);
      break;
    }
    case 4103: Answer(pAnswer, PollResult(36)); break;
    case 4200: Answer(pAnswer, COrv7UISelectListMember::IsOwnSetupOpen()); break;
    case 4201: Answer(pAnswer, COrv7UISelectListMember::CanStart()); break;
    case 4202: Answer(pAnswer, m_nFreeValue); break;
    case 4203: m_nFreeValue = a1; break;
    case 4204: post(45); break;
    case 4205: Answer(pAnswer, PollResult(46)); break;
    case 4206: Answer(pAnswer, COrv7NetGame::GetState().bHost && !m_bRoomStatePublished ? 1 : 0); break;
    // The poll comes right after the post, before the request can start, so the answer is that of
    // an earlier request, or 0 if none is waiting.
    case 4207: post(68), Answer(pAnswer, PollResult(69)); break;
    case 4208: {
      const COrv7NetGame::State& s = COrv7NetGame::GetState();
      Answer(pAnswer, TeamBalance(s.anTeamCount[0], s.anTeamCount[1]));
      break;
    }
    case 4209: post(37), Answer(pAnswer, PollResult(38)); break;
    case 4210: Answer(pAnswer, COrv7NetGame::CanStartBattle() ? 1 : 0); break;
    case 4211: Answer(pAnswer, RoomValue(10) == 1 ? 1 : 0); break;
    case 4222: Answer(pAnswer, m_respawns.m_nCount); break;
    case 4223: {
      const SRespawnListItem* pItem = m_respawns.GetItem(a1);
      // Spawn points are looked up only while a respawn control exists; without one the row counts
      // as having no team point.
      const SOrv7SpawnPoint* pPoint = COrv7RespawnControl::GetCurrent() != nullptr ? m_respawns.GetPoint(pItem) : nullptr;
      std::snprintf(sz, 128, "larg0=%03d&larg1=%d", pItem != nullptr ? pItem->nKey : 0,
                    pPoint != nullptr && COrv7UISelectListRespawn::IsTeamPoint(*pPoint) ? 1 : 0);
      give(128);
      break;
    }
    case 4224: {
      const SOrv7SpawnPoint* pPoint =
          COrv7RespawnControl::GetCurrent() != nullptr ? m_respawns.GetPoint(m_respawns.GetItem(a1)) : nullptr;
      // The answer is reversed: 0 for a team point, 1 for other points and for a missing one.
      Answer(pAnswer, pPoint != nullptr && COrv7UISelectListRespawn::IsTeamPoint(*pPoint) ? 0 : 1);
      break;
    }
    case 4225: {
      const SRespawnListItem* pItem = m_respawns.GetItem(a1);
      // The chosen point goes to both the game menu and the HUD hook, so the two agree; an invalid
      // row chooses point 0.
      const int32_t nPoint = pItem != nullptr ? pItem->nPoint : 0;
      if (auto* pMenu = static_cast<COrv7UICtrlGameMenu*>(COrv7UIManager::GetInstance().GetGameMenuCtrl()))
        pMenu->m_nRespawnChoice = nPoint;
      if (GetLobbyHooks().pfnSetHudRespawn) GetLobbyHooks().pfnSetHudRespawn(nPoint);
      break;
    }
    case 4226: {
      const COrv7RespawnControl* p = COrv7RespawnControl::GetCurrent();
      Answer(pAnswer, p != nullptr && p->CanRespawn(COrv7NetGame::GetOwnPlayerNo()) ? 1 : 0);
      break;
    }
    case 4227:
      m_respawns.Refresh(0);
      if (GetLobbyHooks().pfnSetHudFlag) GetLobbyHooks().pfnSetHudFlag(0x20000);
      break;
    case 4228: {
      const int32_t k = COrv7PlayMode::GetPlayKind();
      if ((k == 1 || k == 4) && GetLobbyHooks().pfnSetHudRespawn) GetLobbyHooks().pfnSetHudRespawn(9999);
      break;
    }
    case 4310: Answer(pAnswer, m_nChatSetting); break;
    case 4311: post(a1 != 0 ? 67 : 65); break;
    case 4312: post(33); break;
    case 4313: Answer(pAnswer, PollResult(34)); break;
    case 4314: sessionrules::ConvertRuleKind(&m_rules, g_nSessionRuleKind, a1); break;
    case 4316: Answer(pAnswer, RoomValue(16) == 1 ? 1 : 0); break;
    case 4400: m_callSigns.Refresh(0); break;
    case 4401: Answer(pAnswer, m_callSigns.m_nCount); break;
    case 4402: Answer(pAnswer, m_callSigns.m_nCursor); break;
    case 4403:
      if (m_callSigns.IsIndex(a1)) {
        const int32_t v = m_callSigns.GetValue(a1);
        post(41, &v, 4);
      }
      break;
    case 4404: Answer(pAnswer, PollResult(42)); break;
    case 4405: Answer(pAnswer, m_callSigns.GetValue(a1)); break;
    case 4315:
      post(29, &a1, 4);
      PollResult(30);
      break;
    case 4992:
      post(a1 != 0 ? 55 : 53);
      PollResult(a1 != 0 ? 56 : 54);
      break;
    case 4997: post(59), PollResult(60); break;
    case 4998: post(57), PollResult(58); break;
    // Packs alpha, red, green and blue from the top byte down, with alpha coming last in the
    // arguments: 255, 128, 0, 255 gives 0xFFFF8000.
    case 2106: m_graph.m_uColour = uint32_t(Arg(nArgs, pArgs, 3)) << 24 | uint32_t(a1 & 0xFF) << 16 | uint32_t(a2 & 0xFF) << 8 | uint32_t(Arg(nArgs, pArgs, 2) & 0xFF); break;
    case 2107: m_graph.m_nVisible = a1 != 0 ? 1 : 0; break;
    case 4990: post(31); break;
    case 4991: Answer(pAnswer, PollResult(32)); break;
    case 4993:
      // The cast gives null when control 4 is missing or of another type, and no change request is
      // posted then.
      if (auto* pSelect = dynamic_cast<COrv7UICtrlACSelect*>(ui.FindCtrl(4))) {
        const COrv7SavePropertySelectAircraft copy = pSelect->Select(0);
        int32_t anValue[6];
        // Six values fill bytes 32 to 55 of the customising data; byte 56, passed on below,
        // follows directly.
        std::memcpy(anValue, copy.m_abCustomize + 32, sizeof anValue);
        uint8_t request[lobbyrecords::kChangeRequestSize];
        lobbyrecords::WriteChangeRequest(request, copy.m_nAircraftId, copy.m_nArmsId, anValue, copy.m_abCustomize[56]);
        post(43, request, sizeof request);
      }
      break;
    case 4994: Answer(pAnswer, PollResult(44)); break;
    case 4995: {
      int32_t v[6];
      const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
      for (int32_t i = 0; i < 6; ++i) v[i] = online.GetDeckSkill(a1, i);
      post(39, v, sizeof v);
      break;
    }
    case 4996: Answer(pAnswer, PollResult(40)); break;
    case 5000: m_rankingTypes.Refresh(a1); break;
    case 5001: Answer(pAnswer, m_rankingTypes.m_nCount); break;
    case 5002:
      if (const SRankingTypeItem* p = m_rankingTypes.GetItem(a1))
        std::snprintf(sz, 128, "larg0=%d&larg1=%d&larg2=%d", p->nBoardKind, p->nBoard, p->nLabel);
      else
        std::snprintf(sz, 128, "larg0=undefined");
      give(128);
      break;
    case 5010:
      // The view mode must be set before the Refresh, which works on the list in its new mode, and
      // RankingEdgeReached later judges the ends by it.
      m_bAroundMe = a2 != 0;
      m_ranking.m_bPagingMode = m_bAroundMe;
      m_ranking.Refresh(a1);
      break;
    case 5011:
      m_ranking.MoveCursor(a1);
      Answer(pAnswer, m_ranking.m_nRestoreCursor);
      break;
    case 5012: BuildRankingRow(a1, sz, 128), give(128); break;
    case 5013:
      std::snprintf(sz, 128, "larg0=%d&larg1=%d&larg2=%d", m_ranking.GetThumbPosition(), m_ranking.GetPageUpArrow(),
                    m_ranking.GetPageDownArrow());
      give(128);
      break;
    case 5014: Answer(pAnswer, RankingEdgeReached(a1)); break;
    case 5024: Answer(pAnswer, m_ranking.m_nCount == 0 ? 1 : 0); break;
    case 5025: Answer(pAnswer, m_ranking.m_own.nRank > 0 ? 1 : 0); break;
    case 5023: {
      const int32_t v = m_ranking.m_nCursor;
      post(27, &v, 4);
      PollResult(28);
      break;
    }
    case 5021: {
      m_nRequestedBoard = a1;
      m_ranking.m_nRestoreCursor = a2;
      // A missing fifth argument keeps the wanted position.
      if (nArgs > 4 && Arg(nArgs, pArgs, 4) >= 0) {
        // A negative fifth argument is treated like a missing one and does not reach this point.
        m_ranking.m_nRankCursor = Arg(nArgs, pArgs, 4);
        m_ranking.m_nRankCursorExtra = 0;
      }
      // The board and the cursor to restore are kept in members as well as sent, so they remain
      // after the request's payload has been freed.
      const int32_t v[4] = {a1, a2, Arg(nArgs, pArgs, 2), Arg(nArgs, pArgs, 3)};
      post(70, v, sizeof v);
      break;
    }
    case 5022: Answer(pAnswer, PollResult(71)); break;
    default: break;
  }
}
