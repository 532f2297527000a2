#include "game/flight/FlightEngineParts.h"

namespace ORV {

void COrv6FlightEngineDrift::Init() { *this = COrv6FlightEngineDrift(); }

void COrv6FlightEngineDrift::Bind(const FlightDriftParams* pParams) {
  m_params = pParams;
  m_bound = pParams != nullptr;
}

void COrv7FlightEngineSpecBias::Update(float, bool, bool, float, COrv7ObjBase*) {}

}  // namespace ORV
