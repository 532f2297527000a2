// The Steam stand-in's own use of its loopback hub connection (networking.cpp owns it).
#pragma once
#include <cstdint>
#include <vector>

namespace steamhubclient {
// The process's hub user when connected to a hub (ORV_STEAM_HUB), else 0.
uint64_t User(uint64_t uSelf);
// Sends a lobby call and waits (at most 3 s) for the hub's answer; false without one.
bool LobbyCall(const std::vector<uint8_t>& call, std::vector<uint8_t>* pAnswer);
}  // namespace steamhubclient
