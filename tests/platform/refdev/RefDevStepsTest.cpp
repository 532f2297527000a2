// Programs translated into steps give the interpreter's bytes: every output, depth and kill of a
// run, for the built-in shaders and a table of programs over the instructions, modifiers,
// swizzles, masks and files the steps take, on lanes holding awkward values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "d3d9/refdev.h"
#include "d3d9/refdev_shader.h"
#include "qsxr/QsxrAsm.h"
#include "qsxr/QsxrWriter.h"

namespace {

// Texels that are a plain function of the coordinates, level and gradients, so that the two
// runs' reads can differ only where their requests differ.
class CFakeSampler final : public refdev::ISampler {
public:
  // Each argument of the request enters the sum, so a wrong sampler, coordinate, gradient, lod or
  // bias shows up in the outputs. A null pointer adds a fixed non-zero value instead, which tells
  // "none given" apart from zeros. Gradients are shared by all lanes, while lod and bias are per
  // lane. Only ddx is tested, so ddy must be given whenever ddx is.
  void Sample(uint32_t nSampler, const float (*coord)[4], int nLanes, const float* ddx, const float* ddy,
              const float* lod, const float* bias, float (*out)[4]) override {
    for (int l = 0; l < nLanes; ++l)
      for (int c = 0; c < 4; ++c)
        out[l][c] = coord[l][c] * 0.75f + static_cast<float>(nSampler) + (ddx ? ddx[c] - ddy[c] : 0.25f) +
                    (lod ? lod[l] : 0.5f) + (bias ? bias[l] : 0.125f);
  }
};

// Shared by the whole process and never reset: the values a program gets depend on the draws made
// before it, so running one test alone feeds it other numbers than a full run does.
uint32_t g_seed = 7;
float Next() {
  g_seed = g_seed * 1103515245u + 12345u;
  static const float kOdd[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-30f, -3e30f, std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  // The low bits of a generator with a power-of-two modulus repeat after short periods, so the
  // lowest eight are dropped.
  const uint32_t r = g_seed >> 8;
  // About one draw in eight is an awkward value. The index comes from r / 8 because r % 8 is
  // already known to be zero here: r = 16 gives index 2, which is 1.0f.
  if (r % 8 == 0) return kOdd[(r / 8) % 9];
  // Spans -10 to 10 in steps of 0.001: r = 12501 gives 2501 / 1000 = 2.501. The cast to signed
  // comes before the subtraction, which would otherwise wrap for remainders below 10000.
  return static_cast<float>(static_cast<int32_t>(r % 20001) - 10000) / 1000.0f;
}

// Draws a new set of inputs for one run. The constants are borrowed, not copied, so the caller's
// buffer must outlive the run.
void Fill(refdev::ShaderRun* pRun, const float* pConstants) {
  for (auto& reg : pRun->inputs)
    for (auto& comp : reg)
      for (float& x : comp) x = Next();
  for (auto& comp : pRun->pos)
    for (float& x : comp) x = Next();
  for (float& x : pRun->depth) x = Next();
  // The face is only ever -1 or 1; a drawn NaN or negative zero compares as not below zero and
  // gives 1.
  pRun->face = Next() < 0 ? -1.0f : 1.0f;
  pRun->pConstants = pConstants;
  // Fewer registers than the caller's buffer holds. The matrix case relies on this edge: its m3x4
  // at c220 takes four rows and ends on c223, the last one counted, while its operands at c254
  // start past the count.
  pRun->nConstants = 224;
}

// The same bits; any NaN matches any NaN (which operand's NaN an operation passes on is the
// compiler's choice of operand order, in both runs).
bool Same(float a, float b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  // Comparing bits tells 0.0 from -0.0, which == would accept as equal.
  return std::memcmp(&a, &b, 4) == 0;
}

// Runs the program both ways over the same inputs and lane counts; compares the bytes.
void ExpectSameRuns(const refdev::ShaderProgram& prog, const std::string& name) {
  // One set of constants serves every lane count and round of a program; the inputs are drawn
  // again each round.
  std::vector<float> constants(256 * 4);
  for (float& c : constants) c = Next();
  CFakeSampler sampler;
  // Counts that are multiples of four and counts that are not, so code that handles lanes in
  // groups also meets a partly filled group.
  for (int nLanes : {16, 12, 8, 4, 3, 1}) {
    for (int round = 0; round < 4; ++round) {
      auto a = std::make_unique<refdev::ShaderRun>();
      Fill(a.get(), constants.data());
      a->pSampler = &sampler;
      // The copy must come after the inputs and sampler are set and before either run. Taken after
      // RunShader it would hand the interpreter the first run's results, and an output that one
      // side failed to write could still compare equal.
      auto b = std::make_unique<refdev::ShaderRun>(*a);
      refdev::RunShader(prog, a.get(), nLanes);
      refdev::InterpretShader(prog, b.get(), nLanes);
      // Lanes past the run's are nobody's: only the run's lanes of each output are compared.
      for (int o = 0; o < refdev::kVertexOutputs; ++o)
        for (int c = 0; c < 4; ++c)
          for (int l = 0; l < nLanes; ++l)
            EXPECT_TRUE(Same(a->outputs[o][c][l], b->outputs[o][c][l]))
                << name << ": output " << o << "." << c << " lane " << l << " of " << nLanes << ": "
                << a->outputs[o][c][l] << " against " << b->outputs[o][c][l];
      for (int l = 0; l < nLanes; ++l) EXPECT_TRUE(Same(a->depth[l], b->depth[l])) << name;
      // Compared whole, not lane by lane, so both runs must also agree on it when the lane count
      // is short.
      EXPECT_EQ(a->nKilled, b->nKilled) << name;
      EXPECT_EQ(a->bBudgetHit, b->bBudgetHit) << name;
    }
  }
}

// Wraps a body of instruction tokens into full shader code and parses it. The code buffer dies on
// return, so the program must not keep pointers into it. A failure is recorded with EXPECT, since
// ASSERT cannot be used in a function that returns a value; callers must test the pointer before
// using it.
std::shared_ptr<const refdev::ShaderProgram> Parse(bool bPixel, const std::vector<uint32_t>& body) {
  const std::vector<uint8_t> code = qsxr::BuildCode(bPixel, {}, &body);
  std::string error;
  auto p = refdev::ParseShader(reinterpret_cast<const uint32_t*>(code.data()), code.size() / 4, bPixel, &error);
  EXPECT_TRUE(p) << error;
  return p;
}

// Assembles text lines and hands the tokens to Parse. An assembly error is recorded but does not
// stop the call, so Parse then works on whatever the body holds.
std::shared_ptr<const refdev::ShaderProgram> Program(bool bPixel, const std::vector<std::string>& lines) {
  std::vector<uint32_t> body;
  std::string error;
  EXPECT_TRUE(qsxr::Assemble(bPixel, lines, &body, &error)) << error;
  return Parse(bPixel, body);
}

// One row of the table. Pixel rows leave out the common declarations, which the test puts in
// front; vertex rows must join kVertexDcl themselves.
struct Case {
  const char* pszName;
  bool bPixel;
  // The answer expected from IsTranslated; rows with false are still run and compared.
  bool bTranslated;
  std::vector<std::string> lines;
};

// The sampler numbers are apart on purpose of the comparison: the fake sampler adds the number to
// its texels, so reading s0 in place of s3 shifts the result by 3.
const std::vector<std::string> kPixelDcl = {"dcl_texcoord0 v0", "dcl_texcoord1 v1", "dcl_color v2", "dcl_2d s0",
                                            "dcl_2d s3"};
const std::vector<std::string> kVertexDcl = {"dcl_position v0", "dcl_texcoord0 v1", "dcl_color v2",
                                             "dcl_position o0",  "dcl_texcoord0 o1", "dcl_color o2"};

// The first list is taken by value, so the shared declaration lists are left unchanged.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Only outputs, depth and kills are compared, so a new row must carry its intermediate results
// into an output register. That is why the rows end in chains of adds: in the first one r8 to r12
// are summed into r0 and then moved to oC0.
std::vector<Case> Cases() {
  // Several rows write a register they also read, which goes wrong if components are stored before
  // all sources are read. For mul r0, r0.yzxw, r0 with r0 = (1, 2, 3, 4) the result is (2, 6, 3,
  // 16); had x been stored first, z would become 2 * 3 = 6. The m3x3 that writes r0 from r0 is the
  // same trap across matrix rows.
  return {
      {"arithmetic", true, true,
       {"def c5, 1, -2, 0.5, 0", "add r0, v0, c1", "sub r1, v1.yxwz, -c2", "mul r2, r0_abs, v2", "mad r3, r0, r1, r2",
        "lrp r4, v0.x, r1, r2", "cmp r5, -v1, r3, c5", "min r6, r4, r5", "max r7, r6.zzyx, 1-v2", "slt r8, r7, c5",
        "sge r9, v0_bias, v1_bx2", "frc r10, v0_x2", "abs r11, -v1_abs", "sgn r12, r3, r0, r1",
        "add r0, r0, r12", "add r0, r0, r11", "add r0, r0, r10", "add r0, r0, r9", "add r0, r0, r8",
        "mov oC0, r0", "mov_sat oC1, r7", "mov oC2.xz, r4.wyzx", "mov oC3.y, r5"}},
      {"reductions", true, true,
       {"dp3 r0, v0, v1", "dp4 r1.x, v0.wzyx, -c3", "dp2add r1.y, v1, v2, c4.z", "rcp r1.z, v0.y", "rsq r1.w, v1.x",
        "exp r2.x, v2.x", "log r2.y, v2.w", "pow r2.z, v0.x, v1.w", "expp r2.w, v1.z", "logp r3.x, v2.y",
        "nrm r4, v2", "lit r5, v1", "dst r6, v0, v1", "crs r7.xyz, v0, v1", "sincos r8.xy, v2.z",
        "mad oC0, r0, r1, r2", "add r9, r4, r5", "add r9, r9, r6", "add r9, r9, r7", "add_sat oC1, r9, r8",
        "mov oC2, r3.x"}},
      {"matrices in place", false, true,
       Join(kVertexDcl, {"defi i1, 3, -1, 7, 2", "defi i2, 5, 6, -8, 1", "m4x4 o0, v0, c0", "mov r0, v1", "m3x3 r4.xyz, r0, r0",
                                             "m3x2 r6.xy, v2, i1", "m3x3 r0.xyz, r0, c4", "m4x3 r1.xyz, v2, c8",
                                             "m3x4 r2, v1, c220", "m3x2 r3.xy, v2, c254", "add r0, r0, r1",
                                             "mul r0, r0.yzxw, r0", "add o1, r0, r2", "mov o2, r3", "m4x4 r5, v0, c254", "add r5, r3, r5",
                                             "add r4, r4, r6", "add o2, r4, r5"})},
      {"vertex constants", false, true,
       Join(kVertexDcl, {"def c30, 2, 3, 4, 5", "defi i1, 3, -1, 7, 2", "defb b2, true",
                                             "mov r0, c30.wzyx", "add r0, r0, i1", "mul r1, r0, b2",
                                             "mad o0, v0, c1, r1", "mov_sat o1, -c30", "mov o2, b3"})},
      {"textures and gradients", true, true,
       {"dcl vPos.xy", "dcl vFace", "texld r0, v0, s0", "texldp r1, v1, s3", "texldb r2, v2, s0", "texldl r3, v0.yxzw, s3",
        "dsx r4, v1", "dsy r5, r0", "texldd r6, v0, s0, r4, r5", "add r7, vPos.xyxy, vFace", "mul r7, r7, r6",
        "add r0, r0, r1", "add r0, r0, r2", "texld r1, r1, s3", "texld_sat r8.yw, v2.zwxy, s3", "add r0, r0, r8",
        "add r0, r0, r1", "mad oC0, r3, r7, r0", "mov oC1.zw, r6.xxxy", "texld_sat oC2.xz, v0, s0", "texld r9.xz, v1, s0",
        "add oC3, r9, r8"}},
      {"kills and depth", true, true,
       {"add r1, v0, c1", "texkill r1", "add r0, v1, c2", "texkill r0.xy", "mov oDepth, r0.z", "mul oC0, r0, v2"}},
      {"saturated depth", true, true, {"mov_sat oDepth, v1.w", "mov oC0, v2"}},
      {"writes over their own sources", true, true,
       {"dcl vFace", "def c6, -0.5, 2, 0, 1", "mov r0, v0", "add r0, r0.yzxw, r0.wxyz", "mad_sat r1, r0.zxyw, c6, r0",
        "mov r1.yw, r1.xxzz", "dp3_sat r0.xw, r0, r1", "mul r2, r1_bx2, -c6.yxwz", "rcp_sat r2.z, r2.x",
        "mul_sat oC0, r0, r1", "add_sat oC1, -c7, v1_abs", "mad oC2, -vFace, r2, 1-c6", "max oC3, c2_x2, r2"}},
      {"flow control stays interpreted", true, false,
       {"defi i0, 3, 0, 1, 0", "mov r0, c0", "loop aL, i0", "add r0, r0, v0", "endloop", "mov oC0, r0"}},
      {"predicates stay interpreted", true, false, {"setp_gt p0, v0, c0", "(p0) mov r0, v1", "mov oC0, r0"}},
      {"relative constants stay interpreted", false, false,
       Join(kVertexDcl, {"mova a0.x, v1.x", "mov o0, c[a0.x + 2]", "mov o1, v1", "mov o2, v2"})},
  };
}

TEST(RefDevSteps, TranslatedProgramsGiveTheInterpretersBytes) {
  for (const Case& c : Cases()) {
    std::vector<std::string> lines = c.bPixel ? kPixelDcl : std::vector<std::string>{};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    auto prog = Program(c.bPixel, lines);
    ASSERT_TRUE(prog) << c.pszName;
    // Without this check a program that silently stayed interpreted could pass the comparison
    // without exercising any steps.
    EXPECT_EQ(refdev::IsTranslated(*prog), c.bTranslated) << c.pszName;
    ExpectSameRuns(*prog, c.pszName);
  }
}

TEST(RefDevSteps, BuiltInShadersAreTranslatedAndGiveTheInterpretersBytes) {
  // Counted so that an empty directory fails the test instead of passing with nothing compared.
  int nPrograms = 0;
  // Entries are not filtered by name, so each one placed directly in this directory must parse as
  // a description. The iteration order is unspecified, and with it which random inputs a shader
  // receives.
  for (const auto& entry : std::filesystem::directory_iterator(ORV_FRONTEND_SHADERS)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<qsxr::Shader> shaders;
    std::string error;
    ASSERT_TRUE(qsxr::ParseDescription(text.str(), &shaders, &error)) << entry.path() << ": " << error;
    for (const qsxr::Shader& s : shaders) {
      for (bool bPixel : {false, true}) {
        auto prog = Parse(bPixel, bPixel ? s.pixelCode : s.vertexCode);
        ASSERT_TRUE(prog) << entry.path();
        EXPECT_TRUE(refdev::IsTranslated(*prog)) << entry.path() << (bPixel ? " pixel" : " vertex");
        ExpectSameRuns(*prog, entry.path().filename().string());
        ++nPrograms;
      }
    }
  }
  EXPECT_GT(nPrograms, 0);
}

}  // namespace

namespace {

// Narrow channels read as their quotient v / (2^bits - 1), bit for bit, for every value.
TEST(RefDevTexels, NarrowChannelsReadAsTheirQuotients) {
  std::vector<uint8_t> l8(256);
  for (int i = 0; i < 256; ++i) l8[i] = static_cast<uint8_t>(i);
  refdev::Surface s{l8.data(), l8.size(), 256, 256, 1, D3DFMT_L8};
  for (uint32_t i = 0; i < 256; ++i) {
    float v[4];
    refdev::ReadTexel(s, i, 0, v);
    // The expected value is a true division; multiplying by a rounded reciprocal can differ in the
    // last bit and would fail the comparison.
    const float want = static_cast<float>(i) / 255.0f;
    EXPECT_EQ(std::memcmp(&v[0], &want, 4), 0) << i;
  }
  std::vector<uint16_t> w(65536);
  for (uint32_t i = 0; i < 65536; ++i) w[i] = static_cast<uint16_t>(i);
  // Both surfaces view the same words as 256 by 256 texels with 512 bytes a row, so texel (x, y)
  // holds the word y * 256 + x.
  refdev::Surface r{reinterpret_cast<uint8_t*>(w.data()), w.size() * 2, 512, 256, 256, D3DFMT_R5G6B5};
  refdev::Surface a{reinterpret_cast<uint8_t*>(w.data()), w.size() * 2, 512, 256, 256, D3DFMT_A4R4G4B4};
  // The stride of 7 skips words but still brings each channel through all of its values. For i =
  // 65534, texel (254, 255), red and green are full, blue is 30 / 31 and the second format's alpha
  // is 15 / 15.
  for (uint32_t i = 0; i < 65536; i += 7) {
    float v[4], u[4];
    refdev::ReadTexel(r, i % 256, i / 256, v);
    refdev::ReadTexel(a, i % 256, i / 256, u);
    const float want[3] = {static_cast<float>(i >> 11) / 31.0f, static_cast<float>((i >> 5) & 63) / 63.0f,
                           static_cast<float>(i & 31) / 31.0f};
    const float want4 = static_cast<float>(i >> 12) / 15.0f;
    EXPECT_EQ(std::memcmp(v, want, 12), 0) << i;
    EXPECT_EQ(std::memcmp(&u[3], &want4, 4), 0) << i;
  }
}

}  // namespace

namespace {

// A pixel program that writes all of oC0 on every run needs no cleared colour; one that writes
// part of it, or only under flow control, still does.
TEST(RefDevSteps, WholeColourWritesAreKnownFromTheSteps) {
  const std::vector<std::string> dcl = {"dcl_texcoord0 v0"};
  // Neither write covers the register alone; the masks have to be added up over the instructions.
  auto whole = Program(true, Join(dcl, {"mov oC0.xy, v0", "mov oC0.zw, v0"}));
  auto part = Program(true, Join(dcl, {"mov oC0.xyz, v0"}));
  // b0 is defined as true, so the write would happen, yet a write inside a branch does not count
  // as certain.
  auto flow = Program(true, Join(dcl, {"defb b0, true", "if b0", "mov oC0, v0", "endif"}));
  ASSERT_TRUE(whole && part && flow);
  EXPECT_TRUE(refdev::Signature(*whole).bWritesColour0);
  EXPECT_FALSE(refdev::Signature(*part).bWritesColour0);
  EXPECT_FALSE(refdev::Signature(*flow).bWritesColour0);
}

}  // namespace

namespace {

// A four-colour block's third and fourth colours, (2 e0 + e1) / 3 and (e0 + 2 e1) / 3, for every
// pair of channel values, bit for bit.
TEST(RefDevTexels, BlockThirdColoursForEveryChannelPair) {
  // 64 covers the six-bit green channel; five-bit red and blue go through their values twice.
  constexpr uint32_t kBlocks = 64;  // a row of blocks per first value, a column per second
  std::vector<uint8_t> bits(kBlocks * kBlocks * 16, 0);
  for (uint32_t i = 0; i < kBlocks; ++i)
    for (uint32_t j = 0; j < kBlocks; ++j) {
      uint8_t* b = &bits[(static_cast<size_t>(j) * kBlocks + i) * 16];
      // The index becomes all three channels at once: i = 40 gives green 40 and red and blue 40 &
      // 31 = 8.
      const uint16_t c0 = static_cast<uint16_t>(((i & 31) << 11) | (i << 5) | (i & 31));
      const uint16_t c1 = static_cast<uint16_t>(((j & 31) << 11) | (j << 5) | (j & 31));
      // The first eight bytes of a DXT3 block hold alpha and stay zero; the two end colours
      // follow, then two index bits per texel, lowest first.
      std::memcpy(b + 8, &c0, 2);
      std::memcpy(b + 10, &c1, 2);
      b[12] = 2 | (3 << 2);  // texel (0, 0) the third colour, (1, 0) the fourth
    }
  // The pitch counts bytes per row of blocks, not of texels: 64 * 16 = 1024. DXT3 uses the
  // four-colour palette whatever the order of its end colours, so pairs with c0 <= c1 can be
  // tested too; DXT1 would switch to three colours there.
  refdev::Surface s{bits.data(), bits.size(), kBlocks * 16, kBlocks * 4, kBlocks * 4, D3DFMT_DXT3};
  for (uint32_t i = 0; i < kBlocks; ++i)
    for (uint32_t j = 0; j < kBlocks; ++j) {
      float third[4], fourth[4];
      refdev::ReadTexel(s, i * 4, j * 4, third);
      refdev::ReadTexel(s, i * 4 + 1, j * 4, fourth);
      const uint32_t a[3] = {i & 31, i, i & 31}, b[3] = {j & 31, j, j & 31};
      for (int c = 0; c < 3; ++c) {
        const float m = c == 1 ? 63.0f : 31.0f;
        const float e0 = static_cast<float>(a[c]) / m, e1 = static_cast<float>(b[c]) / m;
        // The form of the expression matters, since an equal formula such as e0 + (e1 - e0) / 3
        // may round differently. With i = 63 and j = 0 the ends are 1 and 0, giving 2 / 3 and 1 /
        // 3.
        const float want3 = (2.0f * e0 + e1) / 3.0f, want4 = (e0 + 2.0f * e1) / 3.0f;
        EXPECT_EQ(std::memcmp(&third[c], &want3, 4), 0) << i << " " << j << " " << c;
        EXPECT_EQ(std::memcmp(&fourth[c], &want4, 4), 0) << i << " " << j << " " << c;
      }
    }
}

}  // namespace

namespace {

// The inputs' components a pixel program may read: only those are computed for its lanes.
TEST(RefDevSteps, InputComponentsReadAreKnownFromTheProgram) {
  const std::vector<std::string> dcl = {"dcl_texcoord0 v0", "dcl_texcoord1 v1", "dcl_color v2", "dcl_2d s0"};
  auto prog = Program(true, Join(dcl, {"texld r0, v0.yxyx, s0", "mad r1, v1.z, c0, r0", "add r1, r1, v2.w",
                                       "mov oC0, r1"}));
  auto rows = Program(true, Join(dcl, {"m3x3 r0.xyz, c0, v0.xyzz", "mov oC0, r0"}));
  // The register behind v[aL] is chosen while running, so all sixteen count as read in full,
  // although the loop makes two passes and names only x.
  auto rel = Program(true, Join(dcl, {"defi i0, 2, 0, 1, 0", "mov r0, c0", "loop aL, i0", "add r0, r0, v[aL].x",
                                      "endloop", "mov oC0, r0"}));
  ASSERT_TRUE(prog && rows && rel);
  // One mask per input register, with bit 0 for x up to bit 3 for w, taken after the swizzle:
  // v0.yxyx can reach only x and y, hence 1 + 2 = 3.
  const uint8_t* read = refdev::Signature(*prog).inputRead;
  EXPECT_EQ(read[0], 3);  // x and y
  EXPECT_EQ(read[1], 4);  // z
  EXPECT_EQ(read[2], 8);  // w
  EXPECT_EQ(read[3], 0);
  const uint8_t* matrix = refdev::Signature(*rows).inputRead;  // a matrix's rows: the registers after
  EXPECT_EQ(matrix[0], 7);
  EXPECT_EQ(matrix[1], 7);
  EXPECT_EQ(matrix[2], 7);
  EXPECT_EQ(matrix[3], 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(refdev::Signature(*rel).inputRead[i], 15) << i;
}

}  // namespace
