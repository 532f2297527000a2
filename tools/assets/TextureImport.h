// The PNG texture importer: a texture list (one texture a line, "ID FILE FORMAT [LEVELS]") into a
// texture pack and its image block. FORMAT is A8R8G8B8 (uncompressed), DXT1 (opaque colour,
// through libsquish) or DXT5 (colour and interpolated alpha, through the project's block
// encoder); LEVELS is the mip count (0 or absent: down to 1 x 1), each level a box filter of the
// one before.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PngImage.h"
#include "QtxrTool.h"

namespace assets {

// How DXT1 blocks pick their two colours (libsquish): range fit (the colours' principal axis,
// fast; the demo build's) or cluster fit (a search over the texels' orderings: lower error, about
// twice the time).
enum class ColourFit { kRange, kCluster };

// The mip chain's texels of an image in the format (levels as QtxrTexture holds them); false
// with a message for a format the importer does not write or a block format whose sides are not
// multiples of 4. DXT1 through libsquish with the fit; DXT5 through the project's block encoder.
bool EncodeTexture(const RgbaImage& image, const std::string& format, uint32_t nLevels, const std::string& name,
                   QtxrTexture* pOut, std::string* pError, ColourFit fit = ColourFit::kRange);

// Reads the list and its PNG files (paths relative to the list's folder) into textures; errors
// name the list's file and line, or the PNG and its offset.
// With pLines, each texture's line in the list.
bool ReadTextureList(const std::string& listPath, const std::string& text, std::vector<QtxrTexture>* pOut,
                     std::string* pError, std::vector<int>* pLines = nullptr, ColourFit fit = ColourFit::kRange);

// The whole import: list in, pack and image block out, both or neither; returns the exit code.
int ImportTextures(const char* pszList, const char* pszPack, const char* pszData, ColourFit fit = ColourFit::kRange);

}  // namespace assets
