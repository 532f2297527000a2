// The game's command-line options.
#include <cstdlib>
#include <cstdint>
#include <string_view>

#include "app/GameStartup.h"
#include "win32/misc.h"

bool ParseConnectLobby(uint64_t* pLobbyId) {
  int nArgs = 0;
  LPWSTR* ppArgs = CommandLineToArgvW(GetCommandLineW(), &nArgs);
  if (!ppArgs) return false;
  bool bFound = false;
  if (nArgs > 2 && std::u16string_view(ppArgs[1]) == u"+connect_lobby") {
    // At most 100 bytes; an id that does not fit or does not parse gives 0.
    char szId[100] = {};
    if (WideCharToMultiByte(CP_ACP, 0, ppArgs[2], -1, szId, sizeof(szId), nullptr, nullptr) <= 0) szId[0] = 0;
    szId[sizeof(szId) - 1] = 0;
    *pLobbyId = std::strtoull(szId, nullptr, 10);
    bFound = true;
  }
  LocalFree(ppArgs);
  return bFound;
}
