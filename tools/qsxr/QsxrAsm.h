// Assembler of shader model 3.0 text into the token stream CreateVertexShader and
// CreatePixelShader take. One instruction a line, '//' or ';' comments:
//   dcl_position v0 | dcl_texcoord1 o2 | dcl_color o1.xyzw | dcl_2d s0 | dcl_cube s1 | dcl vPos.xy
//   def c4, 1, 0.5, 0, 1 | defi i0, 4, 0, 1, 0 | defb b0, true
//   mov r0, c0 | mad_sat r1.xy, v0, c4.xxxx, -r0_abs | texld r0, v1, s0 | texldl/texldb/texldp/texldd
//   ifc_gt / breakc_le / setp_ne (comparisons gt eq ge lt ne le) | if b0 | if !p0.x | else | endif
//   loop aL, i0 | endloop | rep i0 | endrep | break | breakp p0.x | call l0 | callnz l0, b0 | label l0 | ret
//   (p0) mov r0, c1 | (!p0.y) add ...    c[a0.x + 4] | c[aL + 2] | o[aL] | v[aL + 1]
// Source modifiers: -x, x_abs, -x_abs, 1-x, x_bias, x_bx2, x_x2, !b0. The version and end
// tokens are added; BuildCode puts the constant table after the version token.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qsxr {

// The instruction tokens of the lines (no version or end token); false and "line N: ..." on a
// line it cannot read.
bool Assemble(bool bPixel, const std::vector<std::string>& lines, std::vector<uint32_t>* pTokens,
              std::string* pError);
// The whole program: version token, the instructions, the end token.
bool AssembleProgram(bool bPixel, const std::vector<std::string>& lines, std::vector<uint32_t>* pTokens,
                     std::string* pError);

}  // namespace qsxr
