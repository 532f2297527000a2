#pragma once
// Writes the player-side weapon tuning record (the tuning package's item 0) from its text form; 0
// on success.
int WriteArmsTuning(const char* pszSource, const char* pszOut);
