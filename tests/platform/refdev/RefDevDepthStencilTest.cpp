// The depth and stencil tests of a D24S8 surface, before the pixel program and after it, drawn
// straight through the rasterizer over memory the test holds, against the rules worked out pixel
// by pixel here: every stencil function and operation, masks, both faces of two-sided stencil, the
// depth functions and writes, on a surface whose texels hold every kind of depth and stencil
// value. The scissor leaves the edge quads half outside, so that quads inside it and quads across
// it are both checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "d3d9/refdev.h"
#include "d3d9/refdev_shader.h"
#include "qsxr/QsxrAsm.h"
#include "qsxr/QsxrWriter.h"

namespace depthstenciltest {

// Both sizes are even, so the target divides into whole 2 x 2 quads, and a scissor one pixel in
// from a side cuts through the quads along it.
constexpr uint32_t kW = 12, kH = 10;

// Goes from assembly lines to token body, to code bytes, to the parsed program that DrawState
// points at. A failure is reported without stopping and may return null, so callers assert on the
// result before they use it. The caller's shared pointer has to outlive the draws, which are given
// the raw pointer.
std::shared_ptr<const refdev::ShaderProgram> Pixel(const std::vector<std::string>& lines) {
  std::vector<uint32_t> body;
  std::string error;
  EXPECT_TRUE(qsxr::Assemble(true, lines, &body, &error)) << error;
  const std::vector<uint8_t> code = qsxr::BuildCode(true, {}, &body);
  auto p = refdev::ParseShader(reinterpret_cast<const uint32_t*>(code.data()), code.size() / 4, true, &error);
  EXPECT_NE(p, nullptr) << error;
  return p;
}

// The D3DCMP numbers, 1 for never to 8 for always. The order of the operands matters: a is the
// incoming value or the reference and b the stored one, so function 2 with reference 3 passes over
// a stored 5 and fails over a stored 2.
bool Cmp(DWORD func, uint32_t a, uint32_t b) {
  switch (func) {
    case 1: return false;
    case 2: return a < b;
    case 3: return a == b;
    case 4: return a <= b;
    case 5: return a > b;
    case 6: return a != b;
    case 7: return a >= b;
    default: return true;
  }
}

// The D3DSTENCILOP numbers on one byte. 4 and 5 stop at 255 and 0, while 7 and 8 wrap: the
// unsigned 0 - 1 masked to a byte gives 255. Operation 1, keep, falls to the default. The write
// mask is applied by the caller, not here.
uint32_t Op(DWORD op, uint32_t v, uint32_t ref) {
  switch (op) {
    case 2: return 0;
    case 3: return ref;
    case 4: return v < 255 ? v + 1 : 255;
    case 5: return v > 0 ? v - 1 : 0;
    case 6: return ~v & 255;
    case 7: return (v + 1) & 255;
    case 8: return (v - 1) & 255;
    default: return v;
  }
}

// A comparison, then the operations for a stencil failure, a depth failure and a pass of both.
struct Faces {
  DWORD func, fail, zfail, pass;
};

// One combination of states. The ccw set counts only when bTwoSided is on and the quad is drawn
// reversed; otherwise cw governs both windings.
struct Case {
  bool bStencil;
  Faces cw, ccw;
  bool bTwoSided;
  uint32_t ref, mask, writeMask;
  bool bZ, bZWrite;
  DWORD zFunc;
};

// The stages a draw's pixels go through: the program may kill (so its tests come after it), an
// alpha test that passes every pixel (the same), and the colour written whole or in part.
enum class Stage { kEarly, kKillWhole, kKillPart, kAlphaTest, kNoProgramAlphaTest };

// Calls the rasterizer directly over two vectors, then works out every pixel again from a copy of
// the depth surface taken before the draw. Each case runs through all five stages and both
// windings, and the expected values do not depend on the stage, so tests made before the program
// and after it must agree.
TEST(RefDevDepthStencil, QuadsTestAndWriteAsThePixelByPixelRules) {
  // This array goes straight to the rasterizer, with no device to fill in defaults, so states the
  // draw needs are given here: solid fill, no culling, a blend of one and zero, and an alpha
  // function that passes everything.
  DWORD states[D3DRS_STATE_COUNT] = {};
  states[D3DRS_ZENABLE] = TRUE;
  states[D3DRS_FILLMODE] = 3;
  states[D3DRS_SHADEMODE] = 2;
  states[D3DRS_SRCBLEND] = 2;
  states[D3DRS_DESTBLEND] = 1;
  states[D3DRS_CULLMODE] = 1;
  states[D3DRS_ALPHAFUNC] = 8;
  states[D3DRS_BLENDOP] = states[D3DRS_BLENDOPALPHA] = 1;
  states[D3DRS_SCISSORTESTENABLE] = TRUE;
  DWORD samplers[D3DSAMPLER_SLOTS][D3DSAMP_STATE_COUNT] = {};
  const D3DVERTEXELEMENT9 position = {0, 0, 3, 0, 9, 0};  // float4, transformed position
  // Corners at -0.5 and size - 0.5 cover every pixel centre of the target. Depth is 0 throughout.
  const float front[4][4] = {{-0.5f, -0.5f, 0, 1}, {kW - 0.5f, -0.5f, 0, 1}, {-0.5f, kH - 0.5f, 0, 1},
                             {kW - 0.5f, kH - 0.5f, 0, 1}};
  // The same rectangle with left and right swapped in each row of the strip. It covers the same
  // pixels with the opposite winding, so a difference between the two draws can come only from the
  // face.
  const float back[4][4] = {{front[1][0], front[1][1], 0, 1}, {front[0][0], front[0][1], 0, 1},
                            {front[3][0], front[3][1], 0, 1}, {front[2][0], front[2][1], 0, 1}};
  // c0 is the colour written. Its red, green and blue are not zero, so a pixel that was written
  // can be told from the zeroed target even when the write mask leaves alpha out.
  float constants[224 * 4] = {1.0f, 0.5f, 0.25f, 1.0f};
  const auto plain = Pixel({"mov oC0, c0"});
  // texkill discards a pixel when a component among x, y and z is below zero. These are exactly 0,
  // so no pixel is dropped, yet the program contains a kill and the stencil and depth writes have
  // to wait for it.
  const auto kills = Pixel({"def c1, 0, 0, 0, 1", "mov r0, c1", "texkill r0", "mov oC0, c0"});
  ASSERT_TRUE(plain && kills);

  // Every stencil function and operation in each place, on both faces; the depth functions with
  // and without writes; the stencil off (the depth alone) in two of them.
  std::vector<Case> cases;
  const uint32_t refs[] = {0, 3, 255, 128, 37};
  const uint32_t masks[] = {0xFF, 0x3F, 0xF0, 0x81, 0x0F};
  // The offsets differ for each field, so a case pairs unlike functions and operations. The step
  // of 5 in zFunc shares no factor with 8, so any eight cases in a row go through all eight depth
  // functions. Stencil is off in cases 5 and 12, and depth in cases 3 and 10.
  for (uint32_t k = 0; k < 16; ++k) {
    Case c;
    c.bStencil = k != 5 && k != 12;
    c.cw = {1 + k % 8, 1 + (k + 3) % 8, 1 + (k + 5) % 8, 1 + (k + 6) % 8};
    c.ccw = {1 + (k + 4) % 8, 1 + (k + 6) % 8, 1 + (k + 1) % 8, 1 + (k + 2) % 8};
    c.bTwoSided = (k & 1) != 0;
    c.ref = refs[k % 5];
    c.mask = masks[(k + 1) % 5];
    c.writeMask = masks[(k + 3) % 5];
    c.bZ = k % 7 != 3;
    c.bZWrite = k % 3 != 1;
    c.zFunc = 1 + (k * 5) % 8;
    cases.push_back(c);
  }
  int nChecked = 0;
  for (size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    for (const Stage stage :
         {Stage::kEarly, Stage::kKillWhole, Stage::kKillPart, Stage::kAlphaTest, Stage::kNoProgramAlphaTest})
      for (const bool bBack : {false, true}) {
        // Depths 0, 1 and 2 against the draw's 0, stencil values across the byte (0 and 255 among them).
        std::vector<uint8_t> target(kW * kH * 4, 0), depth(kW * kH * 4);
        for (uint32_t i = 0; i < kW * kH; ++i) {
          // i % 6 picks the columns with stencil 0 and 255 and would also fix their depth, since
          // it determines i % 3. Adding n shifts the depth from case to case, so these extreme
          // stencil values meet all three depths.
          const uint32_t d = (i + n) % 3, s = i % 6 == 0 ? 0u : i % 6 == 1 ? 255u : (i * 37 + n * 11) & 255;
          // A D24S8 texel as a 32-bit integer: depth in the upper 24 bits, stencil in the low
          // byte.
          const uint32_t v = (d << 8) | s;
          std::memcpy(&depth[i * 4], &v, 4);
        }
        // The draw changes depth in place, so the rules below need this copy as their input.
        const std::vector<uint8_t> before = depth;
        states[D3DRS_STENCILENABLE] = c.bStencil;
        states[D3DRS_STENCILFUNC] = c.cw.func, states[D3DRS_STENCILFAIL] = c.cw.fail;
        states[D3DRS_STENCILZFAIL] = c.cw.zfail, states[D3DRS_STENCILPASS] = c.cw.pass;
        states[D3DRS_CCW_STENCILFUNC] = c.ccw.func, states[D3DRS_CCW_STENCILFAIL] = c.ccw.fail;
        states[D3DRS_CCW_STENCILZFAIL] = c.ccw.zfail, states[D3DRS_CCW_STENCILPASS] = c.ccw.pass;
        states[D3DRS_TWOSIDEDSTENCILMODE] = c.bTwoSided;
        states[D3DRS_STENCILREF] = c.ref, states[D3DRS_STENCILMASK] = c.mask;
        states[D3DRS_STENCILWRITEMASK] = c.writeMask;
        states[D3DRS_ZENABLE] = c.bZ, states[D3DRS_ZWRITEENABLE] = c.bZWrite, states[D3DRS_ZFUNC] = c.zFunc;
        // ALPHAFUNC remains at 8, always, so turning the alpha test on changes no result and only
        // adds a step after the program.
        states[D3DRS_ALPHATESTENABLE] = stage == Stage::kAlphaTest || stage == Stage::kNoProgramAlphaTest;
        states[D3DRS_COLORWRITEENABLE] = stage == Stage::kKillPart ? 7 : 15;
        refdev::DrawState st;
        st.pStates = states;
        st.pSamplers = samplers;
        st.viewport = D3DVIEWPORT9{0, 0, kW, kH, 0.0f, 1.0f};
        // Keeps x from 1 to 10 and y from 1 to 8. The quad over columns 0 and 1 is therefore half
        // in and half out, and so are those along the other three sides.
        st.scissor = RECT{1, 1, static_cast<LONG>(kW - 1), static_cast<LONG>(kH - 1)};
        st.target = refdev::Surface{target.data(), target.size(), kW * 4, kW, kH, D3DFMT_X8R8G8B8};
        st.depth = refdev::Surface{depth.data(), depth.size(), kW * 4, kW, kH, D3DFMT_D24S8};
        st.pElements = &position;
        st.nElements = 1;
        st.streams[0].pData = reinterpret_cast<const uint8_t*>(bBack ? back : front);
        st.streams[0].nSize = sizeof(front);
        st.streams[0].nStride = 16;
        // The last stage draws without a pixel program, where the colour comes from the fixed
        // pipeline instead of c0.
        st.pPixelShader = stage == Stage::kNoProgramAlphaTest ? nullptr
                          : stage == Stage::kKillWhole || stage == Stage::kKillPart ? kills.get()
                                                                                     : plain.get();
        st.pPixelConstants = constants;
        refdev::DrawCall call;
        call.eType = D3DPT_TRIANGLESTRIP;
        call.nPrimitives = 2;
        bool bRefused = false;
        EXPECT_EQ(refdev::Draw(st, call, &bRefused), "");
        ASSERT_FALSE(bRefused);
        // Clockwise as seen on the screen is the face that takes the ordinary stencil states, and
        // front is wound that way.
        const int face = c.bStencil && c.bTwoSided && bBack ? 1 : 0;
        const Faces& f = face ? c.ccw : c.cw;
        for (uint32_t y = 0; y < kH; ++y)
          for (uint32_t x = 0; x < kW; ++x) {
            const size_t at = (static_cast<size_t>(y) * kW + x) * 4;
            uint32_t v, got, colour;
            std::memcpy(&v, &before[at], 4);
            std::memcpy(&got, &depth[at], 4);
            std::memcpy(&colour, &target[at], 4);
            uint32_t want = v;
            bool bWritten = false;
            if (x >= 1 && x < kW - 1 && y >= 1 && y < kH - 1) {
              const uint32_t d = v >> 8, s = v & 255, ref = c.ref & 255, mask = c.mask & 255;
              const uint32_t wm = c.writeMask & 255;
              const bool bSPass = !c.bStencil || Cmp(f.func, ref & mask, s & mask);
              // The draw's depth of 0 is on the left of the comparison, so with stored depths of
              // 0, 1 and 2 function 2 passes over 1 and 2 only, and function 5 never. After a
              // stencil failure the depth test does not count; the value true is just a
              // placeholder, because the fail operation is chosen first and no write follows.
              const bool bZPass = !c.bZ || !bSPass || Cmp(c.zFunc, 0, d);
              uint32_t ns = s;
              // Bits outside the write mask keep their old value. In case 1, front, pixel (1, 1)
              // holds stencil 255 and depth 2. The reference 3 masked by 0xF0 is 0, less than
              // 0xF0, and depth 0 differs from 2, so both tests pass. Operation 8 gives 254, and
              // the write mask 0x0F makes that 0xFE.
              if (c.bStencil) ns = (s & ~wm) | (Op(!bSPass ? f.fail : !bZPass ? f.zfail : f.pass, s, ref) & wm);
              // Depth is written only with the depth test itself enabled: bZWrite without bZ
              // changes nothing. The new value is 0, the depth of the quad.
              const uint32_t nd = c.bZ && c.bZWrite && bSPass && bZPass ? 0u : d;
              want = (nd << 8) | ns;
              bWritten = bSPass && bZPass;
            }
            ++nChecked;
            EXPECT_EQ(got, want) << "case " << n << " stage " << static_cast<int>(stage) << " back " << bBack << " at "
                                 << x << ", " << y;
            EXPECT_EQ(colour != 0, bWritten) << "case " << n << " stage " << static_cast<int>(stage) << " back "
                                             << bBack << " at " << x << ", " << y;
          }
      }
  }
  // Counts 16 cases, 5 stages, 2 windings and 120 pixels, 19200 comparisons, so a loop that was
  // cut short cannot pass unnoticed.
  EXPECT_EQ(nChecked, 16 * 5 * 2 * static_cast<int>(kW * kH));
}

// A clear of the depth alone or the stencil alone keeps the other part of every texel, and clears
// only inside both the rectangle and the scissor, on surfaces with a stencil and without.
TEST(RefDevDepthStencil, ClearsOfOnePartKeepTheOther) {
  DWORD states[D3DRS_STATE_COUNT] = {};
  states[D3DRS_SCISSORTESTENABLE] = TRUE;
  struct ClearCase {
    D3DFORMAT format;
    DWORD flags;
    float z;
    DWORD stencil;
    uint32_t want;  // the depth's integer the cleared texels take (with D3DCLEAR_ZBUFFER)
  };
  // Depth becomes an integer by scaling with 2^24 - 1 and rounding: 0.25 gives 4194303.75, stored
  // as 4194304, and 1 gives 16777215. The stencil 0x1A5 is wider than a byte and is stored as
  // 0xA5. A stencil clear on D24X8 must leave the depth as it was.
  const ClearCase cases[] = {{D3DFMT_D24S8, D3DCLEAR_ZBUFFER, 0.25f, 7, 4194304},
                             {D3DFMT_D24S8, D3DCLEAR_STENCIL, 0.25f, 0x1A5, 0},
                             {D3DFMT_D24S8, D3DCLEAR_ZBUFFER, 1.0f, 0, 16777215},
                             {D3DFMT_D24X8, D3DCLEAR_STENCIL, 0.0f, 9, 0},
                             {D3DFMT_D24X8, D3DCLEAR_ZBUFFER, 0.0f, 9, 0},
                             {D3DFMT_D24FS8, D3DCLEAR_STENCIL, 0.5f, 0x42, 0}};
  for (const ClearCase& k : cases) {
    std::vector<uint8_t> depth(kW * kH * 4);
    for (uint32_t i = 0; i < kW * kH; ++i) {
      // Gives the texels varied bits in the depth and the stencil alike, so a part that was
      // wrongly overwritten shows up.
      const uint32_t v = (i * 2654435761u) ^ 0x5A5A5A5Au;
      std::memcpy(&depth[i * 4], &v, 4);
    }
    const std::vector<uint8_t> before = depth;
    refdev::DrawState st;
    st.pStates = states;
    st.viewport = D3DVIEWPORT9{0, 0, kW, kH, 0.0f, 1.0f};
    // Together with the rectangle 0..9 by 0..7 this leaves x from 1 to 8 and y from 2 to 6, 40
    // texels. The rectangle sets the right and bottom limits and the scissor the left and top, so
    // dropping either one would clear too much.
    st.scissor = RECT{1, 2, static_cast<LONG>(kW - 1), static_cast<LONG>(kH)};
    st.depth = refdev::Surface{depth.data(), depth.size(), kW * 4, kW, kH, k.format};
    const D3DRECT rect{0, 0, 9, 7};
    refdev::Clear(st, 1, &rect, k.flags, 0, k.z, k.stencil);
    const bool bStencil = k.format != D3DFMT_D24X8;
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        uint32_t v, got;
        std::memcpy(&v, &before[(y * kW + x) * 4], 4);
        std::memcpy(&got, &depth[(y * kW + x) * 4], 4);
        uint32_t want = v;
        if (x >= 1 && x < 9 && y >= 2 && y < 7) {
          if (k.flags & D3DCLEAR_ZBUFFER) want = (want & 255) | (k.want << 8);
          if ((k.flags & D3DCLEAR_STENCIL) && bStencil) want = (want & ~255u) | (k.stencil & 255);
        }
        // (The unused byte of a surface without a stencil is not compared.)
        if (!bStencil) got >>= 8, want >>= 8;
        EXPECT_EQ(got, want) << "format " << k.format << " flags " << k.flags << " at " << x << ", " << y;
      }
  }
}

// The alpha test after the program, every function against references across the byte, for
// alphas below 0, above 1, at the rounding's halfway points, infinite and NaN: a pixel is written
// when its alpha clamped to 0..1, times 255 and rounded half up, passes against the reference.
TEST(RefDevDepthStencil, AlphaTestsOfQuadsAreTheRuleOfEachPixel) {
  DWORD states[D3DRS_STATE_COUNT] = {};
  states[D3DRS_FILLMODE] = 3;
  states[D3DRS_SHADEMODE] = 2;
  states[D3DRS_SRCBLEND] = 2;
  states[D3DRS_DESTBLEND] = 1;
  states[D3DRS_CULLMODE] = 1;
  states[D3DRS_BLENDOP] = states[D3DRS_BLENDOPALPHA] = 1;
  states[D3DRS_SCISSORTESTENABLE] = TRUE;
  states[D3DRS_ALPHATESTENABLE] = TRUE;
  states[D3DRS_COLORWRITEENABLE] = 15;
  DWORD samplers[D3DSAMPLER_SLOTS][D3DSAMP_STATE_COUNT] = {};
  const D3DVERTEXELEMENT9 position = {0, 0, 3, 0, 9, 0};
  const float quad[4][4] = {{-0.5f, -0.5f, 0, 1}, {kW - 0.5f, -0.5f, 0, 1}, {-0.5f, kH - 0.5f, 0, 1},
                            {kW - 0.5f, kH - 0.5f, 0, 1}};
  const auto plain = Pixel({"mov oC0, c0"});
  ASSERT_TRUE(plain);
  // 127.5 / 255 is exactly 0.5, a true halfway point: 127.5 + 0.5 has the floor 128, so it equals
  // reference 128 and not 127. 2.5 and infinity clamp to 1 and become 255, and both zeros become
  // 0.
  const float alphas[] = {-1.0f, -0.0f, 0.0f, 0.5f / 255.0f, 127.5f / 255.0f, 128.0f / 255.0f, 1.0f, 2.5f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (const float alpha : alphas)
    for (DWORD func = 1; func <= 8; ++func)
      for (const DWORD ref : {0u, 1u, 127u, 128u, 255u})
        for (const bool bDepth : {false, true}) {
          std::vector<uint8_t> target(kW * kH * 4, 0), depth(kW * kH * 4, 0xFF);
          float constants[224 * 4] = {1.0f, 0.5f, 0.25f, alpha};
          states[D3DRS_ALPHAFUNC] = func;
          states[D3DRS_ALPHAREF] = ref;
          refdev::DrawState st;
          st.pStates = states;
          st.pSamplers = samplers;
          st.viewport = D3DVIEWPORT9{0, 0, kW, kH, 0.0f, 1.0f};
          st.scissor = RECT{1, 1, static_cast<LONG>(kW - 1), static_cast<LONG>(kH - 1)};
          st.target = refdev::Surface{target.data(), target.size(), kW * 4, kW, kH, D3DFMT_X8R8G8B8};
          // Depth and stencil tests are off in the states, so attaching a depth surface must make
          // no difference to which pixels are written.
          if (bDepth) st.depth = refdev::Surface{depth.data(), depth.size(), kW * 4, kW, kH, D3DFMT_D24S8};
          st.pElements = &position;
          st.nElements = 1;
          st.streams[0].pData = reinterpret_cast<const uint8_t*>(quad);
          st.streams[0].nSize = sizeof(quad);
          st.streams[0].nStride = 16;
          st.pPixelShader = plain.get();
          st.pPixelConstants = constants;
          refdev::DrawCall call;
          call.eType = D3DPT_TRIANGLESTRIP;
          call.nPrimitives = 2;
          bool bRefused = false;
          EXPECT_EQ(refdev::Draw(st, call, &bRefused), "");
          // A NaN passes through std::clamp unchanged, because both of its comparisons are false,
          // and stays NaN in a8.
          const float a8 = std::floor(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
          const float r = static_cast<float>(ref);
          // Compared as floats rather than through Cmp, whose integers cannot hold a NaN. With a
          // NaN all the ordered comparisons and the equality are false, so only functions 6 and 8
          // let the pixel through.
          const bool bPass = func == 1   ? false
                             : func == 2 ? a8 < r
                             : func == 3 ? a8 == r
                             : func == 4 ? a8 <= r
                             : func == 5 ? a8 > r
                             : func == 6 ? a8 != r
                             : func == 7 ? a8 >= r
                                         : true;
          for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
              uint32_t colour;
              std::memcpy(&colour, &target[(y * kW + x) * 4], 4);
              const bool bInside = x >= 1 && x < kW - 1 && y >= 1 && y < kH - 1;
              // The target starts at zero and red is 1 in the constant, so any nonzero pixel was
              // written, whatever its alpha.
              EXPECT_EQ(colour != 0, bInside && bPass)
                  << "alpha " << alpha << " func " << func << " ref " << ref << " depth " << bDepth << " at " << x
                  << ", " << y;
            }
        }
}

}  // namespace depthstenciltest
