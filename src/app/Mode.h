// What the mode manager drives: the mode interface and the rows of its tables, shared by the
// manager, the modes and the game's tables.
#pragma once
#include <cstdint>

#include "core/NameHash.h"

class COrv7Mode;

// One row of the mode table. A row whose create function is null ends the table: only the
// rows before it are counted, hashed and searched.
struct SModeDescriptor {
  const char* pszName;
  NameHash nHash;  // 0 in the table, filled when registered
  // Stores the new mode object in *ppSlot and returns its mode interface (null when it
  // could not be allocated).
  COrv7Mode* (*pfnCreate)(void** ppSlot);
  void (*pfnDestroy)(void* pMode);
  int32_t nArgument;
};

struct SModeLink {
  const char* pszName;
  NameHash nHash;
};

// The modes one mode may finish towards, by Finish index. The links end at the first null
// name; a table of these ends with a record whose name is null. The interrupt record has a
// null name and is indexed by the pending request.
struct SModeTransitions {
  static constexpr uint32_t kMaxLinks = 32;
  const char* pszName;
  NameHash nHash;
  uint32_t nCount;  // filled when registered
  SModeLink aLinks[kMaxLinks];
};

// What the manager drives. A mode is entered, ticked once a frame, drawn from the render
// pass and left; it ends itself with one of the Finish calls.
class COrv7Mode {
public:
  virtual ~COrv7Mode() = default;
  virtual void Tick() = 0;
  virtual void Draw() = 0;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual void RequestInterrupt() = 0;
  virtual bool MayBeInterrupted() = 0;

  // Towards the index-th link of this mode's transition list; an index or a name that the
  // tables do not resolve falls back to the previous mode ("Init" for the first mode).
  void Finish(int32_t nIndex);
  // Towards the named mode, with the same fallback.
  void FinishTo(const char* pszName);
  void FinishToPrevious();

  const SModeDescriptor* m_pDescriptor = nullptr;
  const SModeDescriptor* m_pPrevDescriptor = nullptr;
  const SModeDescriptor* m_pNextDescriptor = nullptr;
  uint8_t m_bFinished = 0;
  int32_t m_nArgument = 0;
};
