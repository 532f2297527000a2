/*
 * Holds one requested and one applied presence code, and turns a change into records for the
 * controller. SetPresence only stores the request; UpdatePresence compares it with the applied
 * code, finds its row in a table built at compile time and passes the records on. Without a
 * controller the applied code stays as it was, so the request goes out once a controller exists.
 */
#include "save/platform/Presence.h"

#include <cstdio>
#include <new>

#include "save/ProfileManager.h"
#include "win32/misc.h"

namespace {

constexpr SOrv7PresenceRow MakeRow(int32_t c, int32_t m, int32_t id, int32_t v) { return {c, m, id, v}; }

// The codes are not in order: 66 and 67 sit inside the runs they extend, so their values continue
// the run. Context 1 takes the values 0 to 17 and context 17 the values 0 to 40, each once.
struct Table {
  SOrv7PresenceRow rows[COrv7PresenceHolder::kRows];
  constexpr Table() : rows() {
    int32_t n = 0;
    const int32_t anPlain[][2] = {{1, 0}, {2, 1}, {3, 2}, {4, 5}, {62, 6}, {63, 7}, {64, 8}, {65, 9}};
    for (const auto& p : anPlain) rows[n++] = MakeRow(p[0], p[1], -1, 0);
    rows[n++] = MakeRow(5, 3, 1, 17);
    for (int32_t c = 6; c <= 18; ++c) rows[n++] = MakeRow(c, 3, 1, c - 6);
    rows[n++] = MakeRow(66, 3, 1, 13);
    for (int32_t c = 19; c <= 21; ++c) rows[n++] = MakeRow(c, 3, 1, c - 5);
    rows[n++] = MakeRow(22, 4, 17, 40);
    for (int32_t c = 23; c <= 59; ++c) rows[n++] = MakeRow(c, 4, 17, c - 23);
    rows[n++] = MakeRow(67, 4, 17, 37);
    rows[n++] = MakeRow(60, 4, 17, 38);
    rows[n++] = MakeRow(61, 4, 17, 39);
    rows[n++] = MakeRow(0, 0, 0, 0);
  }
};
constexpr Table kTable;
// Pins the fill count: code 61 must land at index 66, so a row added or dropped above stops the
// build until kRows follows.
static_assert(kTable.rows[COrv7PresenceHolder::kRows - 1].code == 0 && kTable.rows[66].code == 61, "68 rows");

int32_t (*g_pfnMissionCode)(int32_t, int32_t) = nullptr;

}  // namespace

const SOrv7PresenceRow* COrv7PresenceHolder::GetTable() { return kTable.rows; }

void COrv7X360PresenceCtrl::Apply(const Orv7PresenceRecords& records) {
  for (const SOrv7PresenceRecord& r : records) (void)r;
}

COrv7PresenceHolder::~COrv7PresenceHolder() { delete m_pController; }

void COrv7PresenceHolder::CreatePresenceController() {
  if (m_pController == nullptr) m_pController = new (std::nothrow) COrv7X360PresenceCtrl();
}

// The first call answers true even for code 0, which equals the initial value.
bool COrv7PresenceHolder::SetPresence(int32_t nCode) {
  if (!m_bCodeSet) {
    m_bCodeSet = 1;
    m_nRequestedCode = nCode;
    return true;
  }
  const bool bChanged = nCode != m_nRequestedCode;
  m_nRequestedCode = nCode;
  return bChanged;
}

bool COrv7PresenceHolder::SetMissionPresence(int32_t nGroup, int32_t nNumber) {
  if (g_pfnMissionCode == nullptr) return false;
  return SetPresence(g_pfnMissionCode(nGroup, nNumber));
}

void COrv7PresenceHolder::SetMissionCodeSource(int32_t (*pfnCode)(int32_t, int32_t)) { g_pfnMissionCode = pfnCode; }

void COrv7PresenceHolder::UpdatePresence() { ApplyPresence(m_nRequestedCode); }

void COrv7PresenceHolder::ApplyPresence(int32_t nCode) {
  if (m_pController == nullptr || nCode == m_nAppliedCode) return;
  const SOrv7PresenceRow* pRow = nullptr;
  for (const SOrv7PresenceRow& r : kTable.rows)
    if (r.code == nCode) {
      pRow = &r;
      break;
    }
  // An unknown code is not marked as applied, so the search runs again at each update until the
  // request changes.
  if (pRow == nullptr) return;
  m_nAppliedCode = nCode;
  Orv7PresenceRecords records;
  const int32_t nActive = GetProfileManager().GetUserIndex();
  for (int32_t nUser = 0; nUser < 1; ++nUser) {
    if (nUser != nActive) {
      records.push_back({0, 0, 0, 0});
      continue;
    }
    // Contexts go before the mode, and contexts 1 and 17 are repeated under 18 and 19. Code 20
    // gives {1, 15}, {18, 15} and then mode 3.
    if (pRow->contextId != -1) {
      records.push_back({0, 0, pRow->contextId, pRow->contextValue});
      if (pRow->contextId == 1) records.push_back({0, 0, 18, pRow->contextValue});
      else if (pRow->contextId == 17) records.push_back({0, 0, 19, pRow->contextValue});
    }
    records.push_back({0, 0, 0, pRow->mode});
  }
  char szLine[48];
  std::snprintf(szLine, sizeof szLine, "presence: code %d\n", nCode);
  OutputDebugStringA(szLine);
  m_pController->Apply(records);
}

// Passing the current controller again keeps it. The applied code is not touched, so a new
// controller hears nothing until the code changes or ResetCodes is called.
void COrv7PresenceHolder::SetController(COrv7PresenceCtrl* p) {
  if (p != m_pController) delete m_pController;
  m_pController = p;
}

void COrv7PresenceHolder::ResetCodes() { m_nRequestedCode = m_nAppliedCode = m_bCodeSet = 0; }

COrv7PresenceHolder& GetPresenceHolder() {
  static COrv7PresenceHolder s_holder;
  return s_holder;
}
