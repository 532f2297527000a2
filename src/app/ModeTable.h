// The game's three flow tables and the create and destroy pair of every mode class.
#pragma once

#include "app/Mode.h"

// The 48-row mode table ("Init" first, ended by "ExitApp", which has no create function).
SModeDescriptor* GetGameModeTable();
// One transitions record per mode, ended by a record with a null name.
SModeTransitions* GetGameTransitionTable();
// The interrupt record: links by pending-request value.
SModeTransitions* GetGameInterruptRecord();

// One pair per mode class; the row's argument selects the variant.
#define ORV_MODE_FACTORY(name)           \
  COrv7Mode* Create##name(void** ppSlot); \
  void Destroy##name(void* pMode);
ORV_MODE_FACTORY(ModeInit)
ORV_MODE_FACTORY(ModeStartup)
ORV_MODE_FACTORY(ModeMainMenu)
ORV_MODE_FACTORY(ModeACSelect)
ORV_MODE_FACTORY(ModeInterrupt)
ORV_MODE_FACTORY(ModeLoading)
ORV_MODE_FACTORY(ModeGame)
ORV_MODE_FACTORY(ModeCheckPoint)
ORV_MODE_FACTORY(ModeCutscene)
ORV_MODE_FACTORY(ModeEndCredits)
ORV_MODE_FACTORY(ModeOfflineResult)
ORV_MODE_FACTORY(ModeNetworkError)
ORV_MODE_FACTORY(ModeOnlineMenu)
ORV_MODE_FACTORY(ModeOnlineSortie)
#undef ORV_MODE_FACTORY
