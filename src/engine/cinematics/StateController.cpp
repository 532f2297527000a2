/*
 * Turns a wanted state into the list of states to pass through, using a fixed table of allowed
 * steps. RequestState searches from the current state and stores the path reversed, so that the
 * current state is on top and Advance pops towards the goal, which stays as the last entry.
 */
#include "engine/cinematics/StateController.h"

namespace QX::FW::IngameCinematics {
namespace {

// Each row: the state, then its successors in order, ended by 0.
constexpr int32_t kTransitions[13][14] = {
    {0, 1, 2}, {1, 2},     {2, 3, 1}, {3, 4},  {4, 5},  {5, 6, 1},  {6, 7},
    {7, 3, 8, 1}, {8, 9, 11}, {9, 10}, {10, 6, 1}, {11, 12}, {12, 6, 1},
};

const int32_t* FindRow(int32_t n) {
  for (const auto& row : kTransitions)
    if (row[0] == n) return row;
  return nullptr;
}

}  // namespace

void StatePath::Clear() {
  Top = -1;
  for (int32_t& e : Entries) e = 0;
}

bool StatePath::Contains(int32_t n) const {
  for (int32_t i = 0; i <= Top; ++i)
    if (Entries[i] == n) return true;
  return false;
}

StateController::StateController() { Reset(); }

void StateController::Reset() {
  m_path.Clear();
  m_path.Push(kStateInitialized);
}

int32_t StateController::GetCurrent() const { return m_path.Top >= 0 ? m_path.Entries[m_path.Top] : kStateNone; }

bool StateController::FindPath(int32_t nTarget, int32_t n, StatePath* pPath) {
  if (n == nTarget) {
    pPath->Push(n);
    return true;
  }
  // No state is entered twice, but the target is tested before this check, so a path may return to
  // its start. Twelve states and that one repeat make 13 entries, exactly kMax.
  if (pPath->Contains(n) || pPath->Top + 1 >= StatePath::kMax) return false;
  pPath->Push(n);
  if (const int32_t* row = FindRow(n))
    for (int32_t k = 1; k < 14 && row[k] != 0; ++k)
      if (FindPath(nTarget, row[k], pPath)) return true;
  pPath->Entries[pPath->Top--] = 0;
  return false;
}

bool StateController::RequestState(int32_t nTarget) {
  const int32_t c = GetCurrent();
  const int32_t* row = FindRow(c);
  if (!row) return false;
  StatePath best;
  bool bFound = false;
  for (int32_t k = 1; k < 14 && row[k] != 0; ++k) {
    StatePath candidate;
    candidate.Push(c);
    if (!FindPath(nTarget, row[k], &candidate)) continue;
    // FindPath stops at the first route it meets, so one is tried per successor and the shortest
    // kept. From 2 back to 2, the route through 3 has 11 entries, while 2, 1, 2 has three.
    if (!bFound || candidate.Top < best.Top) best = candidate;
    bFound = true;
  }
  if (!bFound) return false;
  StatePath reversed;
  for (int32_t i = best.Top; i >= 0; --i) reversed.Push(best.Entries[i]);
  m_path = reversed;
  return true;
}

void StateController::Advance() {
  if (m_path.Top > 0) m_path.Entries[m_path.Top--] = 0;
}

}  // namespace QX::FW::IngameCinematics
