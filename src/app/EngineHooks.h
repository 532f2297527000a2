// Game functions the engine calls at fixed moments: around a device reset (release and
// re-create the game's own default-pool resources), when the display aspect changes, and a
// few accessors. They hold no state of their own.
#pragma once
#include <cstdint>

class COrv7RenderTexturePool;
class COrv7Map;
class CModeManager;

// Before the device is reset: the render-texture pool's targets, then the map buffers when
// the map geometry state is 1 or 2.
void OnDeviceLostHook();
// After a successful reset: the pool's descriptions and targets, then (state 1 or 2) the map
// buffers from the four stored parameters, refilled; the state becomes 2.
void OnDeviceResetHook();
// The display aspect ratio into the five render cameras.
void ResetCameraAspectHook(float fAspect);
// The start-up failure code; nothing sets it, so it is 0.
int32_t GetStartupErrorCode();
// To the debugger output and the standard output.
void DebugPrint(const char* pszText);
COrv7RenderTexturePool* GetRenderTexturePoolHook();
CModeManager* GetModeManagerHook();
COrv7Map* GetMapObject();
// Hands the two device hooks to the engine's device-loss handler and the effect manager's view
// kind to the GPU layer's presets (once is enough).
void InstallEngineHooks();
// Hands the graphics settings' render size and the map set's fog colour to the frame
// composition; before the video-output defaults are read.
void InstallRenderHooks();
// The music director's settings, languages and the volume option routine; the mission sound's
// hooks (InstallMissionSoundHooks).
void InstallSoundHooks();
// What the mission sound reads of the game: the active camera, the player's aircraft category
// and the player sound set's frame readings (the player plane and the camera director).
void InstallMissionSoundHooks();
// What the in-game menus reach of the mission and the HUD, and the menu background's cut-scene.
void InstallMenuHooks();
// What online play reads of the message window.
void InstallOnlineHooks();
// The profile manager's dialogs, error queue, session leave and message window; the gamer
// icons' textures and room members.
void InstallProfileHooks();
// The UI movies' trace lines (their trace actions and the limit ends of their script runs) to the
// debugger output (standard error in a headless run).
void InstallUiTrace();
// The mission state machine's services over the game input, the UI's game menu controller, the
// HUD and the player aircraft (src/app/GameMissionServices.cpp), and the object factory's classes.
void InstallMissionServices();
// The aircraft-select screens' hangar: its framework, resources, scene and the players' hangar
// aircraft, and the screens' two sounds (src/app/HangarHooks.cpp).
void InstallHangarHooks();
