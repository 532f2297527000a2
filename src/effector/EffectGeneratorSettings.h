// The effect generators' shared settings: the size factor (1.0 normal) and the distance value.
// Least form: the values are held; the generators do not read them yet.
#pragma once

struct EffectGeneratorSettings {
  static EffectGeneratorSettings& GetInstance() {
    static EffectGeneratorSettings s_settings;
    return s_settings;
  }

  float sizeFactor = 1.0f;
  float distanceValue = 0.1f;
};
