// Writes QSXR shader packs. A description is text, one statement a line ('#' comments):
//   shader ID [ID ...] [novertex] [nopixel]
// (each further ID gets a copy of the shader: the same parameters and programs)
//   vertex|pixel NAME KIND REGISTER [key=SEMANTIC] [count=N] [listonly|codeonly] [= V V ...]
// KIND is vector, scalar, matrix (4x4, row-major), matrixRxC (row-major R rows, C columns),
// cmatrixRxC (column-major), sampler or float4texture (a texture object). A parameter is in the
// entry's parameter list and in the code's constant table unless listonly or codeonly says
// otherwise; count is the list item's value count (4 for vectors, 16 for matrices, 0 for
// samplers by default; 0 = not a registered constant); the values (floats) are its initial
// values, zero-padded to 16.
//   vs INSTRUCTION | ps INSTRUCTION
// lines are the shader's vertex and pixel programs in shader model 3.0 assembly (QsxrAsm.h);
// a kind without lines gets a two-instruction stand-in program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qsxr {

struct Param {
  bool bPixel = false;
  std::string name;
  std::string semantic;
  uint32_t nClass = 1;  // 0 scalar, 1 vector, 2 row-major matrix, 3 column-major, 4 object
  uint32_t nType = 3;   // 3 float, 5 texture, 10..14 samplers
  uint32_t nRows = 1, nColumns = 4;
  uint32_t nRegister = 0;
  uint32_t nCount = 4;
  bool bInList = true;
  bool bInCode = true;
  std::vector<float> values;
};

struct Shader {
  uint32_t nId = 0;
  bool bVertex = true;
  bool bPixel = true;
  std::vector<Param> params;
  // Assembled programs (no version or end token); empty: the stand-in program.
  std::vector<uint32_t> vertexCode, pixelCode;
  // Further ids of the description's statement (expanded into copies by ParseDescription).
  std::vector<uint32_t> sharedIds;
};

// Shader model 3.0 code of the kind with a constant table of the constants (a few
// instructions, then the end token).
// With pBody, the program is those instruction tokens.
std::vector<uint8_t> BuildCode(bool bPixel, const std::vector<Param>& constants,
                               const std::vector<uint32_t>* pBody = nullptr);
std::vector<uint8_t> BuildPack(const std::vector<Shader>& shaders);
// False and a message naming the line on a bad description.
bool ParseDescription(const std::string& text, std::vector<Shader>* pOut, std::string* pError);
// Reads a description file and builds its pack; false and a message ("cannot read PATH" or
// "PATH: line ...") otherwise.
bool BuildPackFromFile(const char* pszDescription, std::vector<uint8_t>* pPack, std::string* pError);

// Entry layout the pack uses (offsets from the pack's start), for tests that damage packs.
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kEntryHeaderSize = 32;

}  // namespace qsxr
