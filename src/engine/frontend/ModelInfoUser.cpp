/*
 * Answers read-only queries about a loaded Qxd20 model by walking its header, group, submesh,
 * material and texture records in place. The getters go through bounds-checked lookups that build
 * on one another, so a bad index at an outer level yields null further in and a negative result at
 * the end. SetModel only stores the pointer; until it is given a header, the queries report
 * failure.
 */
#include "engine/frontend/ModelInfoUser.h"

#include <cstring>

#include "engine/frontend/QxMemory.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/frontend/Qxd20Records.h"

namespace QX::Model {

namespace {
const Qxd20Header* Header(const uint8_t* p) { return reinterpret_cast<const Qxd20Header*>(p); }
// A null pOut is allowed and still returns 1, so a caller can test for existence alone.
int32_t Sphere(const float* pFrom, float* pOut) {
  if (pOut) std::memcpy(pOut, pFrom, 16);
  return 1;
}
int32_t NoSphere(float* pOut) {
  if (pOut) std::memset(pOut, 0, 16);
  return -1;
}
}  // namespace

// Pairs with the QxMemAlloc in CreateUser, where the object is made by placement new, so that a
// plain delete returns the memory to the right heap.
void ModelInfoUser20::operator delete(void* p) { QxMemFree(p); }

void ModelInfoUser20::SetModel(const void* pHeader) { m_pHeader = static_cast<const uint8_t*>(pHeader); }

Qxd20GroupRecord* ModelInfoUser20::Group(uint32_t g) const {
  if (!m_pHeader || g >= Header(m_pHeader)->nGroupCount) return nullptr;
  // Group records lie in an array straight after the header, so group 2 starts two record sizes
  // past it. The result points into the model's own block, not at a copy.
  return reinterpret_cast<Qxd20GroupRecord*>(const_cast<uint8_t*>(m_pHeader) + kQxd20HeaderSize +
                                             size_t{g} * sizeof(Qxd20GroupRecord));
}

Qxd20SubmeshRecord* ModelInfoUser20::Submesh(uint32_t g, uint32_t s) const {
  Qxd20GroupRecord* p = Group(g);
  if (!p || s >= p->nSubmeshCount) return nullptr;
  Qxd20SubmeshRecord* a = Qxd20Submeshes(p);
  return a ? a + s : nullptr;
}

// Separates two kinds of absence: -1 for a bad group, submesh or pass (4 and up), -2 for a valid
// submesh without a material in that pass. The material getters hand these codes on unchanged.
int32_t ModelInfoUser20::MaterialPresence(uint32_t g, uint32_t s, uint32_t nPass) const {
  Qxd20SubmeshRecord* p = Submesh(g, s);
  if (!p || nPass >= 4) return -1;
  return Qxd20SubmeshMaterial(p, nPass) ? 1 : -2;
}

Qxd20Material* ModelInfoUser20::Material(uint32_t g, uint32_t s, uint32_t nPass) const {
  return MaterialPresence(g, s, nPass) == 1 ? reinterpret_cast<Qxd20Material*>(Qxd20SubmeshMaterial(Submesh(g, s), nPass))
                                            : nullptr;
}

Qxd20TextureReference* ModelInfoUser20::Texture(uint32_t g, uint32_t s, uint32_t nPass, uint32_t t) const {
  Qxd20Material* m = Material(g, s, nPass);
  if (!m || t >= m->nTextureCount) return nullptr;
  return m->References() + t;
}

int32_t ModelInfoUser20::GetGroupCount() { return m_pHeader ? Header(m_pHeader)->nGroupCount : -1; }

int32_t ModelInfoUser20::GetModelSphere(float* pOut) {
  return m_pHeader ? Sphere(Header(m_pHeader)->afSphere, pOut) : NoSphere(pOut);
}

int32_t ModelInfoUser20::GetGroupFlags(uint32_t g) {
  const Qxd20GroupRecord* p = Group(g);
  // The mask drops bit 1 and everything above bit 5, so stored flags 0x03 come back as 0x01 and a
  // valid result cannot be mistaken for -1.
  return p ? (p->nFlags & 0x3D) : -1;
}

int32_t ModelInfoUser20::GetSubmeshCount(uint32_t g) {
  const Qxd20GroupRecord* p = Group(g);
  return p ? p->nSubmeshCount : -1;
}

int32_t ModelInfoUser20::GetGroupSphere(uint32_t g, float* pOut) {
  const Qxd20GroupRecord* p = Group(g);
  return p ? Sphere(p->afSphere, pOut) : NoSphere(pOut);
}

int32_t ModelInfoUser20::GetSubmeshMaterialBits(uint32_t g, uint32_t s) {
  const Qxd20SubmeshRecord* p = Submesh(g, s);
  return p ? (p->nFlags & 7) : -1;
}

int32_t ModelInfoUser20::GetVertexCount(uint32_t g, uint32_t s) {
  const Qxd20SubmeshRecord* p = Submesh(g, s);
  return p ? p->nVertexCount : -1;
}

int32_t ModelInfoUser20::GetIndexCount(uint32_t g, uint32_t s) {
  const Qxd20SubmeshRecord* p = Submesh(g, s);
  return p ? p->nIndexCount : -1;
}

int32_t ModelInfoUser20::GetMaterialFlags(uint32_t g, uint32_t s, uint32_t nPass) {
  const int32_t n = MaterialPresence(g, s, nPass);
  return n == 1 ? (Material(g, s, nPass)->nFlags & 0xFF) : n;
}

int32_t ModelInfoUser20::GetShaderId(uint32_t g, uint32_t s, uint32_t nPass) {
  const int32_t n = MaterialPresence(g, s, nPass);
  return n == 1 ? static_cast<int32_t>(Material(g, s, nPass)->nShaderId) : n;
}

int32_t ModelInfoUser20::GetTextureCount(uint32_t g, uint32_t s, uint32_t nPass) {
  const int32_t n = MaterialPresence(g, s, nPass);
  return n == 1 ? Material(g, s, nPass)->nTextureCount : n;
}

int32_t ModelInfoUser20::GetTextureId(uint32_t g, uint32_t s, uint32_t nPass, uint32_t t) {
  const int32_t n = MaterialPresence(g, s, nPass);
  if (n != 1) return n;
  // The material is known to exist here, so null means t is out of range: with two textures, t = 2
  // gives -1.
  const Qxd20TextureReference* p = Texture(g, s, nPass, t);
  return p ? static_cast<int32_t>(p->nId) : -1;
}

}  // namespace QX::Model
