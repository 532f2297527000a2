#pragma once
// Writes the demo mission's HUD layout package as a folder tree under the path, with the radar's
// map image when a radar pack and image block (assetimport --terrain) are named; 0 on success.
int WriteHudLayout(const char* pszOut, const char* pszRadarPack = nullptr, const char* pszRadarData = nullptr);
