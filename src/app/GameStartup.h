// The start-up and shutdown sequences around the main loop.
#pragma once
#include <cstdint>

class COrv7GamerIconManager;
namespace QX::System {
class IRenderHost;
}

// The engine memory record handed to the engine at start-up.
inline constexpr uint32_t kEngineMemoryConfig[6] = {1, 0x0F900000, 0x00A00000, 0x8000, 0x400000, 0x80};
inline constexpr uint32_t kRequestArenaBytes = 0x1000000;
inline constexpr int32_t kFieldOfView = 0x206D;  // engine angle units (65536 to a turn)
inline constexpr float kFarPlane = 24000.0f;
inline constexpr int32_t kButtonRepeatDelay = 480;
inline constexpr int32_t kButtonRepeatInterval = 96;
inline constexpr int32_t kRegionIndex = 5;

// False only when the engine's device start fails.
bool InitializeGame();
// Waits for the first mode's worker, then takes the subsystems down. Returns true.
bool ShutdownGame();
// The render host the start-up installs in the engine.
QX::System::IRenderHost& GetGameRenderHost();
// Creates the platform's gamer-icon manager on first use, under its lock.
COrv7GamerIconManager* GetGamerIconManager();

// The "+connect_lobby" option: when argument 1 is exactly "+connect_lobby" and an argument
// follows, stores its decimal value (0 when it does not parse) and returns true.
bool ParseConnectLobby(uint64_t* pLobbyId);
