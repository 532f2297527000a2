#pragma once
// Writes the demo mission's HUD layout package as a folder tree under the path; 0 on success.
int WriteHudLayout(const char* pszOut);
