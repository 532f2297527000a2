// A session facade whose room is active with four joined members, each with its parameter
// block, for the online targets (no network behind it: sends fail quietly).
#pragma once
#include <cstdlib>

#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "online/NetGame.h"
#include "online/netgame/GameParamFactory.h"

inline CKelvSteamNetwork2* MakeFuzzRoom() {
  static ORV::CGameParamFactory s_factory;
  KELV::SKelvNetCallbacks callbacks;
  KELV::SKelvNetworkSettings settings;
  settings.pFactory = &s_factory;
  settings.pCallbacks = &callbacks;
  settings.nCompatibility = COrv7NetGame::kNetworkVersion;
  CKelvSteamNetwork2* p = CKelvSteamNetwork2::Create(settings);
  if (p == nullptr) std::abort();
  auto* pCore = static_cast<KELV::CKelvSteamNetwork0*>(p->GetCore());
  KELV::CKelvSteamRoomParam& room = pCore->SteamRoom();
  room.m_nState = 2;
  room.m_nHostIndex = 0;
  room.m_nOwnIndex = 1;
  room.m_nMaxMembers = 8;
  room.m_roomGameParam = pCore->CreateGameParam(0);
  for (int32_t i = 0; i < 4; ++i) {
    KELV::CKelvRoomMember* m = room.GetMember(i);
    m->m_nStatus = 16;
    m->m_gameParam = pCore->CreateGameParam(2);
  }
  return p;
}
