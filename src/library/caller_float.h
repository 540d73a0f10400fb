// The caller's floating-point environment, saved for the length of a scope
// and given back however the scope is left (an exception included).
#pragma once

#include "pooling/float_env.h"

class CallerFloatScope {
 public:
  CallerFloatScope() : Saved(EnterCallerFloat()) {}
  ~CallerFloatScope() { LeaveCallerFloat(Saved); }
  CallerFloatScope(const CallerFloatScope&) = delete;
  CallerFloatScope& operator=(const CallerFloatScope&) = delete;

 private:
  CallerFloat Saved;
};
