/*
 * Collects single letters in a fixed buffer that stays terminated after each append or clear.
 */
#include "game/camera/CameraDirectorTrace.h"

#include <cstddef>

namespace {
char s_szTrace[64] = {};
size_t s_nLength = 0;
}  // namespace

void AppendCameraDirectorTrace(char c) {
  // The last byte is kept for the terminator, so 63 letters fit and later ones are dropped.
  if (s_nLength + 1 >= sizeof(s_szTrace)) return;
  s_szTrace[s_nLength++] = c;
  s_szTrace[s_nLength] = '\0';
}
const char* GetCameraDirectorTrace() { return s_szTrace; }
void ClearCameraDirectorTrace() {
  s_nLength = 0;
  s_szTrace[0] = '\0';
}
