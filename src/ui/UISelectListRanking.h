// The ranking list (the ranking screen's and the online lobby's): one row per line of the
// leaderboard window the leaderboard service downloaded, and the player's own row, with the
// values each board kind shows; the selection and the page follow the wanted rank. Moving past
// the loaded window asks for a new window (the wanted start).
#pragma once
#include <cstdint>

#include "ui/UISelectList.h"

namespace ORV::RANKING {
struct SSteamLineData;
}

struct SUIRankingRow {
  int32_t nKind;  // the board kind given to BuildRows (0 to 3)
  int32_t nRankIndex;
  int32_t nRank;
  int32_t nDetail0;
  char szName[128];
  int32_t nValueA;
  int32_t nValueB;
  int32_t nValueC;
};

class COrv7UISelectListRanking : public COrv7UISelectListBase {
public:
  static constexpr int32_t kRows = 128;
  static constexpr int32_t kRowsPerPage = 10;
  static constexpr int32_t kTrack = 310;
  // The index of the page's first row, -1 when no row starts the wanted page.
  int32_t BuildRows(int32_t nKind);
  void Refresh(int32_t nKind) override { BuildRows(nKind); }
  // A signed number of lines: within the loaded rows in paging mode, else by board position
  // (past the loaded window only the wanted start changes).
  void MoveCursor(int32_t nStep) override;
  // The row whose position (rank - 1) is nPosition, -1 when not loaded.
  int32_t FindRank(int32_t nPosition) const;
  // The scroll thumb for the cursor's line (-1 with no valid cursor or a single page), and the
  // page arrows (-1, else 0 or 1, plus 10 after a page change that way).
  int32_t GetThumbPosition() const;
  int32_t GetPageUpArrow() const;
  int32_t GetPageDownArrow() const;
  const SUIRankingRow* GetItem(int32_t n) const { return IsIndex(n) ? &m_aRows[n] : nullptr; }
  // A line's row for a board kind (0 total, 1 kill ratio, 2 free mission, 3 co-op).
  static void FillRow(SUIRankingRow* pRow, int32_t nKind, const ORV::RANKING::SSteamLineData& line);

  SUIRankingRow m_aRows[kRows] = {};
  SUIRankingRow m_own = {};
  int32_t m_nKind = 0;
  int32_t m_nBoardTotal = 0;
  // The wanted start: the first position of the window to load next, -1 when none.
  int32_t m_nRestoreCursor = -1;
  // The wanted position (rank - 1) the cursor follows, and its companion.
  int32_t m_nRankCursor = 0;
  int16_t m_nRankCursorExtra = 0;
  uint8_t m_bPageWentUp = 0;
  uint8_t m_bPageWentDown = 0;
  // 1: the cursor moves by rows of the loaded lines (around-me and friends windows).
  uint8_t m_bPagingMode = 0;

private:
  int32_t Rows() const { return m_nRows > 0 ? m_nRows : kRowsPerPage; }
  int32_t PageCount() const;
};
