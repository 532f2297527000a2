/*
 * Segment queries and contact pairs sit in two fixed arrays filled from the front. A query is
 * handed out as a pointer and a pair as its index; both are good only until ClearSegmentQueries
 * restarts the counts and the slots are reused.
 */
#include "physics/CollisionWorld.h"

#include <cstring>

namespace {
COrv7CollisionQuery s_aQueries[COrv7CollisionWorld::kMaxQueries];
int32_t s_nQueries = 0;
SCollisionPair s_aPairs[COrv7CollisionWorld::kMaxQueryPairs];
int32_t s_nPairs = 0;
}  // namespace

COrv7CollisionQuery* COrv7CollisionWorld::AddSegmentQuery(const void* pSegment, int32_t nOwnerKey, int32_t /*nA*/,
                                                           uint32_t uFilter, int32_t /*nB*/) {
  if (!pSegment || s_nQueries >= kMaxQueries) return nullptr;
  float af[8];
  std::memcpy(af, pSegment, sizeof af);
  uint8_t uFlags;
  std::memcpy(&uFlags, static_cast<const uint8_t*>(pSegment) + 40, 1);
  const float dx = af[4] - af[0], dy = af[5] - af[1], dz = af[6] - af[2];
  // The negated compare also turns away a NaN length. With bit 0x2 set, a segment of no length is
  // accepted.
  if ((uFlags & 0x2u) == 0 && !(dx * dx + dy * dy + dz * dz >= 0.001f * 0.001f)) return nullptr;
  COrv7CollisionQuery* q = &s_aQueries[s_nQueries++];
  *q = COrv7CollisionQuery{};
  q->pSegment = pSegment;
  q->uFilter = uFilter;
  q->nId = nOwnerKey;
  return q;
}

void COrv7CollisionWorld::ClearSegmentQueries() {
  s_nQueries = 0;
  s_nPairs = 0;
}

SCollisionPair COrv7CollisionWorld::GetContactPair(int32_t nPairId) {
  if (nPairId < 0 || nPairId >= s_nPairs) return {nullptr, nullptr};
  return s_aPairs[nPairId];
}

int32_t COrv7CollisionWorld::AddContactPair(COrv7CollisionTarget* pFirst, COrv7CollisionTarget* pSecond) {
  // A full list answers -1, for which GetContactPair returns two nulls.
  if (s_nPairs >= kMaxQueryPairs) return -1;
  s_aPairs[s_nPairs] = {pFirst, pSecond};
  return s_nPairs++;
}
