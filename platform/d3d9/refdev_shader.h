// The reference device's shader model 3.0 interpreter. A token stream is checked and decoded
// once (ParseShader); a vertex program then runs up to 16 vertices at a time, a pixel program
// up to four 2x2 quads at a time (each quad four lanes, so that texture reads see the rate of
// their coordinates and dsx/dsy work); each instruction runs for all lanes of the run at once. Every register index is checked against its file when the stream is decoded,
// relative indices are bounded when they run, and a run stops after kMaxShaderSteps
// instructions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace refdev {

constexpr uint32_t kMaxShaderSteps = 1u << 16;  // instructions of one vertex or quad
constexpr int kVertexInputs = 16;
constexpr int kVertexOutputs = 12;
constexpr int kPixelInputs = 10;
constexpr int kQuad = 4;    // lanes of a 2x2 quad: (0, 0), (1, 0), (0, 1), (1, 1)
constexpr int kLanes = 16;  // lanes of a run: four quads, or up to 16 vertices

// A semantic of a declared input or output: D3DDECLUSAGE value and usage index.
struct Semantic {
  uint8_t nUsage = 0;
  uint8_t nIndex = 0;
  bool operator==(const Semantic& o) const { return nUsage == o.nUsage && nIndex == o.nIndex; }
};

struct ShaderProgram;

// Null and a message when the stream is not a whole, well-formed program of its kind (truncated,
// a register out of its file, an undeclared input, output or sampler, unbalanced flow control,
// a call to a missing label, an unknown instruction).
std::shared_ptr<const ShaderProgram> ParseShader(const uint32_t* pCode, size_t nDwords, bool bPixel,
                                                 std::string* pError);

// Declared inputs (register -> semantic; nUsage 0xFF when not declared) and outputs.
struct ShaderSignature {
  Semantic inputs[16];
  bool inputDeclared[16] = {};
  Semantic outputs[kVertexOutputs];
  bool outputDeclared[kVertexOutputs] = {};
  uint32_t nSamplerMask = 0;  // samplers declared
  uint8_t samplerType[16] = {};  // 2 = 2D, 3 = cube, 4 = volume
  bool bUsesPos = false, bUsesFace = false, bWritesDepth = false;
  bool bKills = false;         // has texkill
  bool bWithinBudget = true;   // straight code that always ends before kMaxShaderSteps
  bool bWritesColour0 = false; // every run writes all of oC0 in every lane (translated straight code)
  uint8_t inputRead[16] = {};  // the components of each input some instruction may read
};
const ShaderSignature& Signature(const ShaderProgram& program);

// Texture reads: coordinates of every lane, the lanes' gradients (screen x and y) when known,
// an explicit level (texldl) or a bias (texldb). Writes a colour per lane.
class ISampler {
public:
  virtual void Sample(uint32_t nSampler, const float (*coord)[4], int nLanes, const float* ddx, const float* ddy,
                      const float* lod, const float* bias, float (*out)[4]) = 0;
  // True when the sampler's reads do not depend on the gradients (one level, one filter): a pixel
  // program's quads may then be read in one call with any quad's gradients.
  virtual bool GradientFree(uint32_t nSampler) {
    (void)nSampler;
    return false;
  }
  // A pixel program's plain read of every lane of whole quads (no bias, no level, no projection;
  // each quad's gradients the differences of its lanes' coordinates) with the coordinates and
  // colours channel by channel as the program's registers hold them; false where it has no such
  // read (out is then not to be read), and the caller reads through Sample.
  virtual bool SampleLanes(uint32_t nSampler, const float (*coord)[kLanes], int nLanes, float (*out)[kLanes]) {
    (void)nSampler, (void)coord, (void)nLanes, (void)out;
    return false;
  }

protected:
  ~ISampler() = default;
};

struct ShaderRun {
  const float* pConstants = nullptr;  // float4 registers
  uint32_t nConstants = 0;
  ISampler* pSampler = nullptr;
  // Inputs [register][component][lane], the lanes side by side; outputs of a vertex program or
  // the colours and depth of a pixel program.
  float inputs[16][4][kLanes] = {};
  float outputs[kVertexOutputs][4][kLanes] = {};  // vertex: o#; pixel: oC0..3 in 0..3
  float depth[kLanes] = {};
  float pos[4][kLanes] = {};  // vPos
  float face = 1.0f;          // vFace
  uint32_t nKilled = 0;       // lanes texkill removed
  bool bBudgetHit = false;    // the run stopped at kMaxShaderSteps
};

// Runs the program over nLanes lanes (vertices, or for a pixel program quads of four lanes, 4q to
// 4q + 3: lanes outside the primitive run as helpers for the gradients).
void RunShader(const ShaderProgram& program, ShaderRun* pRun, int nLanes);
// A program without flow control, predicates or relative indices is translated once, when it is
// parsed, into steps decoded ahead (each a specialised function with its registers, swizzles and
// modifiers resolved), which RunShader runs; others run in the interpreter.
bool IsTranslated(const ShaderProgram& program);
// The same run through the interpreter whatever the program: the reference the steps must match
// bit for bit.
void InterpretShader(const ShaderProgram& program, ShaderRun* pRun, int nLanes);

}  // namespace refdev
