// The menu basis controller's record, medal and result messages: the pilot-record list, the
// selected pilot's statistics with their count-up and its sound, the medal pages and the
// mission result lists.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Clock.h"
#include "online/NetGame.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"
#include "save/StatsManager.h"
#include "sound/Sound.h"
#include "win32/misc.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"

namespace {

// Answers the record, medal and result screens from the statistics record, the earned entries and
// the controller's lists. Single numbers go back through pAnswer, while rows and pages are written
// as "larg" variables on the calling movie. The list messages 2502 and 7230 refresh the rows that
// later row and cursor messages read. The count-up progress is shared state: StepCountUp advances
// it, 7215 jumps it to the end, and the pilot's figures are scaled by it until it reaches 1.
constexpr int32_t kCountUpCue = 35;

// s eased by the count-up progress while it runs.
int32_t Eased(int32_t s, float p) {
  // The finished value is returned untouched, which avoids float rounding of large numbers. Before
  // that a sine curve rises from 0 to 1: with s = 1000, progress 0.25 shows 146 and 0.5 shows
  // about 500.
  if (p >= 1.0f) return s;
  const float f = static_cast<float>(s) * (std::sin(p * 3.1415927f - 1.5707964f) + 1.0f) * 0.5f;
  return static_cast<int32_t>(f);
}

// The code an earned entry shows on a medal page.
int32_t MedalCode(const COrv7StatsManager::EarnedEntry& e) {
  // The offsets keep the kinds in separate code ranges. Kind 3 uses just the upper 16 bits of its
  // value: 0x00050002 gives 5, so code 1005.
  switch (e.nKind) {
    case 1: return e.nValue + 2000;
    case 3: return (e.nValue >> 16) + 1000;
    case 4: return e.nValue + 3000;
    default: return e.nValue;
  }
}

// Picks the list kind for both result lists. Result kinds from 3 up decide alone; below 3 the rule
// word decides, and note that words 2 and 4 map to 3 and 2, not in order.
int32_t ResultListKind(const COrv7Property& property) {
  const int32_t k = property.m_nResultKind;
  if (k == 3 || k == 4) return 4;
  if (k == 5) return 5;
  if (k > 5) return 0;
  switch (property.m_nRuleWord) {
    case 1: return 1;
    case 2: return 3;
    case 4: return 2;
    default: return 0;
  }
}

}  // namespace

void COrv7UICtrlBasis::StepCountUp() {
  COrv7SavePropertyStats& stats = GetStatsRecord();
  const int32_t t = stats.GetKeyValue(2), m = stats.GetTargetCounter();
  // Nothing left to count, so the figures show in full at once. Past this test m - t is at least
  // 1, which keeps the division below from dividing by zero.
  if (t >= m) {
    m_fCountUpProgress = 1.0f;
    return;
  }
  // The progress test limits the start to the beginning of the count-up, so a cue that ends early
  // is not started again halfway.
  if (!m_countUpSound.IsPlaying() && m_fCountUpProgress <= 0.0f)
    if (COrv7Sound* pSound = GetSoundManager()) pSound->Play(&m_countUpSound, 0, kCountUpCue, 0x7FFF);
  const float fByTime = 0.2f * ORV::CGlobalTimer::GetInstance().GetFrameDelta();
  // Widened before subtracting, since a negative t could overflow 32 bits.
  const float fByStep = 1.0f / static_cast<float>(static_cast<int64_t>(m) - t);
  // The larger step wins, so small gaps finish quickly. With a frame delta of 0.016 the time step
  // is 0.0032: a gap of 10 moves by 0.1 a call, while a gap of 1000 would give 0.001 and so moves
  // by 0.0032.
  m_fCountUpProgress += fByTime > fByStep ? fByTime : fByStep;
  if (m_fCountUpProgress > 1.0f) m_fCountUpProgress = 1.0f;
  if (m_fCountUpProgress >= 1.0f && m_countUpSound.IsPlaying()) m_countUpSound.Stop(0);
}

bool COrv7UICtrlBasis::OnRecord(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                const SUIMovieValue* pArgs) {
  auto A = [&](int32_t n) { return n < nArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  COrv7Property& property = COrv7Property::GetInstance();
  COrv7SavePropertyStats& stats = GetStatsRecord();
  COrv7StatsManager& manager = COrv7StatsManager::GetInstance();
  const int32_t nPilot = property.m_nSelectedPilotRecord;
  // Taken once on entry, so all figures in one reply use the same progress.
  const float p = m_fCountUpProgress;
  auto S = [&](int32_t k) { return stats.GetValue(nPilot, k); };
  char szVars[kVariableBytes];
  auto Reply = [&]() {
    if (pMovie) ui.SetMovieVariables(pMovie->uHandle, szVars);
  };
  // The reply for a row that does not exist; larg0=0 is the whole text.
  auto None = [&]() {
    std::snprintf(szVars, sizeof(szVars), "larg0=0");
    Reply();
  };
  // Six entries to a page, rounded up: 13 entries take 3 pages, none take 0.
  const int32_t nEntryPages = static_cast<int32_t>((manager.m_earned.size() + 5) / 6);
  // One extra page comes first while the shown level is behind the real one.
  const int32_t nLevelPage = stats.GetShownLevel() < stats.GetLevel() ? 1 : 0;
  const int32_t nExtra = stats.GetExtraSlotCount();
  switch (nMessageId) {
    case 2500: Answer(m_nRecordPage); return true;
    case 2501: m_nRecordPage = A(0); return true;
    case 2502: m_statsList.Refresh(A(0)); return true;
    case 2503: {
      const int32_t n = m_statsList.RowIndex(A(0));
      const SUIStatsItem* pItem = m_statsList.GetItem(n);
      if (!pItem) {
        None();
        return true;
      }
      char szNumber[16] = {};
      // This one item is shown as a ratio in thousandths: 12345 becomes "012.345:1", with a comma
      // for RU and PL. The whole part is capped at 999, and the remainder is taken from the
      // absolute value so that no second minus sign appears after the separator.
      if (pItem->nKind == 1 && pItem->nId == 402) {
        const char* pszLanguage = COrv7Property::GetLanguageCode();
        const char cSeparator = std::strcmp(pszLanguage, "RU") == 0 || std::strcmp(pszLanguage, "PL") == 0 ? ',' : '.';
        const int64_t v = pItem->nValue;
        const int64_t nThousands = v / 1000 > 999 ? 999 : v / 1000;
        std::snprintf(szNumber, sizeof(szNumber), "%03d%c%03d:1", static_cast<int32_t>(nThousands), cSeparator,
                      static_cast<int32_t>(std::llabs(v) % 1000));
      }
      // A zero character is replaced by 'a', because a zero byte printed by %c would end the
      // string there and lose larg5 and larg6.
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%03d&larg2=%d&larg3=%d&larg4=%c&larg5=%d&larg6=%s",
                    pItem->nKind, pItem->nId, pItem->nValue, pItem->nExtra,
                    pItem->nKind == 2 && pItem->cCharacter ? pItem->cCharacter : 'a', n == m_statsList.m_nCursor,
                    szNumber);
      Reply();
      return true;
    }
    case 2504: m_statsList.MoveCursor(A(0)); return true;
    case 2505:
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d", m_statsList.m_nCursor,
                    m_statsList.m_nTop, m_statsList.m_nCount);
      Reply();
      return true;
    case 2506: Answer(TestAircraftList(1)); return true;
    case 7200: Answer(property.m_nResultKind); return true;
    case 7202: Answer(property.m_nRuleWord); return true;
    case 7203: Answer(property.m_nResultWord); return true;
    // The online lobby's state word: 2 or 3 while a battle is being started.
    case 7204: {
      const int32_t nLobby = COrv7NetGame::GetState().nLobbyStep;
      Answer(nLobby == 2 || nLobby == 3 ? 1 : 0);
      return true;
    }
    case 7210:
      std::snprintf(szVars, sizeof(szVars), "larg0=%d", Eased(S(9), p));
      Reply();
      return true;
    case 7211: {
      int32_t nGrade = -1;
      // The grade stays -1 until the count-up is done. Then key value 1 is used if it is at most
      // 3; otherwise the pilot's value 37 if it lies in 0 to 3, else 0. For example, 5 and 2 give
      // 2, while 5 and 7 give 0.
      if (p >= 1.0f) {
        const int32_t r = stats.GetKeyValue(1);
        if (r <= 3) nGrade = r;
        else nGrade = S(37) >= 0 && S(37) <= 3 ? S(37) : 0;
      }
      // Value 9 summed over all records, not just the selected pilot's. It is not eased, so it
      // shows in full while the other figures still count.
      int64_t nSum = 0;
      for (int32_t i = 0; i < COrv7SavePropertyStats::kRecords; ++i) nSum += stats.GetValue(i, 9);
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d&larg3=%d&larg4=%d", Eased(S(9), p),
                    Eased(S(10), p), Eased(S(30), p), nGrade, static_cast<int32_t>(nSum));
      Reply();
      return true;
    }
    case 7212: {
      const int32_t k0 = stats.GetKeyValue(0), d = stats.GetWord(nPilot, 36);
      int32_t nFlag = 1, nValue = k0 - 1;
      // Under rule words 1 and 4 the value is relative to the pilot: 2 stays 2, a match with the
      // pilot's word 36 gives 1, anything else 0. The test for 2 must come first, as word 36 could
      // also be 2. Other rules send key value 0 less one, with the flag set.
      if (property.m_nRuleWord == 1 || property.m_nRuleWord == 4) {
        nFlag = 0;
        nValue = k0 == 2 ? 2 : k0 == d ? 1 : 0;
      }
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d&larg3=%d&larg4=%d&larg5=%d", nFlag, nValue,
                    Eased(S(9), p), Eased(S(10), p), Eased(S(30), p), Eased(S(25), p));
      Reply();
      return true;
    }
    case 7213: Answer(p >= 1.0f ? 1 : 0); return true;
    case 7214: StepCountUp(); return true;
    case 7215:
      // Ends the count-up at once. The cue is stopped here because a jump to 1 bypasses the stop
      // in StepCountUp.
      m_fCountUpProgress = 1.0f;
      if (m_countUpSound.IsPlaying()) m_countUpSound.Stop(0);
      return true;
    case 7216:
      // The mission tests of achievements 46 and 47 need the mission information, which is
      // not reached here; only the counters' achievement is checked.
      if (A(0) == 0 && stats.GetCounter(4004) > 0 && stats.GetCounter(4005) > 0 && stats.GetCounter(4006) > 0 &&
          stats.GetCounter(4007) > 0)
        UnlockAchievement(48);
      return true;
    // Must agree with the page order in 7221: level page, earned entries, then extra slots. With a
    // level page, 13 entries and 7 extra slots the answer is 3 + 1 + 2 = 6.
    case 7220: Answer(nEntryPages + nLevelPage + (nExtra > 0 ? (nExtra + 5) / 6 : 0)); return true;
    case 7221: {
      const int32_t a0 = A(0);
      if (a0 == 0 && nLevelPage == 1) {
        std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d", 0, stats.GetShownLevel(),
                      stats.GetLevel());
        Reply();
        return true;
      }
      int32_t anCode[6] = {};
      int32_t nPage;
      if (a0 < nEntryPages + nLevelPage) {
        nPage = 1;
        // The level page shifts the entries by one page: with it, page 2 starts at entry 6. Places
        // past the last entry keep code 0.
        const int64_t nFirst = (static_cast<int64_t>(a0) - nLevelPage) * 6;
        for (int32_t i = 0; i < 6; ++i) {
          const int64_t k = nFirst + i;
          if (k >= 0 && k < static_cast<int64_t>(manager.m_earned.size()))
            anCode[i] = MedalCode(manager.m_earned[static_cast<size_t>(k)]);
        }
      } else {
        nPage = 2;
        // Counts on from the last entry page. With 13 entries and a level page, page 4 starts at
        // extra slot 0 and page 5 at slot 6.
        const int64_t nFirst = (static_cast<int64_t>(a0) - (nEntryPages + nLevelPage)) * 6;
        for (int32_t i = 0; i < 6; ++i) {
          const int64_t k = nFirst + i;
          if (k >= 0 && k < nExtra) anCode[i] = stats.GetExtraSlot(static_cast<int32_t>(k)) + 2000;
        }
      }
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg3=%d&larg4=%d&larg5=%d&larg6=%d&larg7=%d&larg8=%d", nPage,
                    anCode[0], anCode[1], anCode[2], anCode[3], anCode[4], anCode[5]);
      Reply();
      return true;
    }
    case 7230: {
      // One list kind serves both refreshes, so the detail and ranking lists describe the same
      // sort of result.
      const int32_t g = ResultListKind(property);
      m_resultDetailList.Refresh(g);
      m_resultRankingList.Refresh(g);
      // The rows the screen shows, in the debug output.
      for (int32_t n = 0; n < m_resultDetailList.m_nCount; ++n) {
        const SUIResultDetailItem* pItem = m_resultDetailList.GetItem(n);
        char line[96];
        std::snprintf(line, sizeof(line), "result: row %d label %d kind %d value %d second %d\n", n + 1,
                      pItem->anWord[1], pItem->nKind, pItem->nX, pItem->nY);
        OutputDebugStringA(line);
      }
      return true;
    }
    case 7231: {
      const int32_t n = m_resultDetailList.RowIndex(A(0));
      const SUIResultDetailItem* pItem = m_resultDetailList.GetItem(n);
      if (!pItem) {
        None();
        return true;
      }
      char t1[17], t2[128];
      // Bit 0 marks the cursor row; kind 6 adds 2 when the row names the selected pilot, so 3
      // means both.
      int32_t f = n == m_resultDetailList.m_nCursor ? 1 : 0;
      const int32_t x = pItem->nX, y = pItem->nY;
      switch (pItem->nKind) {
        case 4:
          std::snprintf(t1, sizeof(t1), "%d", x);
          std::snprintf(t2, sizeof(t2), "%d", y == 2 ? 2 : (y == stats.GetWord(nPilot, 36) ? 1 : 0));
          break;
        case 6:
          std::snprintf(t1, sizeof(t1), "%d", x);
          std::snprintf(t2, sizeof(t2), "%s", stats.GetName(y));
          if (y == nPilot) f += 2;
          break;
        case 7: {
          // Seconds as hours, minutes and seconds, with negatives shown as zero: 3725 gives
          // "01:02:05".
          const int32_t s = y < 0 ? 0 : y;
          std::snprintf(t1, sizeof(t1), "%d", x);
          std::snprintf(t2, sizeof(t2), "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
          break;
        }
        case 8:
        case 9:
          // x is in hundredths, so 150 shows as "x1.50". An aircraft without a text is sent as
          // 000.
          std::snprintf(t1, sizeof(t1), "x%1.2f", x / 100.0);
          std::snprintf(t2, sizeof(t2), "%03d", ui.HasAircraftText(y) ? y : 0);
          break;
        case 10:
          std::snprintf(t1, sizeof(t1), "x%1.2f", x / 100.0);
          std::snprintf(t2, sizeof(t2), "%d", y);
          break;
        default:
          std::snprintf(t1, sizeof(t1), "%d", x);
          std::snprintf(t2, sizeof(t2), "%d", y);
          break;
      }
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%d&larg2=%d&larg3=%s&larg4=%s&larg5=%d",
                    pItem->anWord[0], pItem->anWord[1], pItem->nKind, t1, t2, f);
      Reply();
      return true;
    }
    case 7232: {
      // The row argument is offset by 2: with the top at 3, argument 2 selects row 3 and argument
      // 4 row 5. The sum is done in 64 bits because the movie's number could overflow it, and a
      // row outside the list becomes -1.
      const int64_t n64 = static_cast<int64_t>(m_resultRankingList.m_nTop) + A(0) - 2;
      const int32_t n = n64 >= 0 && n64 < m_resultRankingList.m_nCount ? static_cast<int32_t>(n64) : -1;
      const SUIResultRankingItem* pItem = m_resultRankingList.GetItem(n);
      if (!pItem) {
        None();
        return true;
      }
      const int32_t a = pItem->nRecord;
      char szTitle[20] = {};
      ui.GetNumberedTextUtf8(stats.GetWord(a, 41), szTitle, sizeof(szTitle), stats.GetWord(a, 39), 0);
      const int32_t nAircraft = stats.GetAircraftId(a);
      // The aircraft classes are not reached here: every aircraft shows the first letter.
      std::snprintf(szVars, sizeof(szVars), "larg0=%d&larg1=%s&larg2=%d&larg3=%s&larg4=%c&larg5=%03d&larg6=%d",
                    stats.GetValue(a, 36), stats.GetName(a), stats.GetValue(a, 35), szTitle, 'f',
                    ui.HasAircraftText(nAircraft) ? nAircraft : 0,
                    2 * (a == nPilot ? 1 : 0) + (n == m_resultRankingList.m_nCursor ? 1 : 0));
      Reply();
      return true;
    }
    case 7233: m_resultRankingList.MoveCursor(A(0)); return true;
    case 7234: {
      const SUIResultRankingItem* pItem = m_resultRankingList.GetItem(m_resultRankingList.m_nCursor);
      // -1 means no row under the cursor, since 0 is a valid record index.
      Answer(pItem ? pItem->nRecord : -1);
      return true;
    }
    default: return false;
  }
}
