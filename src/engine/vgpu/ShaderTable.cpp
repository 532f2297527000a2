/*
 * Fills a table of 850 shader ids and turns the small indices that draw code uses into ids to
 * apply. The variant and map calls add their base offset and end in SetShader, which looks the id
 * up, notes for the calling thread whether both programs exist, and applies it. FindMapShader goes
 * the other way, from id to map position. They share one atomic table pointer, so
 * CreateShaderTable has to run first; until then lookups give 0 and the set calls do nothing.
 */
#include "engine/vgpu/ShaderTable.h"

#include <atomic>
#include <new>

#include "engine/frontend/QxShader.h"

namespace VirtualGPU {
namespace {

constexpr uint32_t kSpecial[24] = {0x0E300000, 0x0E300006, 0x0E300007, 0x0E300008, 0x0E300009, 0x0E30000A,
                                   0x0E30000B, 0x0E300200, 0x0E300120, 0x0E300125, 0x0E300130, 0x0E300140,
                                   0x0E300150, 0x0E3E0000, 0x0E400000, 0x0E300900, 0x0E300300, 0x0E3F0000,
                                   0x0E250000, 0x0E251000, 0x0E252000, 0x0E253000, 0x0E253080, 0x0E254000};

constexpr uint32_t kVariantBase[89] = {
    0x0E208200, 0x0E208340, 0x0E208210, 0x0E208350, 0x0E208000, 0x0E208140, 0x0E208010, 0x0E208150, 0x0E20A000,
    0x0E20A140, 0x0E20C000, 0x0E20C140, 0x0E20C300, 0x0E20C540, 0x0E211020, 0x0E211160, 0x0E211030, 0x0E210000,
    0x0E211000, 0x0E211140, 0x0E211008, 0x0E211148, 0x0E211500, 0x0E211540, 0x0E211508, 0x0E211548, 0x0E210080,
    0x0E211080, 0x0E2111C0, 0x0E211088, 0x0E2111C8, 0x0E211580, 0x0E2115C0, 0x0E211588, 0x0E2115C8, 0x0E212000,
    0x0E213000, 0x0E214000, 0x0E215000, 0x0E215100, 0x0E215200, 0x0E216200, 0x0E216340, 0x0E217000, 0x0E218000,
    0x0E218200, 0x0E219000, 0x0E21A000, 0x0E21B000, 0x0E21B200, 0x0E21C000, 0x0E21C140, 0x0E21C008, 0x0E21C148,
    0x0E21C210, 0x0E21D000, 0x0E21E000, 0x0E220000, 0x0E220080, 0x0E220200, 0x0E224000, 0x0E225000, 0x0E225200,
    0x0E227000, 0x0E227200, 0x0E228000, 0x0E229000, 0x0E22A000, 0x0E22A140, 0x0E22A200, 0x0E22A340, 0x0E22D000,
    0x0E22C000, 0x0E22C140, 0x0E22C300, 0x0E22C540, 0x0E22E000, 0x0E22E200, 0x0E230000, 0x0E231000, 0x0E231140,
    0x0E232000, 0x0E233000, 0x0E235000, 0x0E235140, 0x0E236000, 0x0E237000, 0x0E237080, 0x0E238000};

// The ranges touch: 24 special ids, then 89 groups of 8 end at 24 + 712 = 736, where the 96 map
// entries begin. A group added to kVariantBase has to move kMapFirst as well.
constexpr uint32_t kVariantFirst = 24;
constexpr uint32_t kMapFirst = 736;
constexpr uint32_t kMapCount = 96;
constexpr uint32_t kMapBit22 = 0x400000u;

// Built once by the window thread; draw callbacks on the render thread read it.
std::atomic<CShaderTable*> g_pTable{nullptr};

}  // namespace

CShaderTable::~CShaderTable() = default;

CShaderTableX360::CShaderTableX360() {
  for (uint32_t i = 0; i < 24; ++i) m_auShaderId[i] = kSpecial[i];
  // The low three bits of each base are clear, so OR with 0 to 7 gives eight consecutive ids.
  // Group 2, variant 3 lands at index 43 with id 0x0E208213.
  for (uint32_t g = 0; g < 89; ++g)
    for (uint32_t v = 0; v < 8; ++v) m_auShaderId[kVariantFirst + 8 * g + v] = kVariantBase[g] | v;
  static const uint32_t kRowBits[3] = {0x00010000, 0x00410000, 0x00810000};
  for (uint32_t n = 0; n < kMapCount; ++n) {
    // For n = 37 the block is 1, the row 1 and the column 5, which gives 0x00410000 | 0x10 | 0x23
    // = 0x00410033.
    const uint32_t b = n / 24;
    const uint32_t r = (n % 24) / 8;
    const uint32_t c = n % 8;
    const uint32_t uBlock = ((b == 1 || b == 3) ? 0x10u : 0u) | ((b == 2 || b == 3) ? 0x40u : 0u);
    const uint32_t uColumn = (c < 4 ? 0u : 0x20u) | (2 * (c % 4) + 1);
    m_auShaderId[kMapFirst + n] = kRowBits[r] | uBlock | uColumn;
  }
}

void CreateShaderTable() {
  // The test and the store are separate steps, so creation belongs to one thread. A failed
  // allocation stores null, and a later call tries again.
  if (g_pTable.load(std::memory_order_acquire)) return;
  // The release store pairs with the acquire load in GetShaderTable: a thread that sees the
  // pointer also sees the filled ids.
  g_pTable.store(new (std::nothrow) CShaderTableX360(), std::memory_order_release);
}

const CShaderTable* GetShaderTable() { return g_pTable.load(std::memory_order_acquire); }

void ReleaseShaderTable() { delete g_pTable.exchange(nullptr, std::memory_order_acq_rel); }

namespace {
thread_local bool t_bShaderApplied = true;
}  // namespace

void SetShader(uint32_t nIndex) {
  const CShaderTable* p = GetShaderTable();
  // Leaving here does not touch t_bShaderApplied, so LastShaderApplied keeps its earlier answer.
  if (!p || nIndex >= kShaderTableSize) return;
  const uint32_t uId = p->m_auShaderId[nIndex];
  t_bShaderApplied = uId && QxShaderGetVertexShader(uId) && QxShaderGetPixelShader(uId);
  QxShaderApply(uId);
}

bool LastShaderApplied() { return t_bShaderApplied; }

uint32_t GetShaderId(uint32_t nIndex) {
  const CShaderTable* p = GetShaderTable();
  return p && nIndex < kShaderTableSize ? p->m_auShaderId[nIndex] : 0;
}

bool HasShader(uint32_t nIndex) {
  const uint32_t uId = GetShaderId(nIndex);
  return uId && QxShaderGetVertexShader(uId) && QxShaderGetPixelShader(uId);
}

void SetShaderVariant(uint32_t nGroup, uint32_t nVariant) {
  if (nGroup >= kShaderTableSize || nVariant >= kShaderTableSize) return;  // keeps the sum from wrapping
  // The variant is not held to 0 to 7: group 2 with variant 11 gives index 51, the same as group 3
  // with variant 3.
  SetShader(kVariantFirst + nGroup * 8 + nVariant);
}

void SetMapShader(uint32_t n) {
  // Without this test a huge n would wrap past zero to a valid index. Values from 114 to 849 pass
  // it, but SetShader then turns them away.
  if (n >= kShaderTableSize) return;
  SetShader(kMapFirst + n);
}

void FindMapShader(uint32_t uShaderId, int32_t* pIndex, int32_t* pFlag) {
  if (!pIndex || !pFlag) return;
  *pFlag = (uShaderId & kMapBit22) ? 1 : 0;
  *pIndex = 0;
  const CShaderTable* p = GetShaderTable();
  if (!p) return;
  // Row 1 ids are row 0 ids with bit 22 set, so they resolve to the row 0 entry: 0x00410033 gives
  // flag 1 and position 29. Position 0 can also mean that nothing matched.
  const uint32_t uKey = uShaderId & ~kMapBit22;
  for (uint32_t n = 0; n < kMapCount; ++n) {
    if (p->m_auShaderId[kMapFirst + n] == uKey) {
      *pIndex = static_cast<int32_t>(n);
      return;
    }
  }
}

}  // namespace VirtualGPU
