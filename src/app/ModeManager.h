// The mode manager: exactly one current mode, ticked every frame and drawn from slot 79 of
// the render pass; a finished mode is destroyed and the next one, named by its transition
// list or by a pending interrupt request, is created. Names are compared by their hashes,
// which are filled into the tables when they are registered.
#pragma once
#include <cstdint>

#include "app/Mode.h"
#include "core/NameHash.h"

class COrv7ModeManager {
public:
  COrv7ModeManager() = default;
  virtual ~COrv7ModeManager();
  // Creates the first row's mode and enters it (no tick; its argument stays 0).
  virtual void Start();
  // Passes a pending request on to the mode, ticks it and switches when it has finished.
  virtual void Update();
  virtual void Draw();
  // Destroys the finished mode and creates the next one; chains while new modes finish
  // at once.
  virtual void Switch();
  virtual void OnModeDestroyed() {}
  virtual void OnBeforeModeCreate() {}
  // Files an interrupt request; nothing changes while termination (1 or 2) is pending.
  virtual int32_t Request(int32_t nKind);
  virtual bool IsTerminating();

  // Current-mode-is-Init := the current mode's row is "Init"; after each present.
  void UpdateInitFlag();
  bool IsCurrentModeInit() const { return m_bCurrentIsInit != 0; }
  COrv7Mode* GetCurrentMode() const { return m_pCurrentMode; }
  int32_t GetPendingRequest() const { return m_nPendingRequest; }
  // Set by the title mode while it loads and shows the press-start screen.
  void SetInTitle(bool bInTitle) { m_bInTitle = bInTitle ? 1 : 0; }
  bool IsInTitle() const { return m_bInTitle != 0; }

  // The tables are process-wide: registering replaces what an earlier call registered.
  void RegisterModeTable(SModeDescriptor* pTable);
  void RegisterTransitionTable(SModeTransitions* pTable);
  void RegisterInterruptTable(SModeTransitions* pRecord);
  // The first counted row with the hash; null for 0 or when none.
  const SModeDescriptor* FindModeByHash(NameHash nHash) const;
  const SModeDescriptor* FindModeByName(const char* pszName) const;
  const SModeTransitions* FindTransitions(NameHash nHash) const;

protected:
  int32_t m_nPendingRequest = 0;  // 0 none, 1-9 an index into the interrupt record
  COrv7Mode* m_pCurrentMode = nullptr;
  void* m_pCurrentModeObject = nullptr;
  NameHash m_nInitHash = 0;
  uint8_t m_bCurrentIsInit = 0;
  uint8_t m_bInTitle = 0;
};

// The game's manager: registers the game's tables and puts its draw in render-pass slot 79.
class CModeManager : public COrv7ModeManager {
public:
  CModeManager();
  ~CModeManager() override;
  void Start() override;
};

// The one manager of the process.
CModeManager& GetModeManager();

// The registered tables (process-wide), for the modes' Finish calls and for tests.
const SModeDescriptor* GetModeTable();
uint32_t GetModeTableCount();
const SModeTransitions* GetTransitionTable();
uint32_t GetTransitionTableCount();
const SModeTransitions* GetInterruptRecord();
