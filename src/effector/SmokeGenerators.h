// Smoke and vapour kinds: the trail behind a flying missile (1), the column over a burning object
// (2), the track behind a moving vehicle (16), a flip-book smoke over the path texture (29) and
// the vapour over a wing (39).
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"
#include "effector/EffectHeaps.h"

namespace Effector {

// Definition fields of the missile smoke.
namespace missiledef {
constexpr uint32_t kWord12 = 12, kColour = 132, kLife = 264, kWord268 = 268, kWord272 = 272, kTimed = 276,
                   kDuration = 280, kStep = 284, kWord288 = 288, kPuffs = 292;
}  // namespace missiledef

struct SMissileSmokeRecord {
  const uint8_t* pEntry;
  int32_t nActive;
  int32_t nNewest;
  int32_t nWrapped;
  int32_t nKeys;   // drawn keys k
  int32_t nNodes;  // nodes since the last key
  int32_t nKeySegment, nNodeSegment;
  uint32_t nTrailHalf;  // the frame half the segments were taken in
  int32_t nRingStart;  // first record of the chosen ring
  int32_t bBehind;
  float fEndOn;
  int32_t nStrip;
  float afAnimation[4][4];
  float afColour[4];
  float afFirst[4], afSecond[4];  // the node and newest key pairs in view order
  float afRandom[4];
  const SBlockRecord* pRing;  // the chosen ring
};

class CGeneratorMissileSmoke : public CGenerator {
public:
  static constexpr int32_t kNodesPerKey = 13;
  static constexpr int32_t kMaxKeysPerUpdate = 64;
  static constexpr float kEndTime = -999999.0f;

  explicit CGeneratorMissileSmoke(const SGeneratorRequest& request);
  void Update(float fDt) override;
  void GetEmitPosition(zylib::Vector4* pInOut) const override { *pInOut = m_vNode; }
  float GetRadius() const override { return m_fLength; }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SMissileSmokeRecord) + 15) & ~15u; }
  void PrepareDraw() override;

  static void Draw(void* pRecord);

  int32_t GetCapacity() const { return m_nCapacity; }
  int32_t GetKeyCounter() const { return m_nKeys; }
  int32_t GetNodeCounter() const { return m_nNodes; }
  bool IsWrapped() const { return m_bWrapped != 0; }
  int32_t RingSize() const { return 2 * m_nCapacity + 10; }
  // Record n of the forward (A) or backward (B) ring, 4 floats; null outside it.
  const float* GetRingRecord(bool bBackward, int32_t n) const;

  float m_afNext[4] = {};
  float m_afNewest[4] = {};
  zylib::Vector4 m_vKey;
  zylib::Vector4 m_vNewestKey;
  zylib::Vector4 m_vNode;
  zylib::Vector4 m_vStart;
  float m_fNodeTime = 0.0f;
  float m_fLastNodeTime = 0.0f;
  float m_fNewestTime = 0.0f;
  float m_fLength = 0.0f;
  int32_t m_nPalette = 0;
  int32_t m_nCapacity = 0;
  int32_t m_nKeys = 0;
  int32_t m_bWrapped = 0;
  int32_t m_nNodes = 0;

private:
  void DrawRandom();
  void StoreKey(float fTime);
  void PutKey(int32_t nCounter, const zylib::Vector4& p, float fTime, const float* pRandom);
};

// The column of smoke over a burning object.
namespace risingdef {
constexpr uint32_t kWord12 = 12, kRadiusA = 204, kRadiusB = 208, kLife = 212, kRadiusC = 216, kMaxDrawn = 220,
                   kTimed = 224, kDuration = 228, kInterval = 252;
}  // namespace risingdef

struct SRisingSmokeRecord {
  const uint8_t* pEntry;
  float afPosition[4];
  float fElapsed;
  int32_t nCount;  // emissions so far
  int32_t nDrawn;
  float fSeed;
  float fWord12;
  float fAlpha;  // fade x intensity
  int32_t nSegment;
  uint32_t nTrailHalf;  // the frame half the segment was taken in
  float afAnimation[4];
};

class CGeneratorRisingSmoke : public CGenerator {
public:
  explicit CGeneratorRisingSmoke(const SGeneratorRequest& request);
  void Update(float fDt) override;
  void Stop(float fTime) override;
  void StopAndDetach(float fTime) override;
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SRisingSmokeRecord) + 15) & ~15u; }
  bool IsDrawable() override { return HasDrawBuffers(); }
  void FillDrawRecord() override;

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);
  // Emissions counted at the generator's time (fixed once its emission ended).
  int32_t EmissionCount() const;

  int32_t m_nStage = 0;
  float m_fIntensity = 1.0f;

private:
  void FixCount();
};

// The smoke or dust track behind a vehicle: a ring of (position, time) records.
namespace tankdef {
constexpr uint32_t kLife = 128, kInterval = 136;
}

struct STankSmokeRecord {
  float afColour[4];  // w: elapsed
  const uint8_t* pEntry;
  const SBlockRecord* pRing;
  int32_t nCount;
  int32_t nSegment;
  uint32_t nTrailHalf;  // the frame half the segment was taken in
  float afAnimation[4];
};

class CGeneratorTankSmoke : public CGenerator {
public:
  static constexpr float kMinStep = 0.01f, kMaxStep = 100.0f;

  explicit CGeneratorTankSmoke(const SGeneratorRequest& request);
  void Emit(float fAge) override;
  float GetRadius() const override { return 5000.0f; }
  uint32_t GetDrawRecordSize() const override { return (sizeof(STankSmokeRecord) + 15) & ~15u; }
  bool IsDrawable() override { return HasDrawBuffers(); }
  void FillDrawRecord() override;

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  int32_t Count() const { return m_bWrapped ? m_nCapacity : m_nWrite; }
  const float* GetRingRecord(int32_t n) const;

  zylib::Vector4 m_vLast;
  int32_t m_nCapacity = 0;
  int32_t m_nWrite = 0;
  int32_t m_bWrapped = 0;
};

// A baked particle animation of the path file, drawn as a flip-book over the path texture.
namespace mayadef {
constexpr uint32_t kWord12 = 12, kAnimationB = 56, kStartColour = 92, kEndColour = 96, kAlphaCurve = 100,
                   kTurnCurve = 132, kSizeCurve = 164, kLinger = 200, kSecondBlock = 196, kDrawn = 204,
                   kSizeScale = 208, kSpread = 216, kRise = 220;
}  // namespace mayadef

struct SMayaSmokeRecord {
  const uint8_t* pEntry;
  float afColour[4];  // w: alpha
  float afPosition[4];  // w: size
  float afValues[4];  // rise, seed, spread, word 12
  float afTurn[4];  // heading, turn curve
  float afAnimation[2][4];
  int32_t nFrames;
  int32_t nVertex;  // the path's start vertex + frame
  float fFraction;
  int32_t nParticles;
  int32_t nFirst;  // first drawn particle
  int32_t nPath;  // path entry index, -1 none
};

class CGeneratorMayaSmoke : public CGenerator {
public:
  explicit CGeneratorMayaSmoke(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SMayaSmokeRecord) + 15) & ~15u; }
  bool IsDrawable() override { return HasDrawBuffers(); }
  void FillDrawRecord() override;

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  float m_fHeading = 0.0f;
};

// The vapour over a wing in hard manoeuvres, drawn over the node's point list.
namespace shoulderdef {
constexpr uint32_t kWord12 = 12, kTileA = 48, kTileB = 50, kTileC = 64, kAlphaCurve = 68, kColour = 132,
                   kRise = 136, kLinger = 140, kWord144 = 144, kWord148 = 148, kScroll = 152, kCull = 156;
}  // namespace shoulderdef

struct SShoulderVaporRecord {
  float aafRows[4][4];  // the view rows times the node rotation, w of the fourth: element-placed
  float afColour[4];    // w: alpha
  float afPosition[4];  // w: word 12
  float afAnimation[4];
  float afTiles[4];  // three tiles and the u offset
  float afTurns[4];
  float afWords[4];  // words 144 and 148
  const uint8_t* pEntry;
  int32_t nPoints;
  int32_t nSlot;
};

class CGeneratorShoulderVapor : public CGenerator {
public:
  explicit CGeneratorShoulderVapor(const SGeneratorRequest& request);
  void Update(float fDt) override;
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SShoulderVaporRecord) + 15) & ~15u; }
  bool IsDrawable() override { return HasDrawBuffers(); }
  void FillDrawRecord() override;

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  float m_afTiles[3] = {};
  float m_afTurns[3] = {};
  float m_fIntensity = 1.0f;
};

}  // namespace Effector
