// The statistics objects for Python (class Stats): read from a path or from
// bytes, built from values, their views (exact decimals, doubles, six-byte
// images) field by field, their layouts and images, and the pair.  A field
// is given as the header names it: means and standard deviations by
// variable, correlation [i][j] as position i of correlation line j, so a
// field's values come in the order (line, position), the order of a matrix
// written line by line.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bimix.h"
#include "bindings.h"
#include "call.h"
#include "stats.h"

namespace py = pybind11;

namespace {

// The (i, j) of every value of a field, in the order the field lists them.
std::vector<std::pair<int, int>> PlacesOf(int n, int field) {
  std::vector<std::pair<int, int>> places;
  switch (field) {
    case BIMIX_MEAN:
    case BIMIX_SD:
      for (int i = 1; i <= n; ++i) places.emplace_back(i, 0);
      break;
    case BIMIX_CORRELATION:
      for (int line = 1; line <= n; ++line)
        for (int position = 1; position <= n; ++position) places.emplace_back(position, line);
      break;
    case BIMIX_SIZE: places.emplace_back(0, 0); break;
    default: throw py::value_error("no such field: " + std::to_string(field));
  }
  return places;
}

int VariablesOf(int n) {
  if (n == -1) return BIMIX_INFER;
  return n;
}

StatsHandle ReadPath(const py::bytes& path, int n, py::object notes) {
  const std::string name = NameBytes(path);
  LibraryCall call(std::move(notes));
  bimix_error error;
  bimix_stats* stats;
  {
    const py::gil_scoped_release unlocked;
    stats = bimix_stats_read_path(name.c_str(), VariablesOf(n), call.Hooks(), &error);
  }
  call.Finish(stats != nullptr ? BIMIX_OK : error.kind, error);
  return HandleOf(stats);
}

StatsHandle ReadBytes(const py::buffer& data, const py::object& name, int n, py::object notes) {
  const std::string label = name.is_none() ? std::string() : NameBytes(name.cast<py::bytes>());
  const py::buffer_info bytes = data.request();
  LibraryCall call(std::move(notes));
  bimix_error error;
  bimix_stats* stats;
  {
    const py::gil_scoped_release unlocked;
    stats = bimix_stats_read_bytes(bytes.ptr, size_t(bytes.size * bytes.itemsize), name.is_none() ? nullptr : label.c_str(),
                                   VariablesOf(n), call.Hooks(), &error);
  }
  call.Finish(stats != nullptr ? BIMIX_OK : error.kind, error);
  return HandleOf(stats);
}

StatsHandle NewStats(int n) {
  bimix_error error;
  bimix_stats* stats = bimix_stats_new(n, &error);
  if (stats == nullptr) RaiseLibraryError(error.kind, error);
  return HandleOf(stats);
}

// Sets the values of a field: each a float (its exact binary value) or bytes
// (a text of the files' number syntax).  Gives the index of the value the
// library refused and raises its error, with the index in the record.
void SetField(Stats& stats, int field, const py::list& values) {
  const auto places = PlacesOf(bimix_stats_variables(stats.Get()), field);
  if (values.size() != places.size())
    throw py::value_error("the field takes " + std::to_string(places.size()) + " values, not " +
                          std::to_string(values.size()));
  bimix_error error;
  for (size_t k = 0; k < places.size(); ++k) {
    const py::handle value = values[k];
    int kind;
    if (py::isinstance<py::bytes>(value)) {
      const std::string text = NameBytes(value.cast<py::bytes>());
      kind = bimix_stats_set_text(stats.Held.get(), field, places[k].first, places[k].second, text.c_str(), &error);
    } else {
      kind = bimix_stats_set_double(stats.Held.get(), field, places[k].first, places[k].second, value.cast<double>(),
                                    &error);
    }
    if (kind != BIMIX_OK) {
      error.element = k;  // the value's index in the field, for the package's message
      RaiseLibraryError(kind, error);
    }
  }
}

py::bytes Doubles(const Stats& stats, int field) {
  const auto places = PlacesOf(bimix_stats_variables(stats.Get()), field);
  std::string out(places.size() * sizeof(double), '\0');
  for (size_t k = 0; k < places.size(); ++k) {
    const double value = bimix_stats_double(stats.Get(), field, places[k].first, places[k].second);
    memcpy(out.data() + k * sizeof(double), &value, sizeof(double));
  }
  return py::bytes(out);
}

py::list Decimals(const Stats& stats, int field) {
  py::list out;
  std::vector<char> text(128);
  for (const auto& [i, j] : PlacesOf(bimix_stats_variables(stats.Get()), field)) {
    size_t length = bimix_stats_decimal(stats.Get(), field, i, j, text.data(), text.size());
    if (length >= text.size()) {
      text.resize(length + 1);
      length = bimix_stats_decimal(stats.Get(), field, i, j, text.data(), text.size());
    }
    out.append(py::str(text.data(), length));
  }
  return out;
}

py::list SixByte(const Stats& stats, int field) {
  py::list out;
  bimix_error error;
  for (const auto& [i, j] : PlacesOf(bimix_stats_variables(stats.Get()), field)) {
    uint8_t bytes[6];
    const int kind = bimix_stats_real6(stats.Get(), field, i, j, bytes, &error);
    if (kind != BIMIX_OK) RaiseLibraryError(kind, error);
    out.append(py::bytes(reinterpret_cast<const char*>(bytes), 6));
  }
  return out;
}

int Size16(const Stats& stats) {
  bimix_error error;
  uint16_t size = 0;
  const int kind = bimix_stats_size16(stats.Get(), &size, &error);
  if (kind != BIMIX_OK) RaiseLibraryError(kind, error);
  return size;
}

// A text that a call writes into a buffer of the room it asks for.
template <class Format>
py::bytes Written(Format format) {
  bimix_error error;
  size_t length = 0;
  std::string text(4096, '\0');
  int kind;
  {
    const py::gil_scoped_release unlocked;
    kind = format(text.data(), text.size(), &length, &error);
    if (kind == BIMIX_BAD_ARGUMENT && length > text.size()) {
      text.resize(length);
      kind = format(text.data(), text.size(), &length, &error);
    }
  }
  if (kind != BIMIX_OK) RaiseLibraryError(kind, error);
  return py::bytes(text.data(), length);
}

py::bytes FormatBimixd(const Stats& stats) {
  return Written([&](char* out, size_t room, size_t* length, bimix_error* error) {
    return bimix_stats_format_bimixd(stats.Get(), out, room, length, error);
  });
}

py::bytes FormatExact(const Stats& stats, int decimals) {
  return Written([&](char* out, size_t room, size_t* length, bimix_error* error) {
    return bimix_stats_format_exact(stats.Get(), decimals, out, room, length, error);
  });
}

py::bytes Image(const Stats& stats) {
  return Written([&](char* out, size_t room, size_t* length, bimix_error* error) {
    return bimix_stats_image(stats.Get(), out, room, length, error);
  });
}

StatsHandle FromImage(const py::bytes& image) {
  const std::string bytes = image;
  bimix_error error;
  bimix_stats* stats = bimix_stats_from_image(bytes.data(), bytes.size(), &error);
  if (stats == nullptr) RaiseLibraryError(error.kind, error);
  return HandleOf(stats);
}

StatsHandle PoolPair(const Stats& first, const Stats& second) {
  bimix_error error;
  bimix_stats* totals;
  {
    const py::gil_scoped_release unlocked;
    totals = bimix_stats_pool_pair(first.Get(), second.Get(), &error);
  }
  if (totals == nullptr) RaiseLibraryError(error.kind, error);
  return HandleOf(totals);
}

}  // namespace

void RegisterStats(py::module_& module) {
  module.attr("MEAN") = int(BIMIX_MEAN);
  module.attr("SD") = int(BIMIX_SD);
  module.attr("CORRELATION") = int(BIMIX_CORRELATION);
  module.attr("SIZE") = int(BIMIX_SIZE);
  py::class_<Stats, StatsHandle>(module, "Stats")
      .def_static("read_path", &ReadPath)
      .def_static("read_bytes", &ReadBytes)
      .def_static("new", &NewStats)
      .def_static("from_image", &FromImage)
      .def_property_readonly("variables", [](const Stats& s) { return bimix_stats_variables(s.Get()); })
      .def("set", &SetField)
      .def("doubles", &Doubles)
      .def("decimals", &Decimals)
      .def("real6", &SixByte)
      .def("size16", &Size16)
      .def("equal", [](const Stats& a, const Stats& b) { return bimix_stats_equal(a.Get(), b.Get()) != 0; })
      .def("format_bimixd", &FormatBimixd)
      .def("format_exact", &FormatExact)
      .def("image", &Image);
  module.def("pool_pair", &PoolPair);
}
