// Writing bytes by the programs' output rules, and the library's texts:
// its version, an element's meaning, the place of a byte.
#include <pybind11/pybind11.h>

#include <string>
#include <utility>
#include <vector>

#include "bimix.h"
#include "bindings.h"
#include "call.h"

namespace py = pybind11;

namespace {

// Writes the bytes; on success the library's line that names a temporary
// file it could not remove, or None.
py::object Write(const py::bytes& path, const py::buffer& data) {
  const std::string name = NameBytes(path);
  const py::buffer_info bytes = data.request();
  LibraryCall call{py::none()};
  bimix_error error;
  int kind;
  {
    const py::gil_scoped_release unlocked;
    kind = bimix_write(name.c_str(), bytes.ptr, size_t(bytes.size * bytes.itemsize), call.Hooks(), &error);
  }
  call.Finish(kind, error);
  const std::string left = LeftoverText(error);
  if (left.empty()) return py::none();
  return Text(left.data(), left.size());
}

py::str ElementMeaning(int n, uint64_t element) {
  std::vector<char> text(256);
  const size_t length = bimix_element_meaning(n, element, text.data(), text.size());
  if (length >= text.size()) {
    text.resize(length + 1);
    bimix_element_meaning(n, element, text.data(), text.size());
  }
  return Text(text.data(), length);
}

py::tuple Locate(const py::buffer& data, uint64_t offset) {
  const py::buffer_info bytes = data.request();
  uint64_t line = 0, column = 0;
  bimix_locate(bytes.ptr, size_t(bytes.size * bytes.itemsize), offset, &line, &column);
  return py::make_tuple(line, column);
}

}  // namespace

void RegisterTexts(py::module_& module) {
  module.def("version", [] { return std::string(bimix_version()); });
  module.def("write", &Write);
  module.def("element_meaning", &ElementMeaning);
  module.def("locate", &Locate);
}
