// The UI's animated-text manager as the HUD's credit captions and the movie key inputs call it.
// No animation data is loaded yet: a drawn label is only counted and kept, and no text reports
// itself running. The prompt list is kept for the prompt line.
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

  // Prompts of the key bindings that apply this step, ordered by message order (equal orders
  // keep their registration order); at most kMaxPrompts, further ones are dropped.
  struct SPrompt {
    int32_t nOrder;
    int32_t nKeyCode;
    uint32_t uLabelId;
  };
  static constexpr int32_t kMaxPrompts = 64;
  void RegisterButtonMessage(int32_t nOrder, int32_t nKeyCode, uint32_t uLabelId);
  void ClearButtonMessages() { m_nPrompts = 0; }
  int32_t GetPromptCount() const { return m_nPrompts; }
  const SPrompt& GetPrompt(int32_t i) const { return m_aPrompt[i]; }

  int32_t GetDrawCount() const { return m_nDraws; }
  const char* GetLastLabel() const { return m_szLastLabel; }
  void ResetCounts();

private:
  int32_t m_nDraws = 0;
  char m_szLastLabel[32] = {};
  SPrompt m_aPrompt[kMaxPrompts] = {};
  int32_t m_nPrompts = 0;
};
