// Game objects as the assign tables read them: the kind code, the aircraft type id and whether
// an aircraft belongs to another player or a bot.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase {
public:
  explicit COrv7ObjBase(int32_t nKind = 0) : m_nKind(nKind) {}
  virtual ~COrv7ObjBase() = default;
  virtual bool IsOtherPlayer() const { return false; }
  virtual bool IsBot() const { return false; }
  int32_t GetKind() const { return m_nKind; }

private:
  int32_t m_nKind;
};

class COrv7ObjAircraft : public COrv7ObjBase {
public:
  COrv7ObjAircraft(int32_t nKind, uint32_t uTypeId) : COrv7ObjBase(nKind), m_uTypeId(uTypeId) {}
  uint32_t GetTypeId() const { return m_uTypeId; }

private:
  uint32_t m_uTypeId;
};

// True for an object whose kind code is 1 to 31.
bool IsGameObjKind(const COrv7ObjBase* pObj);

}  // namespace ORV
