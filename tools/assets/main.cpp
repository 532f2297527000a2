// assetimport: the asset importers from standard formats into the game's packages.
//   assetimport --textures <list.txt> <pack.qtxr> <images.qtxd>   PNG textures (TextureImport.h)
// A refused input prints the file and line or offset and exits 2; nothing is written then.
#include <cstdio>
#include <cstring>

#include "TextureImport.h"

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--textures") == 0) return assets::ImportTextures(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: assetimport --textures <list.txt> <pack.qtxr> <images.qtxd>\n");
  return 2;
}
