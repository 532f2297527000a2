// The least-form directors' record of their Finalize and destruction calls, one letter each
// (lower case Finalize, upper case destruction: G game, L legacy, D Dd, R replay, H hangar), so
// the manager's teardown order can be checked. Goes with the least forms.
#pragma once

void AppendCameraDirectorTrace(char c);
const char* GetCameraDirectorTrace();
void ClearCameraDirectorTrace();
