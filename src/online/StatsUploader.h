// The statistics uploader: sends the play report to the statistics service. No service
// exists: connecting is refused, so the caller takes its failure path.
#pragma once
#include <cstdint>

class COrv7StatsUploader {
public:
  // Kind 1 free mission, 2 campaign.
  explicit COrv7StatsUploader(int32_t nKind) : m_nKind(nKind) {}
  bool BeginConnect() { return false; }
  // -1 failed, 0 connecting, 1 connected.
  int32_t GetConnectState() const { return -1; }
  // False when refused.
  bool Send() { return false; }
  // -1 failed, 0 sending, 1 done.
  int32_t Poll() { return -1; }
  int32_t m_nKind;
};
