// A UI movie data item: the "VXR " header of a package's item 0, the movie file it names and
// the movie's texture atlas.
#pragma once
#include <cstdint>

#include "ui/UIData.h"
#include "ui/UITexture.h"

class CDplPackage;

class COrv7VexilData : public COrv7UIData {
public:
  static constexpr int32_t kType = 2;
  static constexpr uint32_t kHeaderSize = 24;

  COrv7VexilData() = default;
  // An item the data manager lists: its package, bytes and texture group; loaded at once when the
  // package holds a movie data file.
  COrv7VexilData(const CDplPackage* pPackage, const void* pData, uint32_t uSize, int32_t nTextureGroup)
      : m_pPackage(pPackage), m_pItem(pData), m_uItemSize(uSize), m_nTextureGroup(nTextureGroup) {
    if (pPackage) Load(pPackage, nTextureGroup);
  }
  ~COrv7VexilData() override { Release(); }

  // 0 on success; 1 for a null package, an item 0 that is missing, short or not tagged "VXR ",
  // a movie item that is missing, or a texture atlas that fails to load. Nothing is kept on
  // failure.
  int32_t Load(const CDplPackage* pPackage, int32_t nTextureArgument);
  int32_t GetType() const override { return kType; }
  int32_t GetValue() const { return m_nValue; }
  // The movie data id the package names (the header's first value).
  int32_t GetId() const override { return m_nValue; }
  int32_t GetTextureId() const override;
  void Release() override;

  const uint8_t* GetMovieBytes() const { return m_pMovie; }
  uint32_t GetMovieSize() const { return m_uMovieSize; }
  int32_t GetUpdatePriority() const { return m_nUpdatePriority; }
  int32_t GetDrawPriority() const { return m_nDrawPriority; }
  const COrv7UITexture& GetTextures() const { return m_textures; }
  const CDplPackage* GetPackage() const { return m_pPackage; }

private:
  const CDplPackage* m_pPackage = nullptr;
  const void* m_pItem = nullptr;
  uint32_t m_uItemSize = 0;
  int32_t m_nTextureGroup = -1;
  const uint8_t* m_pMovie = nullptr;
  uint32_t m_uMovieSize = 0;
  COrv7UITexture m_textures;
  int32_t m_nValue = 0;
  int32_t m_nUpdatePriority = 0;
  int32_t m_nDrawPriority = 0;
  // The atlas took a group of its own (a negative texture argument), released with it.
  bool m_bOwnGroup = false;
};
