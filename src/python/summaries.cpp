// The summaries of raw data for Python (class Summary: the accumulator of
// rows, its merge, its saved state and its finish), and the core's rules for
// the texts of raw data (classify_text, choose_columns).  Rows come as
// columns, each a numpy float64 array or a list of texts (str or bytes;
// None for a missing value), as a DataFrame holds them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bimix.h"
#include "bindings.h"
#include "call.h"
#include "stats.h"

namespace py = pybind11;

namespace {

// A column's texts as the library takes them, borrowed from the Python
// objects, which the list keeps alive during the call.
struct TextColumn {
  std::vector<const char*> Texts;
  std::vector<size_t> Lengths;
};

void TakeTexts(const py::list& values, size_t rows, TextColumn& column) {
  column.Texts.resize(rows);
  column.Lengths.resize(rows);
  for (size_t r = 0; r < rows; ++r) {
    PyObject* item = PyList_GET_ITEM(values.ptr(), Py_ssize_t(r));
    if (item == Py_None) {
      column.Texts[r] = nullptr;
      column.Lengths[r] = 0;
    } else if (PyUnicode_Check(item)) {
      Py_ssize_t length = 0;
      const char* text = PyUnicode_AsUTF8AndSize(item, &length);
      if (text == nullptr) throw py::error_already_set();
      column.Texts[r] = text;
      column.Lengths[r] = size_t(length);
    } else if (PyBytes_Check(item)) {
      column.Texts[r] = PyBytes_AS_STRING(item);
      column.Lengths[r] = size_t(PyBytes_GET_SIZE(item));
    } else {
      throw py::type_error(std::string("a text column holds a ") + Py_TYPE(item)->tp_name +
                           ", not a str, bytes or None");
    }
  }
}

class Summary {
 public:
  Summary(int n, const py::object& names) : Held(nullptr, bimix_summary_free) {
    std::vector<std::string> owned;
    std::vector<const char*> pointers;
    if (!names.is_none()) {
      for (const py::handle name : names) owned.push_back(name.cast<std::string>());
      for (const std::string& name : owned) pointers.push_back(name.c_str());
    }
    bimix_error error;
    Held.reset(bimix_summary_new(n, names.is_none() ? nullptr : pointers.data(), &error));
    if (!Held) RaiseLibraryError(error.kind, error);
  }
  explicit Summary(bimix_summary* held) : Held(held, bimix_summary_free) {}

  static Summary Load(const py::bytes& state, int n) {
    const std::string bytes = state;
    bimix_error error;
    bimix_summary* held = bimix_summary_load(bytes.data(), bytes.size(), n, &error);
    if (held == nullptr) RaiseLibraryError(error.kind, error);
    return Summary(held);
  }

  // Rows as columns: each a float64 array of `rows` (any stride) or a list
  // of `rows` texts.  first_row rows came before these in the data, so that
  // a failing value's row, and the library's message, are of the whole data.
  void AddColumns(size_t rows, const py::list& columns, uint64_t firstRow) {
    const int n = bimix_summary_variables(Held.get());
    if (py::len(columns) != size_t(n))
      throw py::value_error(std::to_string(py::len(columns)) + " columns, where the summary has " + std::to_string(n));
    const size_t count = size_t(n);
    std::vector<bimix_column> given(count);
    std::vector<TextColumn> texts(count);
    std::vector<py::array_t<double>> arrays(count);
    for (int k = 0; k < n; ++k) {
      const py::object column = columns[size_t(k)];
      if (py::isinstance<py::list>(column)) {
        const py::list values = column.cast<py::list>();
        if (py::len(values) != rows) throw py::value_error("column " + std::to_string(k + 1) + " is not of the rows' length");
        TakeTexts(values, rows, texts[size_t(k)]);
        given[size_t(k)] = bimix_column{nullptr, 0, texts[size_t(k)].Texts.data(), texts[size_t(k)].Lengths.data()};
      } else {
        arrays[size_t(k)] = py::array_t<double>::ensure(column);
        const py::array_t<double>& array = arrays[size_t(k)];
        if (!array || array.ndim() != 1 || size_t(array.shape(0)) != rows)
          throw py::value_error("column " + std::to_string(k + 1) + " is not a 1-D float64 array of the rows' length");
        given[size_t(k)] = bimix_column{array.data(), ptrdiff_t(array.strides(0) / ptrdiff_t(sizeof(double))), nullptr, nullptr};
      }
    }
    bimix_error error;
    int kind;
    {
      const py::gil_scoped_release unlocked;
      kind = bimix_summary_add_columns(Held.get(), rows, given.data(), &error);
    }
    if (kind == BIMIX_BAD_VALUE && error.element != 0) error.element += firstRow;
    if (kind != BIMIX_OK) RaiseLibraryError(kind, error);
  }

  void SetDropMissing(bool drop) { bimix_summary_set_drop_missing(Held.get(), drop ? 1 : 0); }

  void Merge(const Summary& other) {
    bimix_error error;
    int kind;
    {
      const py::gil_scoped_release unlocked;
      kind = bimix_summary_merge(Held.get(), other.Held.get(), &error);
    }
    if (kind != BIMIX_OK) RaiseLibraryError(kind, error);
  }

  py::bytes Save() const {
    bimix_error error;
    size_t length = 0;
    bimix_summary_save(Held.get(), nullptr, 0, &length, &error);
    std::string bytes(length, '\0');
    if (bimix_summary_save(Held.get(), bytes.data(), bytes.size(), &length, &error) != BIMIX_OK)
      RaiseLibraryError(error.kind, error);
    return py::bytes(bytes);
  }

  // The layout with `decimals` decimals (its notes appended to notes), and
  // the same statistics read back.
  py::tuple Result(int decimals, py::object notes) {
    LibraryCall call(std::move(notes));
    bimix_error error;
    size_t length = 0;
    std::string text;
    int kind;
    {
      const py::gil_scoped_release unlocked;
      kind = bimix_summary_format(Held.get(), BIMIX_FORM_LAYOUT, decimals, nullptr, nullptr, 0, &length, &error);
      if (kind == BIMIX_BAD_ARGUMENT && length != 0) {
        text.assign(length, '\0');
        kind = bimix_summary_format(Held.get(), BIMIX_FORM_LAYOUT, decimals, call.Hooks(), text.data(), text.size(),
                                    &length, &error);
      }
    }
    call.Finish(kind, error);
    bimix_stats* stats;
    {
      const py::gil_scoped_release unlocked;
      stats = bimix_summary_stats(Held.get(), decimals, &error);
    }
    if (stats == nullptr) RaiseLibraryError(error.kind, error);
    return py::make_tuple(HandleOf(stats), py::bytes(text));
  }

  int Variables() const { return bimix_summary_variables(Held.get()); }
  py::object Names() const {
    const int n = Variables();
    if (n > 0 && bimix_summary_name(Held.get(), 1) == nullptr) return py::none();
    py::list names;
    for (int i = 1; i <= n; ++i) {
      const char* name = bimix_summary_name(Held.get(), i);
      names.append(Text(name, std::strlen(name)));
    }
    return names;
  }
  uint64_t Rows() const { return bimix_summary_rows(Held.get()); }
  uint64_t Dropped() const { return bimix_summary_dropped(Held.get()); }

 private:
  std::unique_ptr<bimix_summary, void (*)(bimix_summary*)> Held;
};

int ClassifyText(const py::object& text) {
  if (text.is_none()) return BIMIX_TEXT_MISSING;
  if (py::isinstance<py::bytes>(text)) {
    const std::string bytes = text.cast<std::string>();
    return bimix_classify_text(bytes.data(), bytes.size());
  }
  Py_ssize_t length = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &length);
  if (utf8 == nullptr) throw py::error_already_set();
  return bimix_classify_text(utf8, size_t(length));
}

// The columns a table chooses from its first rows: columns, each a list of
// the same number of texts.
std::vector<bool> ChooseColumns(const py::list& columns) {
  const size_t count = py::len(columns);
  std::vector<TextColumn> texts(count);
  size_t rows = 0;
  for (size_t k = 0; k < count; ++k) {
    const py::list values = columns[k].cast<py::list>();
    if (k == 0) rows = py::len(values);
    if (py::len(values) != rows) throw py::value_error("the columns are not of one length");
    TakeTexts(values, rows, texts[k]);
  }
  std::vector<const char*> byRow(rows * count);
  std::vector<size_t> lengths(rows * count);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t k = 0; k < count; ++k) {
      byRow[r * count + k] = texts[k].Texts[r];
      lengths[r * count + k] = texts[k].Lengths[r];
    }
  }
  std::vector<int> chosen(count);
  bimix_error error;
  if (bimix_table_choose_columns(rows, count, byRow.data(), lengths.data(), chosen.data(), &error) != BIMIX_OK)
    RaiseLibraryError(error.kind, error);
  return std::vector<bool>(chosen.begin(), chosen.end());
}

}  // namespace

void RegisterSummaries(py::module_& module) {
  py::class_<Summary>(module, "Summary")
      .def(py::init<int, py::object>())
      .def_static("load", &Summary::Load)
      .def("add_columns", &Summary::AddColumns, py::arg("rows"), py::arg("columns"), py::arg("first_row") = 0)
      .def("set_drop_missing", &Summary::SetDropMissing)
      .def("merge", &Summary::Merge)
      .def("save", &Summary::Save)
      .def("result", &Summary::Result)
      .def("variables", &Summary::Variables)
      .def("names", &Summary::Names)
      .def("rows", &Summary::Rows)
      .def("dropped", &Summary::Dropped);
  module.def("classify_text", &ClassifyText);
  module.def("choose_columns", &ChooseColumns);
  module.attr("TEXT_NUMBER") = int(BIMIX_TEXT_NUMBER);
  module.attr("TEXT_MISSING") = int(BIMIX_TEXT_MISSING);
  module.attr("TEXT_INFINITE") = int(BIMIX_TEXT_INFINITE);
  module.attr("TEXT_NOT_A_NUMBER") = int(BIMIX_TEXT_NOT_A_NUMBER);
  module.attr("TABLE_LOOKAHEAD") = BIMIX_TABLE_LOOKAHEAD;
  module.attr("MAX_SUMMARY_VARIABLES") = BIMIX_MAX_SUMMARY_VARIABLES;
}
