// Installs what the effect library reads of the game (the objects its nodes follow, the camera's
// view mode and distance scale); the bridge installs them when it is created.
#pragma once

void InstallEffectHooks();
void RemoveEffectHooks();
// The weapon, play, weather and camera readings of the spark, bullet, weather and decal kinds.
void InstallGeneratorWorldHooks();
void RemoveGeneratorWorldHooks();
