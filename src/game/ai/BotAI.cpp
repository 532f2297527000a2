#include "game/ai/BotAI.h"

COrv7BotAI& COrv7BotAI::GetInstance() {
  static COrv7BotAI s_bot;
  return s_bot;
}
