/*
 * Links the models of a package to their texture sets and keeps a fixed table of texture packs
 * with the groups their textures were created in. A package has 2k + 1 items: the texture pack,
 * then k models, then k texture sets in the same order. Register links and fills a free entry,
 * CreatePendingTextures makes the textures, and Unregister or Release gives the group back and
 * frees the entry. Entries hold pointers into the package, so it must outlive them.
 */
#include "engine/model/ModelTextureManager.h"

#include <cstring>

#include "engine/frontend/QxTexture.h"
#include "file/dpl/DplPackage.h"

namespace {

constexpr uint32_t kLinkOffset = 32;     // the model's word that takes the offset to its texture set
constexpr uint32_t kMinModelSize = 36;   // that word, and the 8-byte tail with the texture id

void WriteU32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t ReadU32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Every present model item long enough, and every link offset representable.
bool CheckModels(const CDplPackage& pkg, uint32_t k) {
  for (uint32_t i = 1; i <= k; ++i) {
    const uint8_t* pModel = static_cast<const uint8_t*>(pkg.GetItemData(i));
    // An absent model is allowed and skipped, and so is an absent texture set.
    if (!pModel) continue;
    if (pkg.GetItemSize(i) < kMinModelSize) return false;
    if (const uint8_t* pSet = static_cast<const uint8_t*>(pkg.GetItemData(k + i))) {
      const ptrdiff_t d = pSet - pModel;
      if (d < INT32_MIN || d > INT32_MAX) return false;
    }
  }
  return true;
}

// The offset counts from the model's start, not from the word that holds it. A set 64 bytes before
// its model is stored as 0xFFFFFFC0. A model without a set keeps the word it has.
void LinkModels(const CDplPackage& pkg, uint32_t k) {
  for (uint32_t i = 1; i <= k; ++i) {
    uint8_t* pModel = static_cast<uint8_t*>(pkg.GetItemData(i));
    const uint8_t* pSet = static_cast<const uint8_t*>(pkg.GetItemData(k + i));
    if (pModel && pSet) WriteU32(pModel + kLinkOffset, static_cast<uint32_t>(static_cast<int32_t>(pSet - pModel)));
  }
}

}  // namespace

// An all-zero entry is what FindEntry takes as free.
COrv7ModelTextureManager::COrv7ModelTextureManager() { std::memset(m_aEntries, 0, sizeof(m_aEntries)); }

COrv7ModelTextureManager::~COrv7ModelTextureManager() { ReleaseAll(); }

bool COrv7ModelTextureManager::Create() {
  if (!s_pInstance) s_pInstance = new COrv7ModelTextureManager();
  return s_pInstance != nullptr;
}

void COrv7ModelTextureManager::Destroy() {
  delete s_pInstance;
  s_pInstance = nullptr;
}

// Gives -1 when the table is full, or when the package's created entry comes before the first free
// one. An entry that has a package but no textures yet is passed over.
int32_t COrv7ModelTextureManager::FindEntry(const CDplPackage* pPackage) const {
  for (int32_t i = 0; i < kEntryCount; ++i) {
    const Entry& e = m_aEntries[i];
    if (e.bCreated && e.pPackage == pPackage) return -1;
    if (!e.bCreated && !e.pPackage) return i;
  }
  return -1;
}

int32_t COrv7ModelTextureManager::Register(const CDplPackage* pPackage, uint32_t* pIds, int32_t nMaxIds) {
  if (!pPackage) return 0;
  const int32_t nEntry = FindEntry(pPackage);
  if (nEntry < 0) return 0;
  // Done before the entry is filled, so a refused package leaves the table as it was.
  if (!LinkPackageModels(pPackage, pIds, nMaxIds)) return 0;
  Entry& e = m_aEntries[nEntry];
  e.pTexturePack = pPackage->GetItemData(0);
  e.nTexturePackSize = pPackage->GetItemSize(0);
  e.pPackage = pPackage;
  e.uIdBase = QxTextureGetIdBase();
  return 1;
}

int32_t COrv7ModelTextureManager::LinkPackageModels(const CDplPackage* pPackage, uint32_t* pIds, int32_t nMaxIds) {
  if (!pPackage) return 0;
  const uint32_t n = pPackage->GetItemCount();
  // Seven items give k = 3, with models 1 to 3 and sets 4 to 6. A single item, the pack alone,
  // passes with k = 0.
  if ((n & 1) == 0) return 0;
  const uint32_t k = n / 2;
  // All models are checked before the first write, so a refused package is not left half linked.
  if (!CheckModels(*pPackage, k)) return 0;
  LinkModels(*pPackage, k);
  int32_t nWritten = 0;
  for (uint32_t i = 1; i <= k && pIds && nWritten < nMaxIds; ++i) {
    const uint8_t* pModel = static_cast<const uint8_t*>(pPackage->GetItemData(i));
    if (!pModel) continue;
    // The texture id is the first word of the model's last 8 bytes, at byte 92 of a 100-byte
    // model. Skipped models leave no gap, so a position in pIds need not match the item number.
    pIds[nWritten++] = QxTextureGetIdBase() + ReadU32(pModel + pPackage->GetItemSize(i) - 8);
  }
  return 1;
}

void COrv7ModelTextureManager::CreateTextures(int32_t nEntry, int32_t nGroup) {
  if (nEntry < 0 || nEntry >= kEntryCount) return;
  Entry& e = m_aEntries[nEntry];
  QxTextureCreateFromPack(e.pTexturePack, e.nTexturePackSize, 0, 0, static_cast<uint32_t>(nGroup));
  // Kept because textures are released by group number.
  e.nGroup = nGroup;
  e.bCreated = 1;
}

// Takes in all entries still waiting with a pack, not just the latest, and puts them in the same
// group.
void COrv7ModelTextureManager::CreatePendingTextures(int32_t nGroup) {
  for (int32_t i = 0; i < kEntryCount; ++i)
    if (!m_aEntries[i].bCreated && m_aEntries[i].pTexturePack) CreateTextures(i, nGroup);
}

// The result is true even when the package is refused; in that case no textures are created.
bool COrv7ModelTextureManager::RegisterAndCreate(const CDplPackage* pPackage, int32_t nGroup) {
  if (Register(pPackage, nullptr, 0)) CreatePendingTextures(nGroup);
  return true;
}

// Takes a pack without linking any models and creates its textures at once. Does nothing when all
// entries are already created.
void COrv7ModelTextureManager::AddTexturePack(const void* pPack, uint32_t nPackSize, int32_t nGroup) {
  for (int32_t i = 0; i < kEntryCount; ++i) {
    if (m_aEntries[i].bCreated) continue;
    m_aEntries[i].pTexturePack = pPack;
    m_aEntries[i].nTexturePackSize = nPackSize;
    CreateTextures(i, nGroup);
    return;
  }
}

void COrv7ModelTextureManager::ReleaseEntry(Entry& e, int32_t nUnlink) {
  QxTextureReleaseGroup(static_cast<uint32_t>(e.nGroup));
  if (nUnlink && e.uIdBase != 0 && e.pPackage) LinkModels(*e.pPackage, e.pPackage->GetItemCount() / 2);
  // Clearing the created flag and the package is what makes the slot free again, so it comes after
  // their last use above.
  e.pTexturePack = nullptr;
  e.nTexturePackSize = 0;
  e.bCreated = 0;
  e.pPackage = nullptr;
  e.uIdBase = 0;
}

// Entries whose textures are not created yet stay, even if they were meant for this group.
void COrv7ModelTextureManager::Unregister(int32_t nGroup, int32_t nUnlink) {
  for (Entry& e : m_aEntries)
    if (e.bCreated && e.nGroup == nGroup) ReleaseEntry(e, nUnlink);
}

void COrv7ModelTextureManager::Release(int32_t nEntry, int32_t nUnlink) {
  if (nEntry < 0 || nEntry >= kEntryCount || !m_aEntries[nEntry].bCreated) return;
  ReleaseEntry(m_aEntries[nEntry], nUnlink);
}

// Passes 0 for nUnlink, so the packages are not touched; the destructor relies on this call.
void COrv7ModelTextureManager::ReleaseAll() {
  for (Entry& e : m_aEntries)
    if (e.bCreated) ReleaseEntry(e, 0);
}
