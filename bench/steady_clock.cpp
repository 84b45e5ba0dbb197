#include "steady_clock.h"

#include <chrono>

double bench::SteadyNowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
