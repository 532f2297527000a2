// The demo data's flight paths, for missiontable.
#pragma once

// missiontable --paths <paths.txt> <descriptor> <keys>: a mission's path descriptor stream and
// key block (its package's items 8 and 9).
int WriteFlightPaths(const char* pszIn, const char* pszDescriptor, const char* pszKeys);
