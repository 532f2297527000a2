/*
 * Turns the downloaded leaderboard lines into display rows and keeps a cursor and a page top over
 * them. BuildRows refills the rows and puts the cursor on the wanted rank. MoveCursor then shifts
 * the row or the board position and, when the new page is not loaded, leaves a start in
 * m_nRestoreCursor, which tells the next BuildRows to keep the wanted rank. The thumb and arrows
 * are worked out from the cursor's row and the board total.
 */
#include "ui/UISelectListRanking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "save/platform/Ranking.h"

namespace {
// Truncates toward zero, so 1.2345 gives 1234; the clamp comes before the cast to keep large
// values within int32_t.
int32_t Thousandths(double v) { return static_cast<int32_t>(std::clamp(std::trunc(v * 1000.0), -999999.0, 999999.0)); }
// Rounds down to a multiple of nRows, which must be positive: 27 gives 20. The second modulo makes
// negatives round down too, so -1 gives -10.
int32_t PageStart(int32_t n, int32_t nRows) { return n - ((n % nRows) + nRows) % nRows; }
}  // namespace

void COrv7UISelectListRanking::FillRow(SUIRankingRow* r, int32_t nKind, const ORV::RANKING::SSteamLineData& l) {
  r->nKind = nKind;
  r->nRankIndex = l.rank - 1;
  r->nRank = l.rank;
  r->nDetail0 = l.detail0;
  std::snprintf(r->szName, sizeof r->szName, "%.127s", l.name);
  switch (nKind) {
    case 0:
      r->nValueA = l.score;
      r->nValueB = l.detail1;
      r->nValueC = l.detail2;
      break;
    case 1: {
      // Counts are read as unsigned, and a zero divisor becomes 1, so 3 against 0 gives 3.0.
      const auto Div = [](int32_t a, int32_t b) {
        const uint32_t d = static_cast<uint32_t>(b);
        return static_cast<double>(static_cast<uint32_t>(a)) / static_cast<double>(d != 0 ? d : 1u);
      };
      const double ratio = Div(l.detail1, l.detail2);
      const double prev = Div(l.detail3, l.detail4);
      // Tells a real ratio from one whose zero divisor was replaced.
      r->nValueA = l.detail2 != 0 ? 1 : 0;
      r->nValueB = Thousandths(static_cast<float>(ratio));
      // The change against the earlier pair: 3/2 now and 1/1 before give 1500 in nValueB and 500
      // here.
      r->nValueC = Thousandths(ratio - prev);
      break;
    }
    case 2:
      r->nValueA = (l.detail1 >> 16) & 0xFF;
      r->nValueB = l.detail2;
      r->nValueC = l.score;
      break;
    case 3:
      r->nValueA = (l.detail1 >> 16) & 0xFF;
      // nValueC is not written for this kind; BuildRows clears each row first so that no old value
      // shows.
      r->nValueB = l.score;
      break;
    default: break;
  }
}

int32_t COrv7UISelectListRanking::BuildRows(int32_t nKind) {
  m_nRows = kRowsPerPage;
  m_nTrackLength = kTrack;
  m_nCount = 0;
  COrv7Ranking* pRanking = COrv7Ranking::Find();
  const ORV::RANKING::SSteamDownloadData* d = pRanking != nullptr ? pRanking->GetDownloadData() : nullptr;
  if (d == nullptr) {
    m_nCursor = m_nTop = 0;
    m_nRestoreCursor = -1;
    return -1;
  }
  m_nKind = nKind;
  m_nBoardTotal = d->boardTotal;
  m_own = {};
  FillRow(&m_own, nKind, d->ownLine);
  const int32_t nLines = std::clamp(d->lineCount, 0, std::min<int32_t>(kRows, ORV::RANKING::SSteamDownloadData::kLines));
  for (int32_t i = 0; i < nLines; ++i) {
    m_aRows[m_nCount] = {};
    FillRow(&m_aRows[m_nCount++], nKind, d->lines[i]);
  }
  // With no window pending, the list opens on the player's own rank; otherwise the rank MoveCursor
  // chose is kept. This must be tested before the reset to -1 below.
  if (m_nRestoreCursor < 0) m_nRankCursor = m_own.nRankIndex;
  const int32_t nSelected = FindRank(m_nRankCursor);
  const int32_t nPage = FindRank(PageStart(m_nRankCursor, kRowsPerPage));
  m_nCursor = nSelected < 0 ? 0 : nSelected;
  m_nTop = nPage < 0 ? 0 : nPage;
  m_nRestoreCursor = -1;
  return nPage;
}

int32_t COrv7UISelectListRanking::FindRank(int32_t nPosition) const {
  for (int32_t i = 0; i < m_nCount && i < kRows; ++i)
    if (m_aRows[i].nRankIndex == nPosition) return i;
  return -1;
}

void COrv7UISelectListRanking::MoveCursor(int32_t nStep) {
  const int32_t nRows = Rows();
  int32_t nOldStart = 0, nNewStart = 0;
  if (m_bPagingMode) {
    if (m_nCount <= 0) {
      m_bPageWentUp = m_bPageWentDown = 0;
      return;
    }
    const int32_t nOld = m_nCursor;
    // The sum is made in 64 bits so that a large step cannot overflow before the clamp.
    m_nCursor = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_nCursor} + nStep, 0, m_nCount - 1));
    m_nTop = PageStart(m_nCursor, nRows);
    nOldStart = PageStart(nOld, nRows);
    nNewStart = m_nTop;
  } else {
    // Starts from the row under the cursor, so a rank wanted earlier but not loaded is dropped
    // here.
    if (IsIndex(m_nCursor)) m_nRankCursor = m_aRows[m_nCursor].nRankIndex;
    nOldStart = PageStart(m_nRankCursor, nRows);
    m_nRankCursor = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{m_nRankCursor} + nStep, 0, std::max<int64_t>(int64_t{m_nBoardTotal} - 1, 0)));
    const int32_t nLine = FindRank(m_nRankCursor);
    if (nLine >= 0) m_nCursor = nLine;
    nNewStart = PageStart(m_nRankCursor, nRows);
    const int32_t nTop = FindRank(nNewStart);
    if (nTop >= 0)
      m_nTop = nTop;
    else
      m_nRestoreCursor = std::max(nNewStart - 50, 0);
  }
  m_bPageWentUp = m_bPageWentDown = 0;
  if (nNewStart != nOldStart) {
    m_bPageWentUp = nNewStart < nOldStart;
    m_bPageWentDown = nNewStart >= nOldStart;
  }
}

int32_t COrv7UISelectListRanking::PageCount() const {
  const int32_t nRows = Rows();
  // Rounds up, so 95 entries in pages of 10 make 10 pages and an empty board makes 0.
  return static_cast<int32_t>((int64_t{std::max(m_nBoardTotal, 0)} + nRows - 1) / nRows);
}

int32_t COrv7UISelectListRanking::GetThumbPosition() const {
  const int32_t nPages = PageCount();
  if (!IsIndex(m_nCursor) || nPages <= 1) return -1;
  const int32_t nPage = m_aRows[m_nCursor].nRankIndex / Rows();
  // The last page lands on the track's end: page 4 of 10, counted from 0, gives 4 * 310 / 9 = 137.
  // The single-page exit above prevents a division by zero.
  return static_cast<int32_t>(static_cast<double>(nPage) * kTrack / (nPages - 1));
}

int32_t COrv7UISelectListRanking::GetPageUpArrow() const {
  if (!IsIndex(m_nCursor)) return -1;
  const bool bMore = m_aRows[m_nCursor].nRankIndex / Rows() > 0 && PageCount() > 1;
  // 11 means that pages remain above and the last move went up a page.
  return (bMore ? 1 : 0) + (m_bPageWentUp ? 10 : 0);
}

int32_t COrv7UISelectListRanking::GetPageDownArrow() const {
  if (!IsIndex(m_nCursor)) return -1;
  const int32_t nPages = PageCount();
  const bool bMore = nPages > 1 && m_aRows[m_nCursor].nRankIndex / Rows() < nPages - 1;
  return (bMore ? 1 : 0) + (m_bPageWentDown ? 10 : 0);
}
