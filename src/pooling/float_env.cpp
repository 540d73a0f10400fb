// The part of the floating-point environment that both backends share (see
// float_env.h): which stop number a set of faults gives.
#include "pooling/float_env.h"

int FloatFaultNumber(uint16_t raised) {
  if (raised & FloatInvalid) return 207;
  if (raised & FloatZeroDivide) return 200;
  if (raised & FloatOverflow) return 205;
  if (raised & FloatUnderflow) return 206;
  return 207;
}
