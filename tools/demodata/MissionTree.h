// The demo data's mission parameter tree and flight record, for missiontable.
#pragma once

// missiontable --tree <tree.txt> <out>: the packed parameter tree of a mission's data package.
// With pszModels (the mission's model set description) a unit's model index must be inside the
// set; an engage line must name a unit of the tree. The output is written and renamed when whole.
int WriteMissionTree(const char* pszIn, const char* pszOut, const char* pszModels = nullptr);
// missiontable --flight <out>: the default flight-tuning record as a layout-B blob.
int WriteDefaultFlightBlob(const char* pszOut);
