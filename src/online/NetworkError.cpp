/*
 * Turns queued error codes into one handled error at a time. Push collects codes, Choose reduces
 * them to the candidate row with the highest level, and Update, run once a frame, makes that
 * candidate current, shows its message, waits for a started session leave to end and then for the
 * message to close, and finishes by the row's action. The mode decides which candidates Update may
 * take; the row pointers and the busy, leave and show flags carry progress between frames.
 */
#include "online/NetworkError.h"

#include <algorithm>

#include "net/KelvNetwork2.h"
#include "online/NetGame.h"

namespace {

COrv7NetworkError* g_pError = nullptr;

using Row = COrv7NetworkError::Row;

// Searched from the first row; the last three rows are empty.
constexpr Row kTable[COrv7NetworkError::kTableRows] = {
    {0, 0, 0, 0},     {1, 711, 4, 1},   {2, 799, 4, 7},   {3, 799, 4, 5},   {4, 798, 4, 6},
    {5, 700, 3, 3},   {6, 700, 1, 4},   {7, 0, 3, 3},     {8, 709, 3, 3},   {9, 714, 3, 3},
    {10, 708, 3, 3},  {11, 737, 3, 4},  {12, 707, 3, 3},  {13, 736, 3, 4},  {14, 700, 4, 5},
    {15, 700, 4, 5},  {16, 751, 4, 5},  {17, 753, 1, 1},  {18, 750, 4, 5},  {19, 756, 3, 3},
    {20, 756, 1, 1},  {21, 732, 3, 3},  {22, 733, 3, 3},  {23, 734, 3, 3},  {24, 701, 3, 3},
    {25, 701, 3, 3},  {26, 0, 3, 3},    {27, 702, 3, 3},  {28, 702, 3, 3},  {29, 0, 3, 3},
    {30, 703, 1, 1},  {31, 704, 3, 3},  {32, 704, 3, 3},  {33, 0, 3, 3},    {34, 705, 1, 1},
    {35, 757, 1, 1},  {36, 704, 1, 1},  {37, 704, 3, 3},  {38, 738, 3, 3},  {39, 747, 3, 3},
    {40, 748, 3, 3},  {41, 749, 3, 3},  {42, 716, 3, 3},  {43, 716, 3, 4},  {44, 716, 3, 3},
    {45, 717, 1, 1},  {46, 718, 3, 3},  {47, 718, 3, 3},  {48, 735, 1, 1},  {49, 709, 3, 3},
    {50, 709, 3, 3},  {51, 731, 1, 1},  {52, 720, 3, 3},  {53, 720, 3, 3},  {54, 721, 3, 3},
    {55, 721, 3, 3},  {56, 709, 3, 3},  {57, 709, 3, 3},  {58, 722, 3, 3},  {59, 722, 3, 3},
    {60, 723, 1, 1},  {62, 725, 1, 1},  {63, 709, 3, 3},  {64, 709, 3, 3},  {65, 709, 3, 3},
    {66, 709, 3, 3},  {67, 709, 3, 3},  {68, 709, 3, 3},  {69, 709, 3, 3},  {70, 709, 3, 3},
    {71, 729, 2, 2},  {72, 729, 2, 2},  {73, 726, 3, 3},  {74, 0, 1, 1},    {75, 727, 3, 3},
    {76, 728, 3, 3},  {77, 757, 1, 1},  {78, 752, 1, 1},  {79, 743, 1, 1},  {80, 760, 1, 1},
    {81, 761, 1, 1},  {82, 744, 1, 1},  {83, 745, 1, 1},  {84, 739, 1, 1},  {85, 740, 1, 1},
    {86, 741, 1, 1},  {87, 742, 1, 1},  {88, 754, 1, 1},  {89, 755, 1, 1},  {61, 724, 1, 1},
    {93, 725, 4, 6},  {0, 0, 0, 0},     {0, 0, 0, 0},     {0, 0, 0, 0},
};

int32_t LevelOf(const Row* p) { return p != nullptr ? p->nLevel : 0; }

// Codes whose handling never leaves the session, whatever their level.
bool KeepsSession(int32_t nCode) {
  return nCode == 4 || nCode == 6 || nCode == 11 || nCode == 13 || nCode == 43;
}

}  // namespace

COrv7NetworkError* COrv7NetworkError::Create() {
  if (!g_pError) g_pError = new COrv7NetworkError();
  return g_pError;
}

void COrv7NetworkError::Destroy() {
  delete g_pError;
  g_pError = nullptr;
}

COrv7NetworkError* COrv7NetworkError::GetInstance() { return g_pError; }

const COrv7NetworkError::Row* COrv7NetworkError::Table() { return kTable; }

const COrv7NetworkError::Row* COrv7NetworkError::Find(int32_t nCode) {
  // The rows are not sorted (61 stands after 89), so the scan must be linear. Code 0 matches the
  // first row, whose level 0 never wins in Choose, and 90 to 92 have no row.
  for (const Row& r : kTable)
    if (r.nCode == nCode) return &r;
  return nullptr;
}

void COrv7NetworkError::Push(int32_t nCode) {
  if (!IsQueued(nCode)) m_queue.push_back(nCode);
}

bool COrv7NetworkError::IsQueued(int32_t nCode) const {
  for (int32_t n : m_queue)
    if (n == nCode) return true;
  return false;
}

int32_t COrv7NetworkError::Choose() {
  const Row* pChosen = nullptr;
  if (!m_queue.empty()) {
    // A code must beat both the row being handled and the one waiting; on equal levels the first
    // queued wins. With neither row set, a queue of 7, 2, 3 has levels 3, 4, 4 and yields 2.
    int32_t nBest = std::max(LevelOf(m_pCurrent), LevelOf(m_pCandidate));
    for (int32_t nCode : m_queue) {
      const Row* p = Find(nCode);
      if (p != nullptr && p->nLevel > nBest) {
        pChosen = p;
        nBest = p->nLevel;
      }
    }
    // A lost link reported while the sign-in or link error is shown brings that error back.
    if (pChosen == nullptr && m_queue.size() == 1 && m_queue.front() == 62 && m_pCurrent != nullptr &&
        (m_pCurrent->nCode == 3 || m_pCurrent->nCode == 4 || m_pCurrent->nCode == 93) &&
        (m_pCurrent->nAction == 5 || m_pCurrent->nAction == 6)) {
      // In the table 62 has level 1 and cannot beat a current row of level 4. Row 93 has the same
      // message at level 4, and clearing the current row lets it pass Update's test, where 4
      // against 4 would fail.
      pChosen = Find(93);
      m_pCurrent = nullptr;
    }
  }
  // Codes that lost or have no row are dropped here, not kept for a later frame.
  m_queue.clear();
  if (pChosen == nullptr) return 0;
  m_pCandidate = pChosen;
  return 1;
}

// The mode and the flags keep their values, so a leave already begun still runs to its end in
// Update.
void COrv7NetworkError::Reset() {
  m_queue.clear();
  m_pCurrent = m_pCandidate = m_pShown = nullptr;
}

bool COrv7NetworkError::IsSevere() const { return LevelOf(m_pCurrent) >= 3 || LevelOf(m_pCandidate) >= 3; }

void COrv7NetworkError::Update() {
  const SNetGameCalls& calls = GetNetGameCalls();
  // In mode 0 the queue is left to fill, and its codes are judged once a mode is set.
  if (m_nMode != 0) Choose();
  if (m_pCandidate != nullptr && (m_nMode == 2 || (m_nMode == 1 && m_pCandidate->nLevel == 4)) &&
      (m_pCurrent == nullptr || m_pCurrent->nLevel < m_pCandidate->nLevel)) {
    if (m_pCandidate->nLevel > 2 && !KeepsSession(m_pCandidate->nCode)) {
      // Mode 0 holds back further errors until the leave has ended, which sets mode 2.
      m_nMode = 0;
      COrv7NetGame::GetState().nSessionState = 3;
      m_bLeave = 1;
      COrv7NetGame::BeginLeave();
    }
    m_bShow = 1;
    // Must follow the level and code tests above, because it nulls m_pCandidate.
    TakeCandidate();
    m_bBusy = 1;
  }
  if (m_bShow && m_pCurrent != nullptr && m_pCurrent->nMessage >= 0) {
    if (calls.pfnShowMessage != nullptr)
      calls.pfnShowMessage(m_pCurrent->nMessage, m_pCurrent->nCode == 3 || m_pCurrent->nCode == 4);
    MarkShown();
    // The network game reports the error to the online modes, which leave for the network error
    // mode by its action.
    COrv7NetGame::ErrorReported() = 1;
    m_bShowingDialog = 1;
    m_bShow = 0;
  }
  if (m_bLeave) {
    if (CKelvNetwork2* pNet = COrv7NetGame::GetNetwork()) {
      pNet->UpdateLeave();
      const int32_t n = pNet->GetLeaveResult();
      // Results 1 and 2 both end the leave. Any other value returns with m_bLeave still set, so
      // the message is not polled for closing until a later frame. Without a network object the
      // leave ends at once.
      if (n != 1 && n != 2) return;
      pNet->DeleteRoomState();
      pNet->DeleteSearchState();
      pNet->DeleteCreateState();
    }
    m_bLeave = 0;
    m_nMode = 2;
  } else if (m_bShowingDialog && m_pCurrent != nullptr) {
    const int32_t nId = m_pCurrent->nMessage;
    if (calls.pfnHoldsMessage != nullptr && !calls.pfnHoldsMessage(nId)) {
      m_bShowingDialog = 0;
      // The message is shown again on the next frame, since m_bShow is tested earlier in Update.
      m_bShow = 1;
    } else if (calls.pfnMessageClosed == nullptr || calls.pfnMessageClosed(nId)) {
      m_bShowingDialog = 0;
    }
  } else if (m_bBusy && m_pCurrent != nullptr) {
    if (m_pCurrent->nAction >= 3 && m_pCurrent->nAction <= 7) {
      if (calls.pfnIsLobbyPageOpen != nullptr && calls.pfnIsLobbyPageOpen(7)) {
        COrv7NetGame::GetState().nSessionState = 5;
        COrv7NetGame::GetState().bErrorReturn = 1;
        // The current row stays set here, unlike in the branch below, so it still blocks codes of
        // the same or a lower level and lets Choose answer a lone 62 with 93.
        m_bBusy = 0;
      }
    } else {
      m_pCurrent = nullptr;
      m_bBusy = 0;
    }
  }
}
