// The game side of the aircraft-select screens' hangar: the hangar framework, its resources,
// scene and release, and the players' hangar aircraft.
#pragma once

class COrv7HangarFramework;

// The hangar framework the hooks made, null while the hangar does not run.
COrv7HangarFramework* GetRunningHangar();
