/*
 * Answers -1 to Connect and builds the single Service on first use.
 */
#include "save/platform/Gin.h"

namespace GIN {

int32_t JSONDataObject::Connect(const char*, const char*, uint32_t, uint32_t, std::string*) { return -1; }

Service& Service::GetInstance() {
  static Service s_service;
  return s_service;
}

}  // namespace GIN
