// _bimix: the Python extension on the C library's public header alone
// (include/bimix.h).  The package bimix (python/bimix) is its one user; this
// module hands it the library's objects and records as plain Python values.
#include <pybind11/pybind11.h>

#include "bimix.h"
#include "bindings.h"

namespace py = pybind11;

PYBIND11_MODULE(_bimix, module) {
  module.doc() = "The C library libbimix for the package bimix (use the package bimix, not this module).";
  module.attr("MAX_VARIABLES") = BIMIX_MAX_VARIABLES;
  module.attr("MAX_POOL_VARIABLES") = BIMIX_MAX_POOL_VARIABLES;
  module.attr("MAX_TOKEN") = BIMIX_MAX_TOKEN;
  module.attr("INFER") = BIMIX_INFER;
  RegisterCall(module);
  RegisterStats(module);
  RegisterPooling(module);
  RegisterTexts(module);
  RegisterSummaries(module);
}
