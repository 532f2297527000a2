// A cinema object with its manager, and the hangar scene: the global cinema object the hangar
// plays. Nothing creates the hangar scene yet, so it stays null.
#pragma once

#include "engine/cinematics/CinemaManager.h"

class IOrv7CinemaObject {
public:
  virtual ~IOrv7CinemaObject() = default;
  COrv7CinemaManager* GetCinemaManager() { return &m_manager; }

  COrv7CinemaManager m_manager;
};

// The hangar scene, null while none exists.
inline IOrv7CinemaObject* g_pHangarScene = nullptr;
// Where the scene reads its direction from; null while nothing reads it.
inline zylib::Vector4* g_pSceneDirection = nullptr;
