// The exact pool (class Pool: bimix-pool's pooling of any number of
// samples) and the chain of BimixD runs (class Chain), for Python.  Each
// object belongs to one call of the package, which adds its samples one at
// a time.
#include <pybind11/pybind11.h>

#include <string>
#include <utility>

#include "bimix.h"
#include "bindings.h"
#include "call.h"
#include "stats.h"

namespace py = pybind11;

namespace {

class Pool {
 public:
  explicit Pool(int n) : Held(bimix_pool_new(n), bimix_pool_free) {
    if (!Held) throw std::bad_alloc();
  }
  void SetCheck(bool on) { bimix_pool_set_check(Held.get(), on ? 1 : 0); }
  void AddPath(const py::bytes& path, py::object notes) {
    const std::string name = NameBytes(path);
    Run(std::move(notes), [&](bimix_error* error) { return bimix_pool_add_path(Held.get(), name.c_str(), error); });
  }
  void AddBytes(const py::buffer& data, const py::object& name, py::object notes) {
    const std::string label = name.is_none() ? std::string() : NameBytes(name.cast<py::bytes>());
    const py::buffer_info bytes = data.request();
    Run(std::move(notes), [&](bimix_error* error) {
      return bimix_pool_add_bytes(Held.get(), bytes.ptr, size_t(bytes.size * bytes.itemsize),
                                  name.is_none() ? nullptr : label.c_str(), error);
    });
  }
  void AddStats(const Stats& stats, py::object notes) {
    Run(std::move(notes), [&](bimix_error* error) { return bimix_pool_add_stats(Held.get(), stats.Get(), error); });
  }
  // The pooled result as bimix-pool writes it and as that text reads back:
  // the joined sample's statistics, or the pooled within-group ones.
  py::tuple Result(int decimals, bool within, py::object notes) {
    const char* text = nullptr;
    size_t length = 0;
    Run(std::move(notes), [&](bimix_error* error) {
      return bimix_pool_format_as(Held.get(), BIMIX_FORM_LAYOUT, within ? BIMIX_WITHIN : BIMIX_JOINED, decimals,
                                  nullptr, &text, &length, error);
    });
    const py::bytes written(text, length);
    bimix_stats* stats = nullptr;
    Run(py::none(), [&](bimix_error* error) {
      // The within-group text is read back as a file of it would be (the
      // format told its notes).
      stats = within ? bimix_stats_read_bytes(text, length, "", bimix_pool_variables(Held.get()), nullptr, error)
                     : bimix_pool_result(Held.get(), decimals, error);
      return stats != nullptr ? BIMIX_OK : error->kind;
    });
    return py::make_tuple(HandleOf(stats), written);
  }
  int Variables() const { return bimix_pool_variables(Held.get()); }
  uint64_t Samples() const { return bimix_pool_samples(Held.get()); }
  uint64_t Impossible() const { return bimix_pool_impossible(Held.get()); }

 private:
  template <class Work>
  void Run(py::object notes, Work work) {
    LibraryCall call(std::move(notes));
    bimix_pool_set_hooks(Held.get(), call.Hooks());
    bimix_error error;
    int kind;
    {
      const py::gil_scoped_release unlocked;
      kind = work(&error);
    }
    bimix_pool_set_hooks(Held.get(), nullptr);
    call.Finish(kind, error);
  }
  std::unique_ptr<bimix_pool, void (*)(bimix_pool*)> Held;
};

class Chain {
 public:
  explicit Chain(int n) : Held(bimix_chain_new(n), bimix_chain_free) {
    if (!Held) throw std::bad_alloc();
  }
  void AddPath(const py::bytes& path, py::object notes) {
    const std::string name = NameBytes(path);
    Run(std::move(notes), [&](bimix_error* error) { return bimix_chain_add_path(Held.get(), name.c_str(), error); });
  }
  void AddBytes(const py::buffer& data, const py::object& name, py::object notes) {
    const std::string label = name.is_none() ? std::string() : NameBytes(name.cast<py::bytes>());
    const py::buffer_info bytes = data.request();
    Run(std::move(notes), [&](bimix_error* error) {
      return bimix_chain_add_bytes(Held.get(), bytes.ptr, size_t(bytes.size * bytes.itemsize),
                                   name.is_none() ? nullptr : label.c_str(), error);
    });
  }
  void AddStats(const Stats& stats, py::object notes) {
    Run(std::move(notes), [&](bimix_error* error) { return bimix_chain_add_stats(Held.get(), stats.Get(), error); });
  }
  StatsHandle Result() {
    bimix_stats* stats = nullptr;
    Run(py::none(), [&](bimix_error* error) {
      stats = bimix_chain_result(Held.get(), error);
      return stats != nullptr ? BIMIX_OK : error->kind;
    });
    return HandleOf(stats);
  }
  uint64_t Steps() const { return bimix_chain_steps(Held.get()); }

 private:
  template <class Work>
  void Run(py::object notes, Work work) {
    LibraryCall call(std::move(notes));
    bimix_chain_set_hooks(Held.get(), call.Hooks());
    bimix_error error;
    int kind;
    {
      const py::gil_scoped_release unlocked;
      kind = work(&error);
    }
    bimix_chain_set_hooks(Held.get(), nullptr);
    call.Finish(kind, error);
  }
  std::unique_ptr<bimix_chain, void (*)(bimix_chain*)> Held;
};

}  // namespace

void RegisterPooling(py::module_& module) {
  py::class_<Pool>(module, "Pool")
      .def(py::init<int>())
      .def("set_check", &Pool::SetCheck)
      .def("add_path", &Pool::AddPath)
      .def("add_bytes", &Pool::AddBytes)
      .def("add_stats", &Pool::AddStats)
      .def("result", &Pool::Result)
      .def_property_readonly("variables", &Pool::Variables)
      .def_property_readonly("samples", &Pool::Samples)
      .def_property_readonly("impossible", &Pool::Impossible);
  py::class_<Chain>(module, "Chain")
      .def(py::init<int>())
      .def("add_path", &Chain::AddPath)
      .def("add_bytes", &Chain::AddBytes)
      .def("add_stats", &Chain::AddStats)
      .def("result", &Chain::Result)
      .def_property_readonly("steps", &Chain::Steps);
}
