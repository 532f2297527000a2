// The movie manager: created on first use of a movie. Nothing creates it yet.
#pragma once

class COrv7MovieManager {
public:
  // The instance when it exists, else null (this does not create it).
  static COrv7MovieManager* FindInstance();
  void Update();
};
