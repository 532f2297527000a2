/*
 * Reads item 0 of a package as a header of little-endian integers and follows the two indexes at
 * offsets 16 and 20 to the movie bytes and the atlas. Header and movie stay inside the package and
 * are only pointed at, so they last no longer than its item data. Release drops the movie and the
 * textures.
 */
#include "ui/VexilData.h"

#include <cstring>

#include "file/dpl/DplPackage.h"

namespace {
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
}  // namespace

int32_t COrv7VexilData::Load(const CDplPackage* pPackage, int32_t nTextureArgument) {
  if (!pPackage) return 1;
  const auto* pHeader = static_cast<const uint8_t*>(pPackage->GetItemData(0));
  const uint32_t uSize = pPackage->GetItemSize(0);
  if (!pHeader || uSize < kHeaderSize || std::memcmp(pHeader, "VXR ", 4) != 0) return 1;
  const int32_t nMovieItem = ReadI32(pHeader + 16);
  const int32_t nAtlas = ReadI32(pHeader + 20);
  if (nMovieItem < 0) return 1;
  const auto* pMovie = static_cast<const uint8_t*>(pPackage->GetItemData(static_cast<uint32_t>(nMovieItem)));
  const uint32_t uMovieSize = pMovie ? pPackage->GetItemSize(static_cast<uint32_t>(nMovieItem)) : 0;
  if (!pMovie || uMovieSize == 0) return 1;
  // The header and movie checks come first, so a package they refuse leaves an earlier load as it
  // was.
  Release();
  // A negative index means no atlas; GetTextureId then answers m_nTextureGroup.
  if (nAtlas >= 0) {
    const CDplPackage* pAtlas = pPackage->GetSubPackage(static_cast<uint32_t>(nAtlas));
    // Set before the atlas loads, because Release reads it on the failure path too.
    m_bOwnGroup = nTextureArgument < 0;
    if (!pAtlas || m_textures.Load(pAtlas, nTextureArgument) != 0) {
      Release();
      return 1;
    }
  }
  m_pPackage = pPackage;
  m_pItem = pHeader;
  m_uItemSize = uSize;
  m_nValue = ReadI32(pHeader + 4);
  m_nUpdatePriority = ReadI32(pHeader + 8);
  m_nDrawPriority = ReadI32(pHeader + 12);
  m_pMovie = pMovie;
  m_uMovieSize = uMovieSize;
  return 0;
}

int32_t COrv7VexilData::GetTextureId() const {
  return m_textures.IsLoaded() ? static_cast<int32_t>(m_textures.GetId()) : m_nTextureGroup;
}

void COrv7VexilData::Release() {
  m_pMovie = nullptr;
  m_uMovieSize = 0;
  m_textures.Release(m_bOwnGroup);
  m_bOwnGroup = false;
}
