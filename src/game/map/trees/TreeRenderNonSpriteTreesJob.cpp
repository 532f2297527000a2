/*
 * Runs one batch through the tree manager, or does nothing while any of the three pointers is
 * null.
 */
#include "game/map/trees/TreeRenderNonSpriteTreesJob.h"

#include "game/map/trees/TreeManager.h"

void COrv7TreeRenderNonSpriteTreesJob::Run() {
  if (m_pInput && m_pGenerator && m_pOutput) COrv7TreeManager::RunBatch(*m_pInput, m_pOutput, *m_pGenerator);
}
