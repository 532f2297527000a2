// A small movie for the text and path fuzz targets: a root sprite and a text field definition
// (id 2, 100 by 20, bound to "v"), built with the movie writer.
#pragma once
#include <cstdint>
#include <vector>

#include "vxbmovie/VxbWriter.h"

namespace vexil_fuzz {

inline std::vector<uint8_t> FieldMovie() {
  static const char kText[] = R"(header
chunk StringTable
  u32 4
  str ""
  str "hello"
  str "v"
  str "f"
chunk ColorTable
  u32 1
  i16 18 52 86 256
chunk RectTable
  u32 1
  f32 0 0 100 20
chunk FontTable
  u32 1
  u32 0 3 0 0
  bytes 00 00 00 00
chunk ContentBegin
  u32 0
chunk MovieProperties
  u32 0 0 0
  u32 1
  u32 0
  u32 2
  u16 0 0
  f32 30 0 0 640 480
chunk DefinitionCounts
  u32 0 0 1 0 1 0 0 0
chunk DefineSprite
  u32 1 0 0 0 1 0
  u16 4 0
chunk ShowFrame
  u32 0 0
chunk DefineEditText
  u32 2 0 1 0 0 0 2 0
  u8 0 0
  u16 0
  u8 0 0 0 0 0 0 0 0
  f32 12 1 2 3 2
chunk End
)";
  std::vector<uint8_t> out;
  vxbmovie::BuildMovie(kText, out);
  return out;
}

}  // namespace vexil_fuzz
