#include "game/camera/CameraManager.h"

bool COrv7CameraManager::Exists() { return false; }
COrv7CameraManager* COrv7CameraManager::GetInstance() { return nullptr; }
