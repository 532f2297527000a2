// The UI's animated-text manager as the HUD's credit captions call it. No animation data is
// loaded yet: a drawn label is only counted and kept, and no text reports itself running.
#pragma once
#include <cstdint>

class COrv7UIDrawContext;

class COrv7VexilTextManager {
public:
  static COrv7VexilTextManager& GetInstance();
  // Draws the animated text of the label with the transform (16 floats).
  void DrawText(const char* pszLabel, COrv7UIDrawContext* pContext, const float* pTransform);
  // Keeps the label's animation going; 1 while it runs.
  int32_t IsTextPlaying(const char* pszLabel);

  int32_t GetDrawCount() const { return m_nDraws; }
  const char* GetLastLabel() const { return m_szLastLabel; }
  void ResetCounts();

private:
  int32_t m_nDraws = 0;
  char m_szLastLabel[32] = {};
};
