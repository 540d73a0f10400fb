// The names of the elements (see element_names.h).
#include "pooltool/element_names.h"
#include "statsfile/layout.h"


// Turns a 1-based element number into words by walking the file's blocks in order: n means, n
// deviations, n x n correlations, then the size. With n = 0 the first three are empty, so nothing
// divides by zero.
std::string ElementName(int n, uint64_t element) {
  std::string text = "element " + std::to_string(element);
  if (n < 0) return text;
  text += " of " + std::to_string(LayoutElementCount(n)) + ": ";
  const uint64_t k = element - 1, v = uint64_t(n);
  if (k < v) return text + "mean " + std::to_string(k + 1);
  if (k < 2 * v) return text + "standard deviation " + std::to_string(k - v + 1);
  if (k < 2 * v + v * v) {
    const uint64_t c = k - 2 * v;
    return text + "correlation line " + std::to_string(c / v + 1) + ", position " + std::to_string(c % v + 1);
  }
  return text + "sample size";
}
