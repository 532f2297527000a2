// The save record's jobs over the remote storage: the profile load at start-up reads the save
// file into the record and applies its options; the save writes the record whole.
#include <cstdio>

#include "save/Property.h"
#include "save/SaveData.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "win32/misc.h"

namespace {

ORV::CFileSaveData& RecordFiles() {
  static ORV::CFileSaveData s_files;
  return s_files;
}
constexpr int32_t kStoragePriority = 400;

}  // namespace

void COrv7SaveLoadManager::RunRecordLoad() {
  m_nStatus = -1;
  // A missing, damaged or refused file leaves the record as it was (its defaults at start-up).
  const ORV::FileResult r = RecordFiles().LoadSave(0, kStoragePriority, false);
  char line[96];
  if (r == 0) {
    m_nStatus = 0;
    std::snprintf(line, sizeof(line), "COrv7SaveLoadManager: save data read\n");
    GetSaveRecord().GetSetting().ApplyAllOptions();
  } else {
    std::snprintf(line, sizeof(line), "COrv7SaveLoadManager: no save data read (0x%llX), the record kept\n",
                  static_cast<unsigned long long>(r));
  }
  OutputDebugStringA(line);
}

void COrv7SaveLoadManager::RunRecordSave() {
  m_nStatus = -1;
  // A save is dropped while saving is off.
  if (!COrv7Property::GetInstance().m_console.m_bSaveEnabled) return;
  // The bytes stay here while the request writes them.
  static uint8_t s_abRecord[COrv7SaveProperty::kRecordSize];
  uint32_t uSize = 0;
  GetSaveRecord().Write(nullptr, &uSize);
  if (uSize == 0 || uSize > sizeof(s_abRecord)) return;
  uSize = 0;
  GetSaveRecord().Write(s_abRecord, &uSize);
  const ORV::FileResult r = RecordFiles().Save(0, u"", s_abRecord, uSize, 0, kStoragePriority, false);
  char line[96];
  if (r == 0) {
    m_nStatus = 0;
    std::snprintf(line, sizeof(line), "COrv7SaveLoadManager: save data written (%u bytes)\n", uSize);
  } else {
    std::snprintf(line, sizeof(line), "COrv7SaveLoadManager: save data not written (0x%llX)\n",
                  static_cast<unsigned long long>(r));
  }
  OutputDebugStringA(line);
}
