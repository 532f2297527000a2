// The demo data's mission parameter tree and flight record, for missiontable.
#pragma once

// missiontable --tree <tree.txt> <out>: the packed parameter tree of a mission's data package.
int WriteMissionTree(const char* pszIn, const char* pszOut);
// missiontable --flight <out>: the default flight-tuning record as a layout-B blob.
int WriteDefaultFlightBlob(const char* pszOut);
