// A count of calls under way, one inside another's handlers: a guard takes its place only below
// the limit and gives it back when it goes.
#pragma once
#include <cstdint>

class CScriptNesting {
public:
  CScriptNesting(int32_t& nDepth, int32_t nLimit) : m_nDepth(nDepth), m_bEntered(nDepth < nLimit) {
    if (m_bEntered) ++m_nDepth;
  }
  ~CScriptNesting() {
    if (m_bEntered) --m_nDepth;
  }
  CScriptNesting(const CScriptNesting&) = delete;
  CScriptNesting& operator=(const CScriptNesting&) = delete;
  // False when the limit was reached: the call is refused.
  bool IsEntered() const { return m_bEntered; }

private:
  int32_t& m_nDepth;
  bool m_bEntered;
};
