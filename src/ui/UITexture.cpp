/*
 * Loads the textures of a UI package into numbered slots and answers rectangle look-ups that name
 * those slots. Load checks the header, takes a group id if needed and has CreateTexture fill each
 * slot with an id from the shared manager. GetRect reads the rectangle table straight from the
 * package's memory, so the package must stay alive until Release. Release hands the ids back for
 * other sets to use. A slot id of 0 means empty, which works because real ids start at 0x0E000000.
 */
#include "ui/UITexture.h"

#include <cstring>

#include "engine/frontend/QxTexture.h"
#include "engine/system/QtxrPack.h"
#include "file/dpl/DplPackage.h"

namespace {
constexpr uint32_t kHeaderSize = 20;
uint32_t Read32(const uint8_t* p) {
  // Builds the value from little-endian bytes, so the pointer needs no alignment: 14 00 00 00
  // reads as 20.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// True when count entries of 12 bytes at offset lie inside an item of uSize bytes.
bool TableFits(uint32_t uOffset, uint32_t uCount, uint32_t uSize) {
  // The 64-bit sum keeps a huge count from wrapping round to a small end. Offset 20 with 3 entries
  // needs 56 bytes.
  const uint64_t uEnd = uint64_t{uOffset} + uint64_t{uCount} * COrv7UITexture::kEntrySize;
  return uEnd <= uSize;
}
}  // namespace

COrv7UITextureIDManager& COrv7UITextureIDManager::Get() {
  static COrv7UITextureIDManager s_manager;
  return s_manager;
}

void COrv7UITextureIDManager::Reset() {
  // The mutex is not recursive and each public method but Get takes it, so none of them may call
  // another while holding it.
  std::lock_guard<std::mutex> lock(m_lock);
  m_groups.clear();
  m_textures.clear();
  for (uint32_t i = 0; i < kGroupCapacity; ++i) m_groups.push_back(kFirstGroupId + static_cast<int32_t>(i));
  for (uint32_t i = 0; i < kTextureCapacity; ++i) m_textures.push_back(static_cast<int32_t>(kFirstTextureId + i));
}

int32_t COrv7UITextureIDManager::AllocGroupId() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_groups.empty()) return -1;
  const int32_t n = m_groups.front();
  // Ids leave at the front and return at the back, so a freed id is reused only after those
  // already waiting.
  m_groups.pop_front();
  return n;
}

void COrv7UITextureIDManager::FreeGroupId(int32_t nGroup) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_groups.size() >= kGroupCapacity) return;
  m_groups.push_back(nGroup);
  // Drops an id equal to its neighbour, so a group freed twice in a row is queued once.
  for (size_t i = 1; i < m_groups.size();) {
    if (m_groups[i] == m_groups[i - 1]) m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
}

int32_t COrv7UITextureIDManager::AllocTextureId() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_textures.empty()) return -1;
  const int32_t n = m_textures.front();
  m_textures.pop_front();
  return n;
}

void COrv7UITextureIDManager::FreeTextureId(int32_t nId) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_textures.size() >= kTextureCapacity) return;
  m_textures.push_back(nId);
}

uint32_t COrv7UITextureIDManager::GetFreeGroupCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return static_cast<uint32_t>(m_groups.size());
}

uint32_t COrv7UITextureIDManager::GetFreeTextureCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return static_cast<uint32_t>(m_textures.size());
}

COrv7UITexture::COrv7UITexture() = default;

// Gives back the texture ids only; the group and its id need a Release call first.
COrv7UITexture::~COrv7UITexture() { FreeSlots(); }

void COrv7UITexture::CreateTexture(uint32_t uSlot, void* pPack, uint32_t uPackSize, void* pData,
                                   uint32_t uDataSize) {
  if (uSlot >= kSlots) return;
  const int32_t nId = COrv7UITextureIDManager::Get().AllocTextureId();
  m_auId[uSlot] = static_cast<uint32_t>(nId);
  // Relocation has to come before the walk and the creation below, which both work on the pack it
  // has processed.
  if (pPack && pData) QxTextureRelocatePack(pPack, uPackSize, pData, uDataSize);
  // The page's size, from the pack's first entry.
  QX::Texture::QtxrWalker w;
  QX::Texture::QtxrEntry e;
  if (pPack && w.Begin(pPack, uPackSize, pData, uDataSize) == 0 && w.Next(&e) == 1) {
    m_auWidth[uSlot] = e.nWidth;
    m_auHeight[uSlot] = e.nHeight;
  }
  const int32_t nResult = nId < 0 ? -1
                                  : QxTextureCreateFromPack(pPack, uPackSize, static_cast<uint32_t>(nId), 1,
                                                            static_cast<uint32_t>(m_nGroup), pData, uDataSize);
  if (nResult >= 0) {
    if (static_cast<int32_t>(uSlot) > m_nHighest) m_nHighest = static_cast<int32_t>(uSlot);
    return;
  }
  // A failed creation returns its id at once and leaves the slot empty, so the pool does not
  // shrink.
  if (nId >= 0) COrv7UITextureIDManager::Get().FreeTextureId(nId);
  m_auId[uSlot] = 0;
}

int32_t COrv7UITexture::Load(const CDplPackage* pPackage, int32_t nGroup) {
  if (!pPackage || pPackage->GetItemCount() == 0) return 1;
  const uint8_t* pHeader = static_cast<const uint8_t*>(pPackage->GetItemData(0));
  const uint32_t uHeaderSize = pPackage->GetItemSize(0);
  if (!pHeader || uHeaderSize < kHeaderSize) return 1;
  // The two header kinds differ in where textures are found: "UIID" has a table of item indexes,
  // while "UITX" keeps one sub-package per texture under item 1.
  const bool bTables = std::memcmp(pHeader, "UIID", 4) == 0;
  if (!bTables && std::memcmp(pHeader, "UITX", 4) != 0) return 1;
  const uint32_t uTexCount = Read32(pHeader + 4), uTexOffset = Read32(pHeader + 8);
  const uint32_t uRectCount = Read32(pHeader + 12), uRectOffset = Read32(pHeader + 16);
  if (!TableFits(uRectOffset, uRectCount, uHeaderSize)) return 1;
  // The texture table is checked only for "UIID", since the other kind never reads it.
  if (bTables && !TableFits(uTexOffset, uTexCount, uHeaderSize)) return 1;
  const CDplPackage* pSets = bTables ? nullptr : (pPackage->GetItemCount() > 1 ? pPackage->GetSubPackage(1) : nullptr);
  if (!bTables && !pSets) return 1;

  // Members change only from here on, so a rejected package leaves the object as it was.
  m_pPackage = pPackage;
  m_pHeader = pHeader;
  m_pRects = pHeader + uRectOffset;
  m_uRectCount = uRectCount;
  m_nGroup = nGroup < 0 ? COrv7UITextureIDManager::Get().AllocGroupId() : nGroup;
  const uint32_t uItems = pPackage->GetItemCount();
  if (bTables) {
    for (uint32_t j = 0; j < uTexCount && j < kSlots; ++j) {
      const uint8_t* e = pHeader + uTexOffset + j * kEntrySize;
      // Each entry begins with the item index of the pack and then that of its data; an index
      // outside the package becomes a null pointer.
      const uint32_t uPack = Read32(e), uData = Read32(e + 4);
      void* pPack = uPack < uItems ? pPackage->GetItemData(uPack) : nullptr;
      void* pData = uData < uItems ? pPackage->GetItemData(uData) : nullptr;
      CreateTexture(j, pPack, pPack ? pPackage->GetItemSize(uPack) : 0, pData,
                    pData ? pPackage->GetItemSize(uData) : 0);
    }
  } else {
    const uint32_t uSets = pSets->GetItemCount();
    for (uint32_t i = 0; i < uSets && i < kSlots; ++i) {
      const CDplPackage* pSet = pSets->GetSubPackage(i);
      // A missing set leaves its slot unused instead of moving later ones down, because rectangles
      // refer to slots by number.
      if (!pSet) continue;
      const uint32_t uCount = pSet->GetItemCount();
      void* pPack = uCount > 0 ? pSet->GetItemData(0) : nullptr;
      void* pData = uCount > 1 ? pSet->GetItemData(1) : nullptr;
      CreateTexture(i, pPack, pPack ? pSet->GetItemSize(0) : 0, pData, pData ? pSet->GetItemSize(1) : 0);
    }
  }
  // Success means the header was accepted; single textures may still have failed, and GetHandle
  // shows which.
  return 0;
}

void COrv7UITexture::GetRect(uint32_t uIndex, SUIRect* pOut) const {
  // The slot limit applies to rectangles too, so an index of 512 or more is refused even if the
  // table is longer.
  if (!pOut || !m_pPackage || uIndex >= kSlots || uIndex >= m_uRectCount) return;
  const uint8_t* r = m_pRects + uIndex * kEntrySize;
  pOut->x = Read16(r);
  pOut->y = Read16(r + 2);
  pOut->w = Read16(r + 4);
  pOut->h = Read16(r + 6);
  const uint32_t uSlot = Read32(r + 8);
  // An empty or out-of-range slot gives id 0 here, whereas GetHandle answers 0xFFFFFFFF for it.
  pOut->uTextureId = uSlot < kSlots ? m_auId[uSlot] : 0;
}

uint32_t COrv7UITexture::GetHandle(uint32_t uIndex) const {
  if (uIndex >= kSlots || m_auId[uIndex] == 0) return 0xFFFFFFFFu;
  return m_auId[uIndex];
}

bool COrv7UITexture::GetPageSize(uint32_t uIndex, uint32_t* pWidth, uint32_t* pHeight) const {
  if (uIndex >= kSlots || m_auWidth[uIndex] == 0 || m_auHeight[uIndex] == 0) return false;
  if (pWidth) *pWidth = m_auWidth[uIndex];
  if (pHeight) *pHeight = m_auHeight[uIndex];
  return true;
}

void COrv7UITexture::FreeSlots() {
  for (uint32_t i = 0; i < kSlots; ++i) m_auWidth[i] = m_auHeight[i] = 0;
  for (int32_t i = static_cast<int32_t>(kSlots) - 1; i >= 0; --i) {
    if (m_auId[i] == 0) continue;
    COrv7UITextureIDManager::Get().FreeTextureId(static_cast<int32_t>(m_auId[i]));
    m_auId[i] = 0;
  }
}

void COrv7UITexture::Release(bool bReleaseGroup) {
  if (bReleaseGroup && m_nGroup >= 0) {
    // The engine group goes before the ids are returned; the other way round, another set could
    // take an id whose texture still exists.
    QxTextureReleaseGroup(static_cast<uint32_t>(m_nGroup));
    COrv7UITextureIDManager::Get().FreeGroupId(m_nGroup);
    // Without bReleaseGroup the group id is kept, so a later Release can still free it.
    m_nGroup = -1;
  }
  FreeSlots();
  m_nHighest = 0;
  m_pPackage = nullptr;
  m_pHeader = m_pRects = nullptr;
  m_uRectCount = 0;
}
