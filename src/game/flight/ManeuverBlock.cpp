// The manoeuvre blocks on their own: the checked reader, frames, the sampler and the blend (no
// file or package code, so small tools and fuzzers can build it alone).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/flight/ManeuverDataBase.h"

namespace ORV {

namespace {

int32_t ReadI32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}
float ReadF32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// A block at p with nRoom bytes up to the end of the item.
bool ReadBlock(const uint8_t* p, uint64_t nRoom, SManeuverBlock* pOut) {
  if (nRoom < SManeuverBlock::kHeaderSize) return false;
  const int32_t nFrames = ReadI32(p + 4);
  if (nFrames < 1) return false;
  if (static_cast<uint64_t>(nFrames) * SManeuverBlock::kFrameSize > nRoom - SManeuverBlock::kHeaderSize) return false;
  const uint8_t* pFrames = p + SManeuverBlock::kHeaderSize;
  for (int32_t i = 0; i < nFrames; ++i) {
    const uint32_t uIndex = static_cast<uint32_t>(ReadI32(pFrames + i * SManeuverBlock::kFrameSize + 24));
    if (uIndex > 3) return false;
  }
  pOut->nKey = ReadI32(p);
  pOut->nFrames = nFrames;
  pOut->fFrameTime = ReadF32(p + 8);
  pOut->nWorldSpace = ReadI32(p + 16);
  pOut->pFrames = pFrames;
  return true;
}

}  // namespace

void SManeuverBlock::GetFrame(int32_t i, zylib::Vector4* pPosition, zylib::Vector4* pRotation) const {
  const uint8_t* f = pFrames + static_cast<size_t>(i) * kFrameSize;
  *pPosition = {ReadF32(f), ReadF32(f + 4), ReadF32(f + 8), 1.0f};
  const float a = ReadF32(f + 12), b = ReadF32(f + 16), c = ReadF32(f + 20);
  const uint32_t uLeft = static_cast<uint32_t>(ReadI32(f + 24)) & 3u;
  const float fRest = std::sqrt(std::max(0.0f, 1.0f - a * a - b * b - c * c));
  float q[4];
  const float kept[3] = {a, b, c};
  for (uint32_t k = 0, j = 0; k < 4; ++k) q[k] = k == uLeft ? fRest : kept[j++];
  *pRotation = {q[0], q[1], q[2], q[3]};
}

bool ReadManeuverBlock(const void* pItem, size_t nSize, SManeuverBlock* pOut) {
  if (!pItem || !pOut) return false;
  return ReadBlock(static_cast<const uint8_t*>(pItem), nSize, pOut);
}

bool SampleManeuver(const SManeuverBlock& block, float t, zylib::Vector4* pPosition, zylib::Matrix34* pRows) {
  zylib::Vector4 q;
  const int32_t nLast = block.nFrames - 1;
  const float fFrame = t / block.fFrameTime;
  if (!(block.fFrameTime > 0.0f) || !std::isfinite(fFrame)) {
    block.GetFrame(nLast, pPosition, &q);
    zylib::QuaternionToMatrix34(pRows, q);
    return false;
  }
  if (fFrame < 1.0f) {
    block.GetFrame(0, pPosition, &q);
    zylib::QuaternionToMatrix34(pRows, q);
    return true;
  }
  const double dIndex = std::floor(static_cast<double>(fFrame));
  if (dIndex < static_cast<double>(nLast)) {
    const int32_t i = static_cast<int32_t>(dIndex);
    const float u = std::clamp(fFrame - static_cast<float>(i), 0.0f, 1.0f);
    zylib::Vector4 p0, p1, q0, q1;
    block.GetFrame(i, &p0, &q0);
    block.GetFrame(i + 1, &p1, &q1);
    *pPosition = {p0.x + (p1.x - p0.x) * u, p0.y + (p1.y - p0.y) * u, p0.z + (p1.z - p0.z) * u, 1.0f};
    zylib::QuaternionToMatrix34(pRows, zylib::QuaternionSlerpNormalized(q0, q1, u));
    return true;
  }
  block.GetFrame(nLast, pPosition, &q);
  zylib::QuaternionToMatrix34(pRows, q);
  return false;
}

bool BlendManeuver(const SManeuverBlock& block, float t, float fStrength, zylib::CZyLocator* pLocator) {
  zylib::Vector4 pt, p0;
  zylib::Matrix34 rt, r0;
  const bool bRunning = SampleManeuver(block, t, &pt, &rt);
  SampleManeuver(block, 0.0f, &p0, &r0);
  const float s = fStrength;
  // Frames holding a non-finite value (or a non-finite time or strength) are refused: the pose
  // keeps its value and the motion ends.
  const auto Finite3 = [](const zylib::Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  bool bFinite = std::isfinite(t) && std::isfinite(s) && Finite3(pt) && Finite3(p0);
  for (int i = 0; i < 3 && bFinite; ++i) bFinite = Finite3(rt.row[i]) && Finite3(r0.row[i]);
  if (!bFinite) return false;
  zylib::CZyLocator before;
  before.Assign(*pLocator);
  zylib::Vector4& pos = pLocator->m_vPosition;
  pos = {pos.x + (pt.x - p0.x) * s, pos.y + (pt.y - p0.y) * s, pos.z + (pt.z - p0.z) * s, 1.0f};
  // The turn from sample 0 to sample t in the block's own axes, a part of it by the strength,
  // applied in the locator's axes.
  const zylib::Vector4 a = zylib::QuaternionInverse(zylib::RotationMatrixToQuaternion(r0));
  const zylib::Vector4 b = zylib::RotationMatrixToQuaternion(rt);
  const zylib::Vector4 turn = {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                               a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  zylib::Matrix34 m;
  zylib::QuaternionToMatrix34(&m, zylib::QuaternionSlerpNormalized({0.0f, 0.0f, 0.0f, 1.0f}, turn, s));
  const zylib::Matrix34 rows = pLocator->m_mtxRotation;
  pLocator->m_mtxRotation.Multiply(rows, m);
  bool bDone = Finite3(pos);
  for (int i = 0; i < 3 && bDone; ++i) bDone = Finite3(pLocator->m_mtxRotation.row[i]);
  if (!bDone) {  // a degenerate frame turned the blend non-finite
    pos = before.m_vPosition;
    pLocator->m_mtxRotation = before.m_mtxRotation;
    return false;
  }
  return bRunning;
}

}  // namespace ORV
