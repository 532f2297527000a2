// The language choice from hostile sources: the input cuts into language.cfg's bytes and the
// registry's "Language" value. The choice is always a number of the code table, exactly the
// file's code when the file holds two letters of the table, and the applied language is a code
// of the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AppFuzzFolder.h"
#include "app/Language.h"
#include "common/FuzzInput.h"
#include "win32/sim_registry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  appfuzz::MakeHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const auto items = fuzzinput::Split(pData, nSize, 2);
  const auto& file = items[0];
  const std::string value(items[1].begin(), items[1].end());
  appfuzz::Write("language.cfg", file.data(), file.size());
  win32sim::RegistryReset();
  win32sim::RegistrySetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vesko\\Skarn Quorin Velt", "Language", value.c_str());
  appfuzz::InHome inHome;
  const int32_t n = ChooseLanguage();
  if (n < 0 || n >= kLanguageCount) std::abort();
  if (file.size() == 2)
    for (int32_t i = 0; i < kLanguageCount; ++i)
      if (file[0] == uint8_t(GetLanguageCode(i)[0]) && file[1] == uint8_t(GetLanguageCode(i)[1]) && n != i)
        std::abort();
  ApplyLanguage();
  bool bKnown = false;
  for (int32_t i = 0; i < kLanguageCount; ++i) bKnown |= SelectedLanguage == PackLanguageCode(GetLanguageCode(i));
  if (!bKnown || win32sim::RegistryOpenHandleCount() != 0) std::abort();
  return 0;
}
