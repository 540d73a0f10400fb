// _bimix: the Python extension on the C library (include/bimix.h) alone.
// It holds samples in the library's own records and hands the Python layer
// (python/bimix/__init__.py) plain values: bit images as bytes, exact
// decimals as (negative, digits, exponent), texts as bytes.  Every failure
// raises LibraryError with the library's error record as its arguments; the
// library's work runs without the interpreter's lock, so threads pool at
// once.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bimix.h"

namespace py = pybind11;

namespace {

// Set once when the module is initialised, before any bound function can fail and need it.
py::object LibraryError;

// The order of this tuple is a contract with the Python layer, which finds the fields by position
// in the exception's args. Needs the interpreter's lock. The C++ exception thrown at the end
// carries the Python error already set back through pybind11 to the caller.
[[noreturn]] void Raise(int kind, const bimix_error& error) {
  py::tuple args = py::make_tuple(kind, error.number, std::string(error.file), error.element, error.offset,
                                  error.line, error.column, error.variable, std::string(error.token),
                                  std::string(bimix_message(kind, error.number)));
  PyErr_SetObject(LibraryError.ptr(), args.ptr());
  throw py::error_already_set();
}

// Called only with the interpreter's lock held: in the functions that release it, the inner block
// ends first, because Raise creates Python objects.
void Check(int kind, const bimix_error& error) {
  if (kind != BIMIX_OK) Raise(kind, error);
}

// One sample's record.
struct Sample {
  // The parentheses zero the record, so a fresh sample has no undefined fields. The pointer owns
  // it and frees it with the Sample, also when a failed read throws.
  std::unique_ptr<bimix_sample> Record{new bimix_sample()};
};

// The length is given explicitly because the six bytes are a bit image and may contain zeros,
// which would end a C string early.
py::bytes Bits(const bimix_real6& value) { return py::bytes(reinterpret_cast<const char*>(value.bytes), 6); }

// The digits stay text, so no precision is lost on the way to Python; negative becomes a bool.
py::tuple Decimal(const bimix_decimal& value) {
  return py::make_tuple(value.negative != 0, std::string(value.digits), value.exponent);
}

std::shared_ptr<Sample> ReadPath(const std::string& path, int n) {
  auto sample = std::make_shared<Sample>();
  bimix_error error;
  int kind;
  {
    // While the lock is released, the call touches only C++ data: the path is already a
    // std::string, and no other thread can see the new sample yet.
    py::gil_scoped_release unlocked;
    kind = bimix_read_path(path.c_str(), n, sample->Record.get(), &error);
  }
  Check(kind, error);
  return sample;
}

std::shared_ptr<Sample> ReadBytes(const py::bytes& data, const std::string& name, int n) {
  auto sample = std::make_shared<Sample>();
  // Copied while the lock is still held, so that the unlocked read below does not depend on a
  // Python object.
  const std::string bytes = data;
  bimix_error error;
  int kind;
  {
    py::gil_scoped_release unlocked;
    kind = bimix_read_bytes(bytes.data(), bytes.size(), name.c_str(), n, sample->Record.get(), &error);
  }
  Check(kind, error);
  return sample;
}

// Keeps the interpreter's lock throughout, unlike the reading and pooling functions, so other
// Python threads wait while it counts.
uint64_t CountElements(const py::bytes& data, uint64_t limit) {
  const std::string bytes = data;
  bimix_error error;
  uint64_t count = 0;
  Check(bimix_count_elements(bytes.data(), bytes.size(), limit, &count, &error), error);
  return count;
}

// The result goes into a new Sample and the two inputs are taken as const. The caller's references
// keep them alive during the unlocked call.
std::shared_ptr<Sample> PoolPair(const Sample& first, const Sample& second) {
  auto totals = std::make_shared<Sample>();
  bimix_error error;
  int kind;
  {
    py::gil_scoped_release unlocked;
    kind = bimix_pool_pair(first.Record.get(), second.Record.get(), totals->Record.get(), &error);
  }
  Check(kind, error);
  return totals;
}

py::bytes Format(const Sample& totals) {
  // The buffer is sized from the number of variables before the lock is released; length, set by
  // the library, then says how much of it is text.
  std::string text(bimix_format_capacity(totals.Record->n) + 1, '\0');
  size_t length = 0;
  bimix_error error;
  int kind;
  {
    py::gil_scoped_release unlocked;
    kind = bimix_format(totals.Record.get(), text.data(), text.size(), &length, &error);
  }
  Check(kind, error);
  return py::bytes(text.data(), length);
}

void WritePath(const std::string& path, const py::bytes& data) {
  // The same copy as in ReadBytes: the bytes must be out of the Python object before the lock
  // goes.
  const std::string bytes = data;
  bimix_error error;
  int kind;
  {
    py::gil_scoped_release unlocked;
    kind = bimix_write_path(path.c_str(), bytes.data(), bytes.size(), &error);
  }
  Check(kind, error);
}

// An exact pool.
class Pool {
 public:
  // The handle is tied to bimix_pool_free from the start. A null handle becomes std::bad_alloc,
  // which pybind11 turns into MemoryError.
  explicit Pool(int n) : Handle(bimix_pool_new(n), bimix_pool_free) {
    if (!Handle) throw std::bad_alloc();
  }
  void AddPath(const std::string& path) {
    bimix_error error;
    int kind;
    {
      py::gil_scoped_release unlocked;
      kind = bimix_pool_add_path(Handle.get(), path.c_str(), &error);
    }
    // A failure raises LibraryError but leaves the Pool object and its handle in existence; the
    // handle is freed only with the object.
    Check(kind, error);
  }
  void AddBytes(const py::bytes& data, const std::string& name) {
    const std::string bytes = data;
    bimix_error error;
    int kind;
    {
      py::gil_scoped_release unlocked;
      kind = bimix_pool_add_bytes(Handle.get(), bytes.data(), bytes.size(), name.c_str(), &error);
    }
    Check(kind, error);
  }
  py::bytes Format(int decimals) {
    // The library supplies the text's storage and nothing here frees it; the bytes object made at
    // the end is a copy, so Python's result does not depend on the pool afterwards.
    const char* text = nullptr;
    size_t length = 0;
    bimix_error error;
    int kind;
    {
      py::gil_scoped_release unlocked;
      kind = bimix_pool_format(Handle.get(), decimals, &text, &length, &error);
    }
    Check(kind, error);
    return py::bytes(text, length);
  }
  int Variables() const { return bimix_pool_variables(Handle.get()); }
  uint64_t Samples() const { return bimix_pool_samples(Handle.get()); }

 private:
  // The deleter is a plain function pointer, so it must be passed to the constructor. Being a
  // unique_ptr, the handle also keeps a Pool from being copied and freed twice.
  std::unique_ptr<bimix_pool, void (*)(bimix_pool*)> Handle;
};

}  // namespace

PYBIND11_MODULE(_bimix, module) {
  module.doc() = "The C library libbimix for the bimix package (use the package bimix, not this module).";
  // Created before the functions are bound. With no base given, the class derives from Python's
  // Exception.
  LibraryError = py::reinterpret_borrow<py::object>(PyErr_NewException("bimix._bimix.LibraryError", nullptr, nullptr));
  module.attr("LibraryError") = LibraryError;
  module.attr("MAX_VARIABLES") = BIMIX_MAX_VARIABLES;
  module.def("version", [] { return std::string(bimix_version()); });
  module.def("read_path", &ReadPath);
  module.def("read_bytes", &ReadBytes);
  module.def("count_elements", &CountElements);
  module.def("pool_pair", &PoolPair);
  module.def("format", &Format);
  module.def("write_path", &WritePath);

  // The holder must be shared_ptr, matching what ReadPath, ReadBytes and PoolPair return.
  py::class_<Sample, std::shared_ptr<Sample>>(module, "Sample")
      .def_property_readonly("n", [](const Sample& s) { return s.Record->n; })
      .def_property_readonly("size16", [](const Sample& s) { return s.Record->size; })
      .def_property_readonly("real6_status", [](const Sample& s) { return s.Record->real6_status; })
      .def_property_readonly("real6_element", [](const Sample& s) { return s.Record->real6_element; })
      .def("bits", [](const Sample& s) {
        // Bound by reference, not copied. The loops stop at n, so unused room in the arrays is not
        // shown: n = 2 gives two means, two deviations and two lines of two correlations.
        const bimix_sample& r = *s.Record;
        py::list means, sds, corr;
        for (int i = 0; i < r.n; ++i) {
          means.append(Bits(r.means[i]));
          sds.append(Bits(r.sds[i]));
          py::list line;
          for (int p = 0; p < r.n; ++p) line.append(Bits(r.corr[i][p]));
          corr.append(line);
        }
        return py::make_tuple(means, sds, corr);
      })
      .def("decimals", [](const Sample& s) {
        // Same shape as bits, built from the exact fields, with the exact sample size as a fourth
        // item.
        const bimix_sample& r = *s.Record;
        py::list means, sds, corr;
        for (int i = 0; i < r.n; ++i) {
          means.append(Decimal(r.exact_means[i]));
          sds.append(Decimal(r.exact_sds[i]));
          py::list line;
          for (int p = 0; p < r.n; ++p) line.append(Decimal(r.exact_corr[i][p]));
          corr.append(line);
        }
        return py::make_tuple(means, sds, corr, Decimal(r.exact_size));
      });

  // No shared holder is needed here: Python creates each Pool through its constructor and no bound
  // function returns one.
  py::class_<Pool>(module, "Pool")
      .def(py::init<int>())
      .def("add_path", &Pool::AddPath)
      .def("add_bytes", &Pool::AddBytes)
      .def("format", &Pool::Format)
      .def_property_readonly("variables", &Pool::Variables)
      .def_property_readonly("samples", &Pool::Samples);
}
