#include "net/KelvNetwork2.h"

#include <cinttypes>
#include <cstdio>

#include "win32/misc.h"

void CKelvNetwork2::JoinLobbyById(const KELV::SLobbyJoinRecord* pRecord) {
  if (!pRecord) return;
  m_bJoinRequested = pRecord->nFlag != 0;
  m_nJoinLobbyId = pRecord->nLobbyId;
  char buf[96];
  std::snprintf(buf, sizeof(buf), "CKelvNetwork2::JoinLobbyById(): lobby %" PRIu64 " (no session yet)\n",
                static_cast<uint64_t>(pRecord->nLobbyId));
  OutputDebugStringA(buf);
}
