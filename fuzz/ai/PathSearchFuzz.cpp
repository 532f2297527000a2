// The path search over a random grid between a random start and goal: the first 24 bytes are the
// start and goal (x, y, z floats), the rest is the grid block. Whatever the bytes, the search ends
// with at most 64 waypoints; a found or partial route ends at the start.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/ai/bot/Pathfinding.h"

using namespace ORV;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 24) return 0;
  float af[6];
  std::memcpy(af, pData, sizeof(af));
  std::vector<uint8_t> block(pData + 24, pData + nSize);
  COrv7Pathfinding& path = COrv7Pathfinding::GetInstance();
  path.SetGrid(block.empty() ? nullptr : block.data(), block.size());
  const zylib::Vector4 s{af[0], af[1], af[2], 1.0f}, g{af[3], af[4], af[5], 1.0f};
  const COrv7PathfindingPath p = path.FindPath(s, g);
  if (p.GetCount() < 0 || p.GetCount() > COrv7PathfindingPath::kCapacity) std::abort();
  const int32_t nOutcome = path.GetLastOutcome();
  if ((nOutcome == 0 || nOutcome == 1) && p.GetCount() > 0 &&
      std::memcmp(p.Back(), &s, sizeof(float) * 3) != 0)
    std::abort();
  if (nOutcome >= 2 && p.GetCount() != 2) std::abort();
  path.SetGrid(nullptr, 0);
  return 0;
}
