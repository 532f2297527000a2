// The network error queue: codes reported by the session, the online modes and the lobby, the
// most severe chosen by a fixed table, its message shown through the message window, and a
// severe one leaving the session. One instance while online play is set up.
#pragma once
#include <cstdint>
#include <deque>

class COrv7NetworkError {
public:
  // An aircraft change failed to load.
  static constexpr int32_t kErrorAircraftChange = 6;
  static constexpr int32_t kTableRows = 94;

  // A row of the error table: the code, its message id, its level 1..4 and its kind 1..7 (how the
  // flow recovers).
  struct Current {
    int32_t nCode;
    int32_t nMessage;
    int32_t nLevel;
    int32_t nAction;
  };
  using Row = Current;

  virtual ~COrv7NetworkError() = default;

  // The instance, made when absent (mode 0, all cleared).
  static COrv7NetworkError* Create();
  static void Destroy();
  // Null while none exists.
  static COrv7NetworkError* GetInstance();
  static COrv7NetworkError* GetNetworkError() { return GetInstance(); }
  // The row of a code, null when the table has none.
  static const Row* Find(int32_t nCode);
  static const Row* Table();

  // Queues the code unless it is already queued.
  void Push(int32_t nCode);
  bool IsQueued(int32_t nCode) const;
  int32_t GetQueuedCount() const { return static_cast<int32_t>(m_queue.size()); }
  int32_t GetQueuedCode(int32_t n) const {
    return n >= 0 && n < GetQueuedCount() ? m_queue[static_cast<size_t>(n)] : 0;
  }
  // Picks the candidate from the queue; 1 when one was picked. Always empties the queue.
  int32_t Choose();
  // The frame step.
  void Update();
  void Reset();
  // The current or the candidate row has level 3 or more.
  bool IsSevere() const;
  bool IsBusy() const { return m_bBusy != 0; }

  void SetMode(int32_t n) { m_nMode = n; }
  int32_t GetMode() const { return m_nMode; }
  const Row* GetCandidate() const { return m_pCandidate; }
  bool HasCandidate() const { return m_pCandidate != nullptr; }
  void TakeCandidate() {
    m_pCurrent = m_pCandidate;
    m_pCandidate = nullptr;
  }
  void ClearCurrent() { m_pCurrent = nullptr; }
  void MarkShown() { m_pShown = m_pCurrent; }
  const Row* GetShown() const { return m_pShown; }

  // The row being handled, null when none.
  const Current* GetCurrent() const { return m_pCurrent; }
  // Makes a row current that need not be the table's (the flow's tests).
  void SetCurrent(const Current& error) {
    m_ownCurrent = error;
    m_pCurrent = &m_ownCurrent;
  }
  bool IsShowingDialog() const { return m_bShowingDialog != 0; }
  bool IsLeaving() const { return m_bLeave != 0; }

  // The message-open flag.
  uint8_t m_bShowingDialog = 0;

private:
  std::deque<int32_t> m_queue;
  const Row* m_pCurrent = nullptr;
  const Row* m_pCandidate = nullptr;
  const Row* m_pShown = nullptr;
  int32_t m_nMode = 0;
  uint8_t m_bBusy = 0;
  uint8_t m_bLeave = 0;
  uint8_t m_bShow = 0;
  Current m_ownCurrent = {};
};
