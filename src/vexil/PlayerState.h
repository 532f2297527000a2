// The state block of a running player: its display lists, action queue, frame accumulator,
// listener vectors and pointer tracker.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexil/ActionPlayer.h"
#include "vexil/PoolAllocator.h"
#include "vexil/ScriptContext.h"
#include "vexil/Value.h"

namespace vexil {

class DisplayObject;
class Movie;
class Sprite;
class System;

using ListenerVector = std::vector<Value, PoolAllocator<Value>>;

struct PointerTracker {
  enum State : uint8_t { kIdle, kPressedOutside, kOver, kDown, kDownOutside };
  DisplayObject* pHitRoot = nullptr;
  DisplayObject* pCurrent = nullptr;
  State nState = kIdle;
};

struct PlayerState {
  PlayerState(Movie* pMovie, System* pLibrary);

  Movie* pMovie;
  Sprite* pRoot = nullptr;
  System* pLibrary;
  DisplayObject* pLive = nullptr;
  DisplayObject* pRemoved = nullptr;
  ActionPlayer actions;
  float fFrameBase = 60.0f;
  float fFrameAccumulator = 60.0f;
  uint32_t nFramesRun = 0;  // frames advanced since creation
  ListenerVector keyListeners;
  ListenerVector mouseListeners;
  PointerTracker pointer;
  uint8_t bBoundsTracking = 1;
  uint32_t nObjects = 0;  // display objects made and not yet destroyed
  // Frame commands the timelines may still execute in this step (script jumps included).
  uint32_t nCommandBudget = 1u << 20;
  bool bLoadSeen = false;  // a poll (or the creation) found the movie data loaded
  // What the player's runs added to the memory the context holds, summed over its runs (never
  // more than the context holds); kPlayerMemoryBudget bounds it.
  size_t nLiveBytes = 0;
  ScriptContext script;    // strong references
};

}  // namespace vexil
