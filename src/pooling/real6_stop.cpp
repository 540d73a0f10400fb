// ExtendedToReal6 (see real6.h): the narrowing of the programs' stages,
// which stops the run above the range.  Apart from the other conversions,
// so that a caller that must not end the process (the library) links only
// those.
#include "pooling/real6.h"

#include "runtime/stop.h"

Real6 ExtendedToReal6(Extended value) {
  Real6 result;
  if (!NarrowToReal6(value, result)) RunStop(205);
  return result;
}
