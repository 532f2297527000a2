// Input: a scheme byte, a message byte (even 10033, odd 10035), a name length byte, the
// device name, then the binding list (the rest, cut at the argument limit like a movie's
// string). The list is sent through the basis controller; a cut list or a refused name must
// leave the schemes' sets as they were, an accepted list must read back as it was parsed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/input/ControllerManager.h"
#include "ui/UIBindingText.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"

namespace {
COrv7UIManager& Ui() {
  static COrv7UIManager* p = new COrv7UIManager();
  return *p;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The stores write the binding files under the home folder: keep them in a scratch one.
  static char szHome[] = "/tmp/orv7-fuzz-bindings-XXXXXX";
  if (mkdtemp(szHome)) {
    setenv("HOME", szHome, 1);
    std::string docs = std::string(szHome) + "/Documents";
    mkdir(docs.c_str(), 0700);
    mkdir((docs + "/VESKO").c_str(), 0700);
    mkdir((docs + "/VESKO/DRVT").c_str(), 0700);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 3) return 0;
  const int32_t nScheme = pData[0] % 4;
  const bool bDevice = (pData[1] & 1) != 0;
  size_t uName = pData[2];
  pData += 3;
  nSize -= 3;
  if (uName > nSize) uName = nSize;
  // A movie's strings end at their first NUL.
  const auto* pText = reinterpret_cast<const char*>(pData);
  const std::string name(pText, strnlen(pText, uName));
  const std::string list(pText + uName, strnlen(pText + uName, nSize - uName));

  COrv7UIMemory::Initialize();
  COrv7UIMemory::Reset();
  COrv7UIManager& ui = Ui();
  ui.Initialize(1);
  const uint32_t h = ui.LoadMovie(4200, 0, nullptr, 1);
  CControllerManagerX360& m = CControllerManagerX360::GetInstance();
  m.ResetUserBindings();
  SUIMovieValue args[3] = {SUIMovieValue::Int(nScheme), SUIMovieValue::String(list.c_str()),
                           SUIMovieValue::String(name.c_str())};
  SUIMovieValue answer;
  ui.DispatchMovieMessage(h, bDevice ? 10035 : 10033, &answer, bDevice ? 3 : 2, args);

  const bool bRefused = args[1].bCut ||
                        (bDevice && (args[2].bCut || !IsBindingDeviceName(args[2].szText, sizeof(args[2].szText))));
  BindingSet parsed;
  ParseBindingList(args[1].szText, sizeof(args[1].szText), !bDevice, parsed);
  if (bRefused || nScheme == 3) {
    if (!m.m_planeKeys.empty() || !m.m_heliKeys.empty() || !m.m_gunnerKeys.empty() || !m.m_planeDevices.empty() ||
        !m.m_heliDevices.empty() || !m.m_gunnerDevices.empty())
      std::abort();
  } else if (bDevice && !parsed.empty()) {
    BindingSet stored;
    if (nScheme == 0) m.CopyPlaneDeviceSet(stored, args[2].szText);
    else if (nScheme == 1) m.CopyHeliDeviceSet(stored, args[2].szText);
    else m.CopyGunnerDeviceSet(stored, args[2].szText);
    if (stored != parsed) std::abort();
  }
  // What is written reads back as the same set.
  char szText[2048];
  if (FormatBindingList(parsed, -1, szText, sizeof(szText))) {
    BindingSet again;
    ParseBindingList(szText, sizeof(szText), false, again);
    if (again != parsed) std::abort();
  }
  m.ResetUserBindings();
  ui.Finalize();
  if (!COrv7UIMemory::IsEmpty()) std::abort();
  return 0;
}
