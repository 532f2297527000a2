// Text ids of the HUD's fixed caption families: the name hash of a label formatted into a
// 32-byte buffer (at most 32 characters hashed).
#pragma once
#include <cstdint>

uint32_t HudObjectiveTextId(int32_t n);
uint32_t TutorialPopupTextId(int32_t n);
uint32_t TutorialTitleTextId(int32_t n);
uint32_t HudTipsTextId(int32_t n);
// The credit label itself ("DEMO_CREDIT_%05d"), cut to the buffer.
void FormatDemoCreditLabel(uint32_t n, char* pszBuffer, uint32_t uSize);
