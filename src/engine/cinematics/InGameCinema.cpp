/*
 * Runs a cinema as a plain countdown: the constructor copies the two file-wide defaults, and each
 * Step uses up one step of the length until none is left.
 */
#include "engine/cinematics/InGameCinema.h"

namespace {
int32_t s_nDefaultLength = 0;
int32_t s_nDefaultLoadSteps = 0;
}  // namespace

void COrv7InGameCinema::SetDefaultLength(int32_t nSteps) { s_nDefaultLength = nSteps; }
void COrv7InGameCinema::SetDefaultLoadSteps(int32_t nSteps) { s_nDefaultLoadSteps = nSteps; }

COrv7InGameCinema::COrv7InGameCinema(int32_t nFlag) : m_nFlag(nFlag), m_nLeft(s_nDefaultLength), m_nLoadSteps(s_nDefaultLoadSteps) {}

void COrv7InGameCinema::SetGroups(ORV::COrv7ResourceManager*, ORV::COrv7ResourceManager*, ORV::COrv7ObjManager*,
                                  ORV::COrv7ResourceManager*, ORV::COrv7ObjManager*) {}

void COrv7InGameCinema::Start(uint32_t uArgument) { m_uArgument = uArgument; }

bool COrv7InGameCinema::Step(float) {
  ++m_nSteps;
  // Clearing the count ahead of the decrement lets the ending state stop the cinema within this
  // same step, however much length was left.
  if (m_auWords[2] == kStateEnding) m_nLeft = 0;
  if (m_nLeft > 0) --m_nLeft;
  return m_nLeft > 0;
}
