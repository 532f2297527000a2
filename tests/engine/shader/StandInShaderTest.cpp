// The stand-in's shader code check and its constant table.
#include <gtest/gtest.h>

#include <cstring>

#include "d3d9/d3dx9shader.h"
#include "d3d9/sim.h"
#include "qsxr/QsxrWriter.h"

namespace {

std::vector<DWORD> Code(bool bPixel, const std::vector<qsxr::Param>& p) {
  const std::vector<uint8_t> b = qsxr::BuildCode(bPixel, p);
  std::vector<DWORD> d(b.size() / 4);
  std::memcpy(d.data(), b.data(), b.size());
  return d;
}

qsxr::Param Vector(const char* name, uint32_t reg) {
  qsxr::Param p;
  p.name = name;
  p.nRegister = reg;
  return p;
}

TEST(StandInShaderCode, WholeStreamsOfTheirKindOnly) {
  const std::vector<DWORD> vs = Code(false, {Vector("a", 0)});
  EXPECT_EQ(d3d9sim::CheckShaderCode(vs.data(), vs.size(), d3d9sim::kVertexShaderCode), vs.size());
  EXPECT_EQ(d3d9sim::CheckShaderCode(vs.data(), vs.size(), d3d9sim::kPixelShaderCode), 0u);
  EXPECT_EQ(d3d9sim::CheckShaderCode(vs.data(), vs.size() - 1, d3d9sim::kVertexShaderCode), 0u);  // no end token
  // The first two cases fail by their own length fields: the comment token claims 0x10 words and
  // the instruction three, but each has only two words after it, end token included.
  struct Case {
    const char* what;
    std::vector<DWORD> code;
  } cases[] = {
      {"comment past the end", {0xFFFE0300u, 0x0010FFFEu, 0, 0x0000FFFFu}},
      {"instruction past the end", {0xFFFE0300u, 0x03000001u, 0x800F0000u, 0x0000FFFFu}},
      {"parameter token in place of an instruction", {0xFFFE0300u, 0x800F0000u, 0x0000FFFFu}},
      {"version only", {0xFFFE0300u}},
      {"shader model 2", {0xFFFE0200u, 0x0000FFFFu}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(d3d9sim::CheckShaderCode(c.code.data(), c.code.size(), d3d9sim::kVertexShaderCode), 0u) << c.what;
}

TEST(StandInShaderCode, ConstantTableDescribesEachConstant) {
  qsxr::Param m = Vector("mWorld", 4);
  // Class 3 is D3DXPC_MATRIX_COLUMNS, which spends one register per column: 4 rows by 3 columns
  // from register 4 fill registers 4 to 6, hence the count of 3 below.
  m.nClass = 3, m.nRows = 4, m.nColumns = 3;
  qsxr::Param s = Vector("sBase", 5);
  s.nClass = 4, s.nType = 12, s.nRows = s.nColumns = 1;
  const std::vector<DWORD> ps = Code(true, {Vector("vA", 1), m, s});
  ID3DXConstantTable* t = nullptr;
  ASSERT_EQ(D3DXGetShaderConstantTableEx(ps.data(), D3DXCONSTTABLE_LARGEADDRESSAWARE, &t), D3D_OK);
  D3DXCONSTANTTABLE_DESC td{};
  t->GetDesc(&td);
  EXPECT_EQ(td.Constants, 3u);
  D3DXCONSTANT_DESC d{};
  UINT n = 1;
  ASSERT_EQ(t->GetConstantDesc(t->GetConstantByName(nullptr, "mWorld"), &d, &n), D3D_OK);
  EXPECT_EQ(d.RegisterSet, D3DXRS_FLOAT4);
  EXPECT_EQ(d.RegisterIndex, 4u);
  EXPECT_EQ(d.RegisterCount, 3u);
  EXPECT_EQ(d.Class, D3DXPC_MATRIX_COLUMNS);
  EXPECT_EQ(d.Rows, 4u);
  EXPECT_EQ(d.Columns, 3u);
  EXPECT_EQ(t->GetSamplerIndex(t->GetConstantByName(nullptr, "sBase")), 5u);
  // A constant that is no sampler answers -1, so its register 1 can't be mistaken for a sampler
  // index.
  EXPECT_EQ(t->GetSamplerIndex(t->GetConstantByName(nullptr, "vA")), static_cast<UINT>(-1));
  EXPECT_EQ(t->GetConstantByName(nullptr, "absent"), nullptr);
  t->Release();
}

TEST(StandInShaderCode, TableOffsetsOutsideTheCommentAreRefused) {
  std::vector<DWORD> vs = Code(false, {Vector("a", 0)});
  ID3DXConstantTable* t = nullptr;
  // Words of the table: 0 version, 1 comment token, 2 "CTAB", 3.. the header.
  for (size_t w : {size_t{6}, size_t{7}}) {  // constant count, constant-information offset
    // A new copy each pass keeps the damage to one word.
    std::vector<DWORD> bad = vs;
    bad[w] = 0x7FFFFFF0u;
    EXPECT_EQ(d3dxsim::GetShaderConstantTableSized(bad.data(), bad.size() * 4, &t), D3DXERR_INVALIDDATA) << w;
    EXPECT_EQ(t, nullptr);
  }
  std::vector<DWORD> bad = vs;
  bad[3 + 7] = 0x1000;  // the first constant's name offset
  EXPECT_EQ(d3dxsim::GetShaderConstantTableSized(bad.data(), bad.size() * 4, &t), D3DXERR_INVALIDDATA);
  // Dropping the end token breaks the stream itself, which gives INVALIDCALL; a whole stream with
  // a bad table gives INVALIDDATA.
  EXPECT_EQ(d3dxsim::GetShaderConstantTableSized(vs.data(), vs.size() * 4 - 4, &t), D3DERR_INVALIDCALL);
}

// A default value whose size (rows x columns x elements x 4) passes 32 bits is refused, never wrapped.
TEST(StandInShaderCode, AnOversizedDefaultValueIsRefused) {
  std::vector<DWORD> bad = Code(false, {Vector("a", 0)});
  // Table offsets are in bytes from the header at word 3, so an offset becomes a word index by
  // dividing by 4 and adding 3.
  const size_t nRecord = 3 + bad[3 + 4] / 4;     // the first constant's information
  const size_t nType = 3 + bad[nRecord + 3] / 4;  // its type record
  bad[nRecord + 4] = 4;                           // a default value inside the table
  // With the elements below, the size is 0x8000 x 0x8000 x 0x8000 x 4 = 2^47, whose low 32 bits
  // are zero.
  bad[nType + 1] = 0x80008000u;                   // rows, columns
  bad[nType + 2] = (bad[nType + 2] & 0xFFFF0000u) | 0x8000u;  // elements
  ID3DXConstantTable* t = nullptr;
  EXPECT_EQ(d3dxsim::GetShaderConstantTableSized(bad.data(), bad.size() * 4, &t), D3DXERR_INVALIDDATA);
  EXPECT_EQ(t, nullptr);
}

}  // namespace
