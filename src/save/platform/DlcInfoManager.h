// Downloadable content: the catalogue a content pack carries ("DPL_DLC_CATALOG_<n>", item 0:
// three header words, the third the row count, then rows {kind, id, value}) and what applying
// it does to the installed-content list and the content skills.
#pragma once
#include <cstdint>

class COrv7DlcInfoManager {
public:
  static constexpr int32_t kCatalogueCount = 64;
  static constexpr uint32_t kHeaderBytes = 12;
  static constexpr uint32_t kRowBytes = 12;
  struct Row {
    int32_t nKind;
    int32_t nId;
    int32_t nValue;
  };

  static COrv7DlcInfoManager& GetInstance();
  virtual ~COrv7DlcInfoManager() = default;

  // Rows of a catalogue table of uBytes bytes: false (no rows) when the header or the rows the
  // count names do not fit.
  static bool ReadTable(const void* pTable, uint32_t uBytes, const Row** ppRows, int32_t* pnRows);

  // No catalogue, and the installed-content list emptied.
  void Clear();
  // A table with rows is kept; an empty one clears the catalogue; null leaves it. A table whose
  // rows do not fit its bytes is refused (false) and clears the catalogue.
  bool SetCatalogue(const void* pTable, uint32_t uBytes);
  bool HasCatalogue() const { return m_pRows != nullptr; }
  int32_t GetRowCount() const { return m_nRows; }
  // Every row's {kind, id} to the installed-content list.
  void ApplyCatalogue();
  // The content skills (kind-1 unlock entries with condition 15 that name a valid skill): owned
  // and not new when the list holds {2, id}, else state 0 and out of every deck.
  void ApplyContentSkills();

  // What the refresh reloads of the game's data above the save records (the information
  // tables, UI data, effects, camera passes, manoeuvres); the game installs it. Unset, those
  // packages stay as they are.
  struct SReload {
    void (*pfnRelease)() = nullptr;
    // Requests the game-database package and starts its load; then polled: 1 loaded and the
    // tables rebuilt, 0 while loading, -1 when it cannot be loaded.
    void (*pfnRequestDatabases)() = nullptr;
    int32_t (*pfnUpdateDatabases)() = nullptr;
    // The UI, effect, camera-pass and manoeuvre packages: requested, then polled as above.
    void (*pfnRequestData)() = nullptr;
    int32_t (*pfnUpdateData)() = nullptr;
  };
  static void SetReload(const SReload& reload);
  static const SReload& GetReload();

private:
  const Row* m_pRows = nullptr;
  int32_t m_nRows = 0;
};
