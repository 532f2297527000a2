/*
 * Provides the one shared database, constructed on the first request.
 */
#include "game/ai/FlightPathDataBase.h"

namespace ORV {

COrv7FlightPathDataBase& COrv7FlightPathDataBase::GetInstance() {
  static COrv7FlightPathDataBase s_database;
  return s_database;
}

}  // namespace ORV
