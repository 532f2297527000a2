// The save record's two jobs over the remote storage: its read at start-up and its write after
// progress. Both run to their end inside the request.
#include <cstdio>

#include "core/ProgramHeap.h"
#include "save/Property.h"
#include "save/SaveData.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "win32/misc.h"

namespace {

ORV::CFileSaveData& SaveFiles() {
  static ORV::CFileSaveData s_files;
  return s_files;
}
constexpr int32_t kStoragePriority = 400;
constexpr uint32_t kWriteModeFirst = 0;
void (*g_pfnSaveDataLoaded)() = nullptr;

}  // namespace

void COrv7SaveLoadManager::SetSaveDataLoadedRoutine(void (*pfn)()) { g_pfnSaveDataLoaded = pfn; }

void COrv7SaveLoadManager::RunLoadAtStart() {
  m_nStatus = -1;
  if (!COrv7Property::GetInstance().m_console.m_bSaveEnabled) return;
  const ORV::FileResult r = SaveFiles().LoadSave(0, kStoragePriority, false);
  if (r != 0) {
    // No save yet, or one that does not read: play goes on with the record as it is (a refused
    // record leaves it unchanged), and the next save writes it whole.
    char szLine[96];
    std::snprintf(szLine, sizeof(szLine), "save data: not loaded (0x%016llX)\n", static_cast<unsigned long long>(r));
    OutputDebugStringA(szLine);
    return;
  }
  OutputDebugStringA("save data: loaded\n");
  GetSaveRecord().GetSetting().ApplyAllOptions();
  if (g_pfnSaveDataLoaded) g_pfnSaveDataLoaded();
  m_nStatus = 0;
}

void COrv7SaveLoadManager::RunSave() {
  m_nStatus = 0;
  // Nothing is written while saving is off.
  COrv7Property& property = COrv7Property::GetInstance();
  if (!property.m_console.m_bSaveEnabled) return;
  const uint32_t uSize = property.GetSaveDataSize();
  void* pBuffer = uSize ? GetProgramHeap().Alloc(uSize) : nullptr;
  if (!pBuffer || !property.WriteSaveData(pBuffer)) {
    if (pBuffer) GetProgramHeap().Free(pBuffer);
    m_nStatus = -1;
    OutputDebugStringA("save data: not written (the record did not serialise)\n");
    return;
  }
  const char16_t* pszTitle = GetSaveFileText(0);
  const ORV::FileResult r =
      SaveFiles().Save(0, pszTitle, pBuffer, uSize, kWriteModeFirst, kStoragePriority, false);
  GetProgramHeap().Free(pBuffer);
  if (r != 0) {
    m_nStatus = -1;
    char szLine[96];
    std::snprintf(szLine, sizeof(szLine), "save data: not written (0x%016llX)\n", static_cast<unsigned long long>(r));
    OutputDebugStringA(szLine);
    return;
  }
  OutputDebugStringA("save data: written\n");
}
