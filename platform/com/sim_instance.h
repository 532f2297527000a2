// Test control of the COM stand-in's class creation. Game code never includes this header.
#pragma once
#include <vector>

#include "com/instance.h"

namespace comsim {
struct ProxyBlanketCall {
  DWORD dwAuthnSvc;
  DWORD dwAuthzSvc;
  bool bPrincipalName;
  DWORD dwAuthnLevel;
  DWORD dwImpLevel;
  bool bAuthInfo;
  DWORD dwCapabilities;
};
std::vector<ProxyBlanketCall> ProxyBlankets();
int CreateInstanceCalls();
void ResetInstanceRecords();
}  // namespace comsim
