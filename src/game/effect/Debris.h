// The debris drawer: the live debris generators of the effect library (at most 100) and their
// pieces drawn as small spinning models from render-pass slot 26. The Init worker creates it and
// loads its model package; it lives until the process ends.
#pragma once
#include <cstdint>

class CDplPackage;

namespace Effector {
class CGenerator;
}

class COrv7Debris {
public:
  static constexpr int32_t kSlots = 100;
  static constexpr uint32_t kTextureGroup = 83;
  static constexpr uint32_t kModelIdBase = 0x10000000u;
  static constexpr uint32_t kRenderSlot = 26;

  // Makes the singleton (once), binds slot 26 and installs it as the library's debris sink.
  static void Create();
  static void Destroy();
  static COrv7Debris* GetInstance();

  virtual ~COrv7Debris();
  COrv7Debris(const COrv7Debris&) = delete;
  COrv7Debris& operator=(const COrv7Debris&) = delete;

  // Entry pairs of the package's first sub-package: each even entry a texture pack (its textures
  // go to group 83), each odd one the model drawn as id 0x10000000 + pair. A pack that does not
  // relocate or create stops the load with no model. Nothing without a package or sub-package.
  void LoadModels(CDplPackage* pPackage);
  // The first empty slot, or -1 when all 100 are used.
  int32_t AddGenerator(Effector::CGenerator* pGenerator);
  // Slots outside 0..99 and empty ones change nothing.
  void RemoveGenerator(int32_t nSlot);
  void Clear();
  // The slot-26 draw.
  void Draw();

  int32_t GetUsedCount() const { return m_nUsed; }
  int32_t GetModelCount() const { return m_nModels; }
  const Effector::CGenerator* GetSlot(int32_t n) const { return n >= 0 && n < kSlots ? m_apSlots[n] : nullptr; }
  // Pieces drawn by the last Draw.
  int32_t GetDrawnPieces() const { return m_nDrawn; }

private:
  COrv7Debris();
  void DrawGenerator(const Effector::CGenerator& g);
  // The models and textures of the last load go back.
  void ReleaseModels();

  Effector::CGenerator* m_apSlots[kSlots] = {};
  int32_t m_nUsed = 0;
  int32_t m_nModels = 0;
  int32_t m_nDrawn = 0;
  int32_t m_nCreated = 0;
  uint8_t m_bTextures = 0;
};
