// The line breaker: a pair-table breaker over the line-break classes the font files store per
// glyph (29 for a character without a glyph).
#pragma once
#include <cstdint>

struct GlyphRef;

class COrv7TextLineBreak {
public:
  enum : int32_t { kNoBreak = 0, kBreakAllowed = 1, kBreakRequired = 2 };
  static constexpr int32_t kStartClass = 29;
  static constexpr int32_t kTableClasses = 22;

  virtual ~COrv7TextLineBreak() = default;
  // The table's action for the two classes: 0 direct, 1 indirect, 2 combining indirect,
  // 3 combining prohibited, 4 prohibited (0 for classes outside the table).
  static int32_t PairAction(int32_t nBefore, int32_t nAfter);
  // Whether the line may (1) or must (2) break before the current character; the state is the
  // current class, 29 at the start of a layout.
  static int32_t Test(int32_t* pState, const GlyphRef* pPrevious, const GlyphRef* pCurrent);
  static int32_t ClassOf(const GlyphRef* pRef);
};
