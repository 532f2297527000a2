// The mode manager: one current mode, ticked every frame and drawn from slot 79 of the
// render pass. This form knows only the first mode, "Init", which runs until the process
// quits.
#pragma once
#include <cstdint>

#include "core/NameHash.h"

class COrv7Mode;
class COrv7ModeManager;

// One row of the mode table. A row whose create function is null ends the table.
struct SModeDescriptor {
  const char* pszName;
  NameHash nHash;
  COrv7Mode* (*pfnCreate)(void** ppSlot);
  void (*pfnDestroy)(void* pMode);
  int32_t nArgument;
};

// What the manager drives. Event order of a mode: Enter, Tick once a frame, Draw from the
// render pass, Leave.
class COrv7Mode {
public:
  virtual ~COrv7Mode() = default;
  virtual void Tick() = 0;
  virtual void Draw() = 0;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual void RequestInterrupt() = 0;
  virtual bool MayBeInterrupted() = 0;

  const SModeDescriptor* m_pDescriptor = nullptr;
  const SModeDescriptor* m_pPrevDescriptor = nullptr;
  const SModeDescriptor* m_pNextDescriptor = nullptr;
  uint8_t m_bFinished = 0;
  int32_t m_nArgument = 0;
};

class COrv7ModeManager {
public:
  COrv7ModeManager() = default;
  virtual ~COrv7ModeManager();
  // Creates the first row's mode and enters it (no tick).
  virtual void Start();
  // Ticks the current mode; switches when it has finished.
  virtual void Update();
  virtual void Draw();
  virtual void Switch();
  virtual void OnModeDestroyed() {}
  virtual void OnBeforeModeCreate() {}
  // Files an interrupt request (kept; the first mode never switches).
  virtual int32_t Request(int32_t nKind);
  virtual bool IsTerminating();

  // Current-mode-is-Init := the current mode's row is "Init"; after each present.
  void UpdateInitFlag();
  bool IsCurrentModeInit() const { return m_bCurrentIsInit != 0; }
  COrv7Mode* GetCurrentMode() const { return m_pCurrentMode; }

  void RegisterModeTable(SModeDescriptor* pTable);
  const SModeDescriptor* FindModeByHash(NameHash nHash) const;
  const SModeDescriptor* FindModeByName(const char* pszName) const;

protected:
  int32_t m_nPendingRequest = 0;
  COrv7Mode* m_pCurrentMode = nullptr;
  void* m_pCurrentModeObject = nullptr;
  NameHash m_nInitHash = 0;
  uint8_t m_bCurrentIsInit = 0;
  uint8_t m_bInTitle = 0;
  SModeDescriptor* m_pModeTable = nullptr;
  uint32_t m_nModeCount = 0;
};

// The game's manager: registers its table and puts its draw in render-pass slot 79.
class CModeManager : public COrv7ModeManager {
public:
  CModeManager();
  ~CModeManager() override;
  void Start() override;
};

// The one manager of the process.
CModeManager& GetModeManager();
