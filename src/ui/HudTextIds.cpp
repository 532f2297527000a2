/*
 * Formats numbers into caption labels and, except for the credit label, hashes them through one
 * helper.
 */
#include "ui/HudTextIds.h"

#include <cstdio>

#include "core/NameHash.h"

namespace {
// The longest labels have 24 characters ("TutorialPopup-2147483648"), so sz cuts none;
// HudObjectiveTextId(3) hashes "HudObjective03".
uint32_t IdOf(const char* pszFormat, int32_t n) {
  char sz[32];
  std::snprintf(sz, sizeof(sz), pszFormat, n);
  return CalcCrc32N(sz, 32);
}
}  // namespace

uint32_t HudObjectiveTextId(int32_t n) { return IdOf("HudObjective%02d", n); }
uint32_t TutorialPopupTextId(int32_t n) { return IdOf("TutorialPopup%d", n); }
uint32_t TutorialTitleTextId(int32_t n) { return IdOf("TutorialTitle%d", n); }
uint32_t HudTipsTextId(int32_t n) { return IdOf("HUD_TIPS_%05d", n); }

void FormatDemoCreditLabel(uint32_t n, char* pszBuffer, uint32_t uSize) {
  if (!pszBuffer || uSize == 0) return;
  std::snprintf(pszBuffer, uSize, "DEMO_CREDIT_%05d", static_cast<int>(n));
}
