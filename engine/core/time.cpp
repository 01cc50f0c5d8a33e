#include "engine/core/time.h"

namespace engine {

float Time::time_ = 0;
float Time::deltaTime_ = 0;
float Time::unscaledDeltaTime_ = 0;
double Time::realtime_ = 0;
float Time::smoothDeltaTime_ = 0;
float Time::fixedDeltaTime_ = 0.02f;
float Time::timeScale_ = 1;
int Time::frameCount_ = 0;
int Time::targetFrameRate_ = -1;

StaticReset Time::reset_{[] {
  Time::time_ = 0;
  Time::deltaTime_ = 0;
  Time::unscaledDeltaTime_ = 0;
  Time::realtime_ = 0;
  Time::smoothDeltaTime_ = 0;
  Time::timeScale_ = 1;
  Time::frameCount_ = 0;
  Time::targetFrameRate_ = -1;
}};

}  // namespace engine
