// The save-load manager as the mode manager asks it about reloads.
#pragma once

class COrv7SaveLoadManager {
public:
  // Set while a save-data reload has been asked for.
  bool IsReloadFlagSet() const { return m_bReload != 0; }
  // True when no save or load runs.
  bool IsReady() const { return m_bBusy == 0; }

  unsigned char m_bReload = 0;
  unsigned char m_bBusy = 0;
};

// The static save-load manager.
COrv7SaveLoadManager& GetSaveLoadManager();
