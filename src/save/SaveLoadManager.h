// The save-load manager as the mode manager asks it about reloads.
#pragma once
#include <cstdint>

class COrv7SaveLoadManager {
public:
  // Set while a save-data reload has been asked for.
  bool IsReloadFlagSet() const { return m_bReload != 0; }
  // True when no save or load runs.
  bool IsReady() const { return m_bBusy == 0; }

  // 1 profile load, 2 save, 7 save-data request. Starts the operation and returns 1; while
  // one runs, keeps the kind as the next one and returns 0. Nothing is stored yet, so an
  // operation ends at once.
  int32_t Request(int32_t nKind);
  // True when no operation runs and none is queued.
  bool IsIdle() const { return m_bBusy == 0 && m_nNextRequest == 0; }
  int32_t GetLastRequest() const { return m_nLastRequest; }
  // The interrupt mode's reload of the save data; nothing is stored yet, so it ends at once and
  // clears the flag.
  void SetReloadFlag() { m_bReload = 1; }
  void Reload() {
    ++m_nReloads;
    m_bReload = 0;
  }
  int32_t m_nReloads = 0;
  // -1 clears the pending slot.
  void SetPendingSlot(int32_t nSlot) { m_nPendingSlot = nSlot; }
  int32_t GetPendingSlot() const { return m_nPendingSlot; }
  // Copies at most 127 characters.
  void SetSaveName(const char16_t* pszName);
  const char16_t* GetSaveName() const { return m_szSaveName; }

  // The texts that describe a save file: the title is stored followed by its suffix.
  static constexpr uint32_t kTextChars = 128;
  void SetSaveFileTitle(const char16_t* pszTitle, const char16_t* pszSuffix);
  void SetSaveFileSubTitle(const char16_t* pszText);
  void SetSaveFileDetail(const char16_t* pszText);
  void SetSaveFileReplaySubTitle(const char16_t* pszText);
  void SetSaveFileReplayDetail(const char16_t* pszText);
  // 0 title, 1 subtitle, 2 detail, 3 replay subtitle, 4 replay detail.
  const char16_t* GetSaveFileText(int32_t nIndex) const;

  unsigned char m_bReload = 0;
  unsigned char m_bBusy = 0;
  int32_t m_nNextRequest = 0;
  int32_t m_nLastRequest = 0;
  int32_t m_nPendingSlot = -1;
  char16_t m_szSaveName[kTextChars] = {};
  char16_t m_aszSaveFileText[5][kTextChars] = {};
};

// The static save-load manager.
COrv7SaveLoadManager& GetSaveLoadManager();
