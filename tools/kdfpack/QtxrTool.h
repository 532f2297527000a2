// The QTXR writer of kdfpack: a texture pack (kind 2, layout 12) and its separate image
// block of "DDS " images, from a text description.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One texture of a pack: its id, size, format ("A8R8G8B8", "L8", "A8", "DXT1" or "DXT5") and
// levels; its image is the texels given (the levels' bytes in order, first to last; what they
// leave is filled) or the fill byte.
struct QtxrTexture {
  uint32_t nId = 0;
  uint32_t nWidth = 0, nHeight = 0;
  std::string format;
  uint32_t nLevels = 1;
  uint32_t nFill = 0;
  std::vector<uint8_t> texels;
};

// The pack and its image block; false for a format it does not know or more texels than the
// levels hold.
bool BuildQtxrPack(const std::vector<QtxrTexture>& textures, std::vector<uint8_t>* pPack,
                   std::vector<uint8_t>* pData);

// Returns the process exit code.
int WriteQtxrPack(const char* pszPack, const char* pszData, const char* pszDescription);
