// What each element of a file is (see texts.h), and bimix_element_meaning
// and bimix_variables_of_count on it.
#include <string>

#include "bimix.h"
#include "library/library_errors.h"
#include "library/texts.h"
#include "statsfile/layout.h"

std::string ElementMeaning(int n, uint64_t element) {
  if (n < 0 || element == 0) return "";
  const uint64_t k = element - 1, v = uint64_t(n);
  if (k < v) return "mean of variable " + std::to_string(k + 1);
  if (k < 2 * v) return "standard deviation of variable " + std::to_string(k - v + 1);
  if (k < 2 * v + v * v) {
    // Element [i][j] stands at position i of correlation line j.
    const std::string line = std::to_string((k - 2 * v) / v + 1), position = std::to_string((k - 2 * v) % v + 1);
    return "correlation of variables " + line + " and " + position + " (matrix line " + line + ", position " +
           position + ")";
  }
  if (k == 2 * v + v * v) return "sample size";
  return "beyond the sample size";
}

std::string ElementDescription(int n, uint64_t element) {
  std::string text = "element " + std::to_string(element);
  if (n < 0) return text;
  return text + " of " + std::to_string(LayoutElementCount(n)) + ", " + ElementMeaning(n, element);
}

size_t GiveText(const std::string& text, char* out, size_t capacity) {
  if (out != nullptr && capacity > 0) {
    const size_t kept = text.size() < capacity - 1 ? text.size() : capacity - 1;
    text.copy(out, kept);
    out[kept] = '\0';
  }
  return text.size();
}

extern "C" {

size_t bimix_element_meaning(int n, uint64_t element, char* out, size_t capacity) {
  try {
    return GiveText(ElementMeaning(n, element), out, capacity);
  } catch (...) {
    return GiveText(std::string(), out, capacity);
  }
}

int bimix_variables_of_count(uint64_t count, int max_variables) {
  int n = -1;
  return max_variables >= 0 && VariablesOfElementCount(count, max_variables, n) ? n : -1;
}

}  // extern "C"
