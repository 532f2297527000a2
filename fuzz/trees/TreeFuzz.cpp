// The tree generator over outside bytes: the input starts with five 16-bit lengths that cut the
// rest into the type map, placement blocks A and B, the free block and the tree fields of an
// environment record (laid at byte 0x554 of a zeroed record). Every byte the generator hands
// out is read back, so a read outside a block shows under the sanitizer.
#include <cstdint>
#include <vector>

#include "common/FuzzInput.h"
#include "game/map/trees/TreeGenerator.h"
#include "game/map/trees/TreeParameters.h"

namespace {

using fuzzinput::Touch;
using fuzzinput::TouchBytes;

const uint8_t* Data(const std::vector<uint8_t>& v) { return v.empty() ? nullptr : v.data(); }
uint32_t Size(const std::vector<uint8_t>& v) { return static_cast<uint32_t>(v.size()); }

void TouchBuffer(const STreeInstanceBuffer* p, uint32_t uElement) {
  if (!p) return;
  for (const STreeInstanceList& l : p->aList)
    if (l.uCount) TouchBytes(l.pData, static_cast<size_t>(l.uCount) * uElement);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> items = fuzzinput::Split(data, size, 5);
  std::vector<uint8_t> record(kTreeEnvironmentSize, 0);
  for (size_t i = 0; i < items[4].size() && 0x554 + i < record.size(); ++i) record[0x554 + i] = items[4][i];
  uint32_t auWords[83] = {};
  FillTreeParameterRecord(record.data(), Size(record), auWords);
  STreeLightBlock light{};
  STreeModelLight model{};
  ReadTreeLight(record.data(), Size(record), &light, &model);
  TouchBytes(&light, sizeof(light));

  COrv7TreeGenerator g;
  g.SetBlocks(Data(items[0]), Size(items[0]), Data(items[1]), Size(items[1]), Data(items[2]), Size(items[2]),
              Data(items[3]), Size(items[3]), auWords);
  for (int run = 0; run < 2; ++run) {
    g.Generate();
    for (uint32_t u = 0; u < g.GetItemCount(COrv7TreeGenerator::kTile); ++u) {
      const STreeTile* t = g.GetTile(u);
      TouchBytes(t->auType, sizeof(t->auType));
      TouchBuffer(t->pBuffer, 4);
    }
    for (int32_t b = COrv7TreeGenerator::kBlockA; b <= COrv7TreeGenerator::kFree; ++b) {
      const uint32_t uElement = b == COrv7TreeGenerator::kFree ? 16 : 4;
      for (uint32_t u = 0; u < g.GetItemCount(b); ++u) {
        const STreeListItem* p = g.GetList(b, u);
        for (int32_t k = 0; k < COrv7TreeGenerator::kKinds; ++k)
          if (p->apData[k]) TouchBytes(p->apData[k], static_cast<size_t>(p->auCount[k]) * uElement);
        TouchBuffer(p->pBuffer, uElement);
      }
    }
    for (int32_t c = 0; c < COrv7TreeGenerator::kCells; ++c)
      for (int32_t b = 0; b < 4; ++b) fuzzinput::g_uSink = fuzzinput::g_uSink + g.GetItemIndex(b, c);
    for (int32_t n = 0; n < 3; ++n) TouchBytes(g.GetHeader(n), COrv7TreeGenerator::kHeaderBytes);
    Touch(&g.m_fWidth, 4);
  }
  return 0;
}
