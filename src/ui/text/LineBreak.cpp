/*
 * Decides, one character at a time, whether a line may break before it. Test must be called for
 * the characters in order with the same state, which holds the class on the left of the next pair;
 * a space between two characters normally leaves it alone, so the pair is judged across it. The
 * class comes from the glyph, and the table gives the action for the pair.
 */
#include "ui/text/LineBreak.h"

#include "ui/text/Font.h"

namespace {

// Rows are the class before, columns the class after. 0 allows a break, 1 and 2 allow it only
// after a space, 3 and 4 forbid it.
constexpr uint8_t kPairs[22][22] = {
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 4},
    {0, 4, 4, 1, 1, 4, 4, 4, 4, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 1, 4, 4, 4, 4, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {4, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4},
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 4, 2, 4},
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 0, 1, 4, 4, 4, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {0, 4, 4, 1, 0, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4},
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 4, 4, 2, 4},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0},
    {0, 4, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4},
    {1, 4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4},
};

int32_t TableClass(int32_t c) { return (c == 22 || c == 24 || c == 29) ? 12 : c; }

}  // namespace

int32_t COrv7TextLineBreak::PairAction(int32_t nBefore, int32_t nAfter) {
  nBefore = TableClass(nBefore);
  nAfter = TableClass(nAfter);
  // A class outside the table gives 0, which Test takes as a break allowed.
  if (nBefore < 0 || nAfter < 0 || nBefore >= kTableClasses || nAfter >= kTableClasses) return 0;
  return kPairs[nBefore][nAfter];
}

int32_t COrv7TextLineBreak::ClassOf(const GlyphRef* pRef) {
  return (pRef && pRef->pGlyph) ? pRef->pGlyph->nBreakClass : kStartClass;
}

int32_t COrv7TextLineBreak::Test(int32_t* pState, const GlyphRef* pPrevious, const GlyphRef* pCurrent) {
  int32_t nDummy = kStartClass;
  int32_t& s = pState ? *pState : nDummy;
  const int32_t c = ClassOf(pCurrent);
  if (!pPrevious || !pPrevious->pGlyph) {
    s = c == 28 ? 21 : (c == 26 || c == 27) ? 23 : c;
    return kNoBreak;
  }
  if (s == 23 || (s == 25 && c == 26)) {
    s = c;
    return kBreakRequired;
  }
  if (c == 23 || c == 26 || c == 27) {
    // The break belongs after this character: state 23 makes the next call answer kBreakRequired.
    s = 23;
    return kNoBreak;
  }
  // Keeping the state lets class 12, a space and class 12 meet as pair (12, 12), action 1, which
  // then allows the break.
  if (c == 28) return kNoBreak;
  if (c == 25) {
    s = 25;
    return kNoBreak;
  }
  const bool bSpace = ClassOf(pPrevious) == 28;
  switch (PairAction(s, c)) {
    case 1:
      s = c;
      return bSpace ? kBreakAllowed : kNoBreak;
    case 2:
      // Without a space the state stays, so the next character is paired with the one before this.
      if (!bSpace) return kNoBreak;
      s = c;
      return kBreakAllowed;
    case 3:
      if (bSpace) s = c;
      return kNoBreak;
    case 4:
      s = c;
      return kNoBreak;
    default:
      s = c;
      return kBreakAllowed;
  }
}
