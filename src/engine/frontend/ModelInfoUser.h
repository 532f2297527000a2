// A read-only view of one loaded Qxd20 model: its groups, submeshes, materials and textures read
// from the relocated header. It takes no reference: it is valid while its model stays loaded.
#pragma once
#include <cstddef>
#include <cstdint>

namespace QX::Model {

struct Qxd20GroupRecord;
struct Qxd20SubmeshRecord;
struct Qxd20Material;
struct Qxd20TextureReference;

class IModelInfoUser {
public:
  virtual ~IModelInfoUser() = default;
  virtual int32_t GetGroupCount() = 0;
  virtual int32_t GetModelSphere(float* pOut) = 0;
  virtual int32_t GetGroupFlags(uint32_t nGroup) = 0;
  virtual int32_t GetSubmeshCount(uint32_t nGroup) = 0;
  virtual int32_t GetGroupSphere(uint32_t nGroup, float* pOut) = 0;
  virtual int32_t GetSubmeshMaterialBits(uint32_t nGroup, uint32_t nSubmesh) = 0;
  virtual int32_t GetVertexCount(uint32_t nGroup, uint32_t nSubmesh) = 0;
  virtual int32_t GetIndexCount(uint32_t nGroup, uint32_t nSubmesh) = 0;
  virtual int32_t GetMaterialFlags(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass) = 0;
  virtual int32_t GetShaderId(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass) = 0;
  virtual int32_t GetTextureCount(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass) = 0;
  virtual int32_t GetTextureId(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass, uint32_t nTexture) = 0;
};

class ModelInfoUser20 final : public IModelInfoUser {
public:
  // Users come from the engine allocator (CreateUser) and go back to it when deleted.
  static void operator delete(void* p);

  int32_t GetGroupCount() override;
  int32_t GetModelSphere(float* pOut) override;
  int32_t GetGroupFlags(uint32_t nGroup) override;
  int32_t GetSubmeshCount(uint32_t nGroup) override;
  int32_t GetGroupSphere(uint32_t nGroup, float* pOut) override;
  int32_t GetSubmeshMaterialBits(uint32_t nGroup, uint32_t nSubmesh) override;
  int32_t GetVertexCount(uint32_t nGroup, uint32_t nSubmesh) override;
  int32_t GetIndexCount(uint32_t nGroup, uint32_t nSubmesh) override;
  int32_t GetMaterialFlags(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass) override;
  int32_t GetShaderId(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass) override;
  int32_t GetTextureCount(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass) override;
  int32_t GetTextureId(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass, uint32_t nTexture) override;
  virtual void SetModel(const void* pHeader);

  Qxd20GroupRecord* Group(uint32_t nGroup) const;
  Qxd20SubmeshRecord* Submesh(uint32_t nGroup, uint32_t nSubmesh) const;
  // 1 present, -2 no material for the pass, -1 no such group, submesh or pass.
  int32_t MaterialPresence(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass) const;
  Qxd20Material* Material(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass) const;
  Qxd20TextureReference* Texture(uint32_t nGroup, uint32_t nSubmesh, uint32_t nPass, uint32_t nTexture) const;

private:
  const uint8_t* m_pHeader = nullptr;
};

}  // namespace QX::Model
