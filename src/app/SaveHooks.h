// Links the save records to the services they call: display gamma, achievements, the mission
// and aircraft information and the language selection.
#pragma once

void InstallSaveHooks();
