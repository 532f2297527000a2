// The game's command line: the input's bytes cut at zero bytes into arguments (the first the
// program). "+connect_lobby" must be found exactly when it is argument 1 and an argument
// follows, and a short plain id must read as its decimal value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameStartup.h"
#include "win32/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < nSize && args.size() < 64; ++i) {
    if (pData[i] == 0) args.emplace_back();
    else args.back() += char(pData[i]);
  }
  bool bPlain = true;  // printable ASCII only: the arguments come back unchanged
  for (const std::string& a : args)
    for (char c : a) bPlain &= c >= 0x20 && c < 0x7f;
  win32sim::SetCommandLine(args);
  uint64_t nId = ~0ull;
  const bool bFound = ParseConnectLobby(&nId);
  if (bPlain && !args[0].empty() && args[0].find_first_of(" \t\"") == std::string::npos) {
    const bool bExpected = args.size() > 2 && args[1] == "+connect_lobby";
    if (bFound != bExpected) std::abort();
    if (bFound && args[2].size() < 100 && nId != std::strtoull(args[2].c_str(), nullptr, 10)) std::abort();
  }
  if (!bFound && nId != ~0ull) std::abort();
  return 0;
}
