// assetimport: the asset importers from standard formats into the game's packages.
//   assetimport --textures [--cluster-fit] <list.txt> <pack.qtxr> <images.qtxd>
//                                                                  PNG textures (TextureImport.h;
//                                                                  DXT1 by range fit, or cluster fit)
//   assetimport --terrain <terrain.txt> <prefix>                   a terrain (TerrainImport.h)
// A refused input prints the file and line or offset and exits 2; an output that cannot be written
// (a missing folder, a full disk) exits 1. Nothing is written then.
#include <cstdio>
#include <cstring>

#include "TerrainImport.h"
#include "TextureImport.h"

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--textures") == 0) return assets::ImportTextures(argv[2], argv[3], argv[4]);
  if (argc == 6 && std::strcmp(argv[1], "--textures") == 0 && std::strcmp(argv[2], "--cluster-fit") == 0)
    return assets::ImportTextures(argv[3], argv[4], argv[5], assets::ColourFit::kCluster);
  if (argc == 4 && std::strcmp(argv[1], "--terrain") == 0) return assets::ImportTerrainFiles(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: assetimport --textures [--cluster-fit] <list.txt> <pack.qtxr> <images.qtxd>\n"
               "       assetimport --terrain <terrain.txt> <prefix>\n");
  return 2;
}
