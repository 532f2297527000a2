// The model texture manager: up to 256 registered model packages, each linking its model items
// to their texture sets and creating its texture pack in the engine under a texture group.
#pragma once
#include <cstddef>
#include <cstdint>

class CDplPackage;

class COrv7ModelTextureManager {
public:
  static constexpr int32_t kEntryCount = 256;

  struct Entry {
    const void* pTexturePack;
    uint32_t nTexturePackSize;
    const CDplPackage* pPackage;
    uint8_t bCreated;
    int32_t nGroup;
    uint32_t uIdBase;
  };

  // Makes the manager when none exists; whether one exists.
  static bool Create();
  static void Destroy();
  // Null when none exists.
  static COrv7ModelTextureManager* GetInstance() { return s_pInstance; }

  virtual ~COrv7ModelTextureManager();

  // 1 when the package (odd item count: texture pack, k models, k texture sets) is registered; up to
  // nMaxIds texture ids of its models go to pIds. 0 for a null or even package, no free entry, or a
  // model item too short for the words written into it.
  int32_t Register(const CDplPackage* pPackage, uint32_t* pIds, int32_t nMaxIds);
  // The linking of Register without an entry: 1 when the package's models were linked and up to
  // nMaxIds of their texture ids (from the current id base) went to pIds, else 0.
  static int32_t LinkPackageModels(const CDplPackage* pPackage, uint32_t* pIds, int32_t nMaxIds);
  void CreatePendingTextures(int32_t nGroup);
  bool RegisterAndCreate(const CDplPackage* pPackage, int32_t nGroup);
  void CreateTextures(int32_t nEntry, int32_t nGroup);
  void AddTexturePack(const void* pPack, uint32_t nPackSize, int32_t nGroup);
  // Releases every created entry of the group; with unlink the models' texture-set links are set
  // again. The models' id words are left as they are (registration never shifts them).
  void Unregister(int32_t nGroup, int32_t nUnlink);
  void Release(int32_t nEntry, int32_t nUnlink);
  void ReleaseAll();

  const Entry& GetEntry(int32_t i) const { return m_aEntries[i]; }

private:
  COrv7ModelTextureManager();
  int32_t FindEntry(const CDplPackage* pPackage) const;
  void ReleaseEntry(Entry& e, int32_t nUnlink);

  Entry m_aEntries[kEntryCount];
  static inline COrv7ModelTextureManager* s_pInstance = nullptr;
};
