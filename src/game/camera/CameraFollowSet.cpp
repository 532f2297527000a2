/*
 * Holds an impact pass back until its linked follow pass has played. Trigger marks the follow pass
 * and starts the wait, Tick measures it for the time-out, and Query answers for the impact pass
 * and ends the wait once it may play.
 */
#include "game/camera/CameraFollowSet.h"

namespace {

struct Link {
  int32_t nFollow;
  int32_t nImpact;
};

// Follow pass 442 fills all four impact slots of its entry; AddLink would drop a fifth.
constexpr Link kLinks[] = {
    {440, 289}, {441, 286}, {442, 330}, {442, 331}, {442, 332}, {442, 306}, {444, 337}, {445, 289},
    {446, 346}, {447, 347}, {448, 348}, {449, 349}, {454, 354}, {455, 355}, {456, 356}, {458, 372},
    {459, 388}, {460, 303}, {461, 389}, {462, 386}, {463, 387},
};

}  // namespace

COrv7CameraFollowSet::COrv7CameraFollowSet() { Reset(); }

int32_t COrv7CameraFollowSet::EntryIndex(int32_t nFollowPass) {
  return nFollowPass >= kFirstFollowPass && nFollowPass < kFirstFollowPass + kEntries ? nFollowPass - kFirstFollowPass
                                                                                     : 0;
}

void COrv7CameraFollowSet::Reset() {
  for (Entry& e : m_aEntries) {
    e.nFollowPass = -1;
    for (int32_t& n : e.anImpact) n = -1;
    e.nCount = 0;
    e.bPlayed = 0;
    e.abPad[0] = e.abPad[1] = e.abPad[2] = 0;
  }
  for (const Link& l : kLinks) AddLink(l.nFollow, l.nImpact);
  m_bActive = 0;
  m_fWaiting = 0.0f;
}

void COrv7CameraFollowSet::AddLink(int32_t nFollowPass, int32_t nImpactPass) {
  Entry& e = m_aEntries[EntryIndex(nFollowPass)];
  e.nFollowPass = nFollowPass;
  if (e.nCount < kImpactsPerEntry) e.anImpact[e.nCount++] = nImpactPass;
}

void COrv7CameraFollowSet::Trigger(int32_t nFollowPass) {
  m_aEntries[EntryIndex(nFollowPass)].bPlayed = 1;
  // The waiting time is not restarted, so a second trigger during a wait continues the first one's
  // time.
  m_bActive = 1;
}

uint8_t COrv7CameraFollowSet::Query(int32_t nImpactPass) {
  for (const Entry& e : m_aEntries) {
    for (int32_t i = 0; i < e.nCount; ++i) {
      if (e.anImpact[i] != nImpactPass) continue;
      // Only the wait ends here; the entry stays played until Reset, so a later query answers 1
      // again.
      if (e.bPlayed == 1) Clear();
      return e.bPlayed;
    }
  }
  return 1;
}

void COrv7CameraFollowSet::Tick(float fDelta) {
  if (m_bActive) {
    m_fWaiting += fDelta;
  } else {
    m_fWaiting = 0.0f;
  }
}
