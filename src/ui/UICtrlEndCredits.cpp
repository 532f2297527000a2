/*
 * Plays the end credits: message 2600 requests a start, Update measures and places the texts, then
 * moves the scroll position, and the hook called by the movie code draws whatever is in view.
 * Layout stores an offset and a height per text id, and Draw only reads them, so both must work
 * from the same data object. The record is parsed again from the raw bytes on every update and
 * draw, and its pointers are not kept between calls. Run goes from automatic scroll to hold to
 * fade-out, and scroll input can divert it to manual control until the fade begins.
 */
#include "ui/UICtrlEndCredits.h"

#include <cstring>

#include "core/Clock.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxMatrix.h"
#include "ui/Text.h"
#include "ui/TextDataList.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/VexilMovie.h"
#include "ui/VirtualScreen.h"

float UiScrollInputs[2] = {0.0f, 0.0f};
int32_t COrv7UICtrlEndCredits::s_nLineCursor = 0;

namespace {

// Builds the value byte by byte, lowest first, so the record needs no particular alignment in
// memory.
int32_t Read32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

COrv7UIManager& Owner(COrv7UIManager* p) { return p ? *p : COrv7UIManager::GetInstance(); }

const COrv7EndCreditsData* CreditsData(COrv7UIManager& ui) {
  return static_cast<const COrv7EndCreditsData*>(ui.GetDataManager().GetEndCreditsData());
}
const COrv7TextData* CreditsText(COrv7UIManager& ui) {
  return static_cast<const COrv7TextData*>(ui.GetDataManager().GetEndCreditsText());
}

// A text of the credits table in the language the credits are laid out in.
void PrepareText(COrv7Text& text, COrv7UIManager& ui) {
  text.Reset();
  text.SetFontManager(&ui.GetFonts());
  text.SetStyleManager(&ui.GetStyles());
}

}  // namespace

// Checks the sizes before it sets the two table pointers, so the line and text accessors may be
// used only after this returned true. With 2 lines and 5 text ids the data needs 40 + 2 * 12 + 5 *
// 4 = 84 bytes.
bool SOrv7EndCreditsRecord::Read(const void* pData, uint32_t uSize) {
  const auto* p = static_cast<const uint8_t*>(pData);
  if (!p || uSize < kHeaderSize) return false;
  nTextIdCount = Read32(p + 4);
  nLineCount = Read32(p + 8);
  nMinLineHeight = Read32(p + 12);
  nScrollTime = Read32(p + 16);
  nHoldTime = Read32(p + 20);
  nFadeTime = Read32(p + 24);
  nResumeDelay = Read32(p + 28);
  nSlowSpeed = Read32(p + 32);
  nFastSpeed = Read32(p + 36);
  if (nTextIdCount < 0 || nLineCount < 0 || nMinLineHeight < 0) return false;
  // The sums are 64-bit, so huge counts cannot wrap around and pass the size check.
  const uint64_t uLines = uint64_t{kHeaderSize} + uint64_t(nLineCount) * kLineSize;
  if (uLines + uint64_t(nTextIdCount) * 4 > uSize) return false;
  pLines = p + kHeaderSize;
  pTextIds = p + uLines;
  for (int32_t i = 0; i < nLineCount; ++i) {
    const int64_t nFirst = LineFirst(i), nCount = LineCount(i);
    if (nFirst < 0 || nCount < 0 || nFirst + nCount > nTextIdCount) return false;
  }
  return true;
}

// A line takes 12 bytes: first index, text count, then four flag bytes, one per column. The index
// points into the text id table and is not itself a text id.
int32_t SOrv7EndCreditsRecord::LineFirst(int32_t nLine) const { return Read32(pLines + nLine * kLineSize); }
int32_t SOrv7EndCreditsRecord::LineCount(int32_t nLine) const { return Read32(pLines + nLine * kLineSize + 4); }
int32_t SOrv7EndCreditsRecord::TextId(int32_t nIndex) const { return Read32(pTextIds + nIndex * 4); }

// The hook is a plain static function that carries no object, so DrawHook looks the controller up
// by its id at each draw.
COrv7UICtrlEndCredits::COrv7UICtrlEndCredits() : COrv7UICtrl(11) { COrv7VexilMovie::SetEndCreditsDraw(&DrawHook); }

COrv7UICtrlEndCredits::~COrv7UICtrlEndCredits() {
  FreePositions();
  COrv7VexilMovie::SetEndCreditsDraw(nullptr);
}

void COrv7UICtrlEndCredits::DrawHook(COrv7UIDrawContext* pContext) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  if (auto* p = dynamic_cast<COrv7UICtrlEndCredits*>(ui.FindCtrl(11))) p->Draw(pContext);
}

// Also forgets which data was laid out, so Layout(0) fails afterwards until Layout(1) has started
// again.
void COrv7UICtrlEndCredits::FreePositions() {
  COrv7UIMemory::Free(m_pfPositions);
  m_pfPositions = nullptr;
  m_nPositionCount = 0;
  m_bLayoutDone = 0;
  m_pLaidOutData = nullptr;
}

int32_t COrv7UICtrlEndCredits::Fail() {
  FreePositions();
  s_nLineCursor = 0;
  m_fLayoutPosition = 0.0f;
  return -1;
}

// A nonzero nStart allocates the table and resets the cursor; zero continues from the cursor and
// requires the same data and id count. Once the layout is done, either call returns 1 without
// measuring again.
int32_t COrv7UICtrlEndCredits::Layout(int32_t nStart) {
  if (m_bLayoutDone) return 1;
  COrv7UIManager& ui = Owner(m_pOwner);
  const COrv7EndCreditsData* pData = CreditsData(ui);
  const COrv7TextData* pTable = CreditsText(ui);
  SOrv7EndCreditsRecord record;
  if (!pData || !pTable || !record.Read(pData->m_pData, pData->m_uSize)) return Fail();
  if (nStart) {
    FreePositions();
    const size_t nBytes = size_t(record.nTextIdCount) * 2 * sizeof(float);
    if (nBytes) {
      m_pfPositions = static_cast<float*>(COrv7UIMemory::Alloc(nBytes));
      if (!m_pfPositions) return Fail();
      // Zeroed, so an id that no line of this column uses keeps offset 0 and height 0.
      std::memset(m_pfPositions, 0, nBytes);
    }
    m_nPositionCount = record.nTextIdCount;
    m_pLaidOutData = pData;
    s_nLineCursor = 0;
    m_fLayoutPosition = 0.0f;
  } else if (m_pLaidOutData != pData || m_nPositionCount != record.nTextIdCount) {
    return Fail();  // not started on this record
  }
  COrv7Text text(pTable, nullptr, "JP");
  PrepareText(text, ui);
  const float fHeight = HudViewHeight;
  if (s_nLineCursor < 0) s_nLineCursor = 0;
  for (; s_nLineCursor < record.nLineCount; ++s_nLineCursor) {
    const int32_t nLine = s_nLineCursor;
    // A line not flagged for this column takes up no height at all.
    if (record.LineFlag(nLine, m_nColumn) == 0) continue;
    float fLine = static_cast<float>(record.nMinLineHeight);
    const int32_t nFirst = record.LineFirst(nLine), nCount = record.LineCount(nLine);
    for (int32_t k = 0; k < nCount; ++k) {
      const int32_t nId = record.TextId(nFirst + k);
      // Positions are indexed by text id, so an id beyond the table is skipped here and again in
      // Draw.
      if (nId < 0 || nId >= m_nPositionCount) continue;
      TextLayout layout;
      text.LayoutByEntry(nId, &layout, true);
      const float fMeasured = static_cast<float>(layout.nHeight);
      ClearTextLayout(&layout);
      // Offsets start one view height down, so at scroll 0 the first line sits just below the
      // window. All texts of a line share its offset.
      m_pfPositions[nId * 2] = m_fLayoutPosition + fHeight;
      m_pfPositions[nId * 2 + 1] = fMeasured;
      if (fMeasured > fLine) fLine = fMeasured;
    }
    // The tallest text sets the advance: with a minimum of 20 and texts of 18 and 30, the next
    // line starts 30 further down.
    m_fLayoutPosition += fLine;
  }
  // At this scroll value the bottom of the last line has risen to the middle of the view: (total +
  // height) - (total + height / 2) = height / 2.
  m_fEndPosition = fHeight * 0.5f + m_fLayoutPosition;
  m_fScroll = 0.0f;
  // A scroll time of 0 or less has no speed: the scroll phase ends at once.
  m_fSpeed = record.nScrollTime > 0 ? m_fEndPosition / static_cast<float>(record.nScrollTime) : 0.0f;
  m_bLayoutDone = 1;
  return 1;
}

void COrv7UICtrlEndCredits::Update() {
  COrv7UIManager& ui = Owner(m_pOwner);
  const COrv7EndCreditsData* pData = CreditsData(ui);
  if (!pData) {
    m_nState = kIdle;
    return;
  }
  // A record that replaced the laid-out one is laid out anew.
  if (m_bLayoutDone && m_pLaidOutData != pData) FreePositions();
  switch (m_nState) {
    case kStart:
      // A finished layout is reused, so a replay only rewinds the scroll.
      if (m_bLayoutDone) {
        m_nPhase = kAuto;
        m_fScroll = 0.0f;
        m_nState = kRunning;
      } else {
        // Even when Layout(1) places everything, running begins on the next update, where
        // Layout(0) sees the done flag and returns 1.
        m_nState = Layout(1) < 0 ? kIdle : kLayingOut;
      }
      break;
    case kLayingOut: {
      const int32_t n = Layout(0);
      if (n != 0) {
        m_nPhase = kAuto;
        m_nState = n < 0 ? kIdle : kRunning;
      }
      break;
    }
    case kRunning: {
      if (!s_bWindowActive) break;
      SOrv7EndCreditsRecord record;
      // Positions dropped earlier in this update also end here, because the scroll has nothing
      // left to show.
      if (!m_bLayoutDone || !record.Read(pData->m_pData, pData->m_uSize)) {
        m_nState = kIdle;
        FreePositions();
        break;
      }
      Run(record, ORV::CGlobalTimer::GetInstance().m_fFrameDelta);
      break;
    }
    default: break;
  }
}

void COrv7UICtrlEndCredits::Run(const SOrv7EndCreditsRecord& record, float fDelta) {
  switch (m_nPhase) {
    case kAuto:
      if (record.nScrollTime <= 0) m_fScroll = m_fEndPosition;
      else m_fScroll += m_fSpeed * fDelta;
      if (m_fScroll < 0.0f) m_fScroll = 0.0f;
      m_fAlpha = 1.0f;
      if (m_fScroll >= m_fEndPosition) {
        m_fScroll = m_fEndPosition;
        m_fHoldTimer -= fDelta;
        if (m_fHoldTimer <= 0.0f) {
          m_fAlpha = 1.0f;
          m_nPhase = kFadingOut;
        }
      } else {
        // Reloaded on each update before the end, so the hold starts at its full length once the
        // end is reached.
        m_fHoldTimer = static_cast<float>(record.nHoldTime);
      }
      // Tested last, so input in the very update that ends the hold still wins over the fade. The
      // fading phase has no such test and cannot be interrupted.
      if (m_fScrollInput != 0.0f) m_nPhase = kManual;
      break;
    case kManual: {
      float k = UiScrollInputs[0] + UiScrollInputs[1];
      if (k > 1.0f) k = 1.0f;
      // Blends the two speeds by k: inputs 0.5 and 0.25 with slow 4 and fast 12 give 0.25 * 4 +
      // 0.75 * 12 = 10. Positive scroll input moves the list back towards the start.
      const float fSpeed = (1.0f - k) * static_cast<float>(record.nSlowSpeed) + k * static_cast<float>(record.nFastSpeed);
      m_fScroll -= fSpeed * m_fScrollInput;
      if (m_fScroll > m_fEndPosition) m_fScroll = m_fEndPosition;
      // Written as a negated comparison so that a NaN also becomes 0.
      if (!(m_fScroll >= 0.0f)) m_fScroll = 0.0f;
      if (m_fScrollInput != 0.0f) {
        m_fResumeTimer = static_cast<float>(record.nResumeDelay);
      } else {
        m_fResumeTimer -= fDelta;
        if (m_fResumeTimer <= 0.0f) {
          m_nPhase = kAuto;
          // A full hold is granted again, even if the player stopped at the very end.
          m_fHoldTimer = static_cast<float>(record.nHoldTime);
        }
      }
      break;
    }
    case kFadingOut:
      // A fade time of 0 or less ends the fade at once.
      if (record.nFadeTime > 0) m_fAlpha -= fDelta / static_cast<float>(record.nFadeTime);
      else m_fAlpha = 0.0f;
      if (m_fAlpha <= 0.0f) {
        m_fAlpha = 0.0f;
        m_nState = kFinished;
        m_fScrollInput = 0.0f;
      }
      break;
    default: m_nPhase = kAuto; break;
  }
  // Input counts for one update only and must be set again before the next one.
  m_fScrollInput = 0.0f;
}

void COrv7UICtrlEndCredits::Draw(COrv7UIDrawContext* pContext) {
  m_nDrawnTexts = 0;
  COrv7UIManager& ui = Owner(m_pOwner);
  const COrv7EndCreditsData* pData = CreditsData(ui);
  const COrv7TextData* pTable = CreditsText(ui);
  // Comparing the data pointers keeps Draw from using offsets that were measured for another
  // record.
  if (!m_bLayoutDone || m_nState != kRunning || !pTable || !pData || pData != m_pLaidOutData) return;
  SOrv7EndCreditsRecord record;
  if (!record.Read(pData->m_pData, pData->m_uSize)) return;
  COrv7Text text(pTable, nullptr, "JP");
  PrepareText(text, ui);
  text.SetAlpha(static_cast<int32_t>(m_fAlpha * 255.0f));
  text.SetDrawContext(pContext);
  D3DXMATRIX current;
  QxMatrixGet(&current);
  const float fHeight = HudViewHeight;
  for (int32_t nLine = 0; nLine < record.nLineCount; ++nLine) {
    if (record.LineFlag(nLine, m_nColumn) == 0) continue;
    const int32_t nFirst = record.LineFirst(nLine), nCount = record.LineCount(nLine);
    for (int32_t k = 0; k < nCount; ++k) {
      const int32_t nId = record.TextId(nFirst + k);
      if (nId < 0 || nId >= m_nPositionCount) continue;
      const float p = m_pfPositions[nId * 2], h = m_pfPositions[nId * 2 + 1];
      // Skips texts outside the window, widened by the text's own height and the margin on both
      // sides.
      if (p < m_fScroll - h - kDrawMargin || p > m_fScroll + fHeight + h + kDrawMargin) continue;
      D3DXMATRIX move, m;
      D3DXMatrixTranslation(&move, 0.0f, p - m_fScroll, 0.0f);
      // The move comes first in the product, so the scroll offset is applied in the space of the
      // current matrix and follows its scaling.
      D3DXMatrixMultiply(&m, &move, &current);
      text.SetTransform(&m.m[0][0]);
      // Without a context the text is still counted, though nothing is drawn.
      if (pContext) text.DrawByEntry(nId, true);
      ++m_nDrawnTexts;
    }
  }
}

void COrv7UICtrlEndCredits::OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t,
                                           const SUIMovieValue*) {
  COrv7UIManager& ui = Owner(m_pOwner);
  switch (nMessageId) {
    case 2600:
      // Only marks the start; the layout work happens in the next Update.
      m_nState = kStart;
      if (auto* pRecord = static_cast<COrv7UIMovie*>(pMovie); pRecord && pRecord->nVexilId > 0)
        if (COrv7VexilMovie* p = ui.GetMovieList().FindById(pRecord->nVexilId)) p->SetEndCredits(true);
      break;
    case 2601:
      // A failed layout falls back to kIdle, so it too is answered with 1 and a movie waiting for
      // the end is released.
      if (pAnswer) pAnswer->nValue = m_nState == kIdle || m_nState == kFinished ? 1 : 0;
      break;
    case 2603:
      // Draw requires kRunning, so a skip removes the texts at once, without a fade.
      if (m_bSkipAllowed) m_nState = kFinished;
      break;
    default: break;
  }
}
