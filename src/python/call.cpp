// The calls' hooks and outcomes (see call.h), and the exception type
// LibraryError whose one argument is the library's error record.
#include "call.h"

#include <cstring>
#include <string>
#include <vector>

#include "bindings.h"

namespace py = pybind11;

namespace {

// The module's exception type, kept by the module itself.
py::object LibraryErrorType() { return py::module_::import("bimix._bimix").attr("LibraryError"); }

py::bytes Bytes(const char* text) { return py::bytes(text, strlen(text)); }

}  // namespace

py::str Text(const char* text, size_t length) {
  PyObject* made = PyUnicode_DecodeUTF8(text, Py_ssize_t(length), "backslashreplace");
  if (made == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(made);
}

namespace {

std::string ErrorText(const bimix_error& error) {
  std::vector<char> text(4096 + 1024);
  const size_t length = bimix_error_text(&error, text.data(), text.size());
  if (length >= text.size()) {
    text.resize(length + 1);
    bimix_error_text(&error, text.data(), text.size());
  }
  return std::string(text.data(), length);
}

}  // namespace

std::string LeftoverText(const bimix_error& error) {
  const size_t length = bimix_leftover_text(&error, nullptr, 0);
  if (length == 0) return std::string();
  std::vector<char> text(length + 1);
  bimix_leftover_text(&error, text.data(), text.size());
  return std::string(text.data(), length);
}

LibraryCall::LibraryCall(py::object notes) : CallHooks{Interrupted, nullptr, this}, Notes(std::move(notes)) {
  if (!Notes.is_none()) CallHooks.note = Note;
}

LibraryCall::~LibraryCall() {
  Py_XDECREF(RaisedType);
  Py_XDECREF(RaisedValue);
  Py_XDECREF(RaisedTrace);
}

void LibraryCall::KeepRaised() {
  if (RaisedType != nullptr) {
    PyErr_Clear();
    return;
  }
  PyErr_Fetch(&RaisedType, &RaisedValue, &RaisedTrace);
}

int LibraryCall::Interrupted(void* context) noexcept {
  LibraryCall& call = *static_cast<LibraryCall*>(context);
  const py::gil_scoped_acquire locked;
  if (call.RaisedType != nullptr) return 1;
  if (PyErr_CheckSignals() == 0) return 0;
  call.KeepRaised();
  return 1;
}

void LibraryCall::Note(void* context, const bimix_finding* finding) noexcept {
  LibraryCall& call = *static_cast<LibraryCall*>(context);
  const py::gil_scoped_acquire locked;
  try {
    py::dict note;
    note["severity"] = finding->severity;
    note["code"] = finding->code;
    note["file"] = Bytes(finding->file != nullptr ? finding->file : "");
    note["sample"] = finding->sample;
    note["element"] = finding->element;
    note["text"] = Text(finding->text, strlen(finding->text));
    std::vector<char> line(512);
    size_t length = bimix_finding_text(finding, line.data(), line.size());
    if (length >= line.size()) {
      line.resize(length + 1);
      bimix_finding_text(finding, line.data(), line.size());
    }
    note["message"] = Text(line.data(), length);
    call.Notes.attr("append")(note);
  } catch (py::error_already_set& raised) {
    raised.restore();
    call.KeepRaised();
  } catch (...) {
    PyErr_NoMemory();
    call.KeepRaised();
  }
}

void LibraryCall::Finish(int kind, const bimix_error& error) {
  if (RaisedType != nullptr) {
    PyErr_Restore(RaisedType, RaisedValue, RaisedTrace);
    RaisedType = RaisedValue = RaisedTrace = nullptr;
    throw py::error_already_set();
  }
  if (kind != BIMIX_OK) RaiseLibraryError(kind, error);
}

void RaiseLibraryError(int kind, const bimix_error& error) {
  py::dict record;
  record["kind"] = kind;
  record["number"] = error.number;
  record["system_number"] = bimix_error_system_number(&error);
  record["operation"] = error.operation;
  record["ending"] = error.ending;
  record["file"] = Bytes(error.file);
  record["sample"] = error.sample;
  record["variables"] = error.variables;
  record["element"] = error.element;
  record["offset"] = error.offset;
  record["line"] = error.line;
  record["column"] = error.column;
  record["variable"] = error.variable;
  record["expected"] = error.expected;
  record["token"] = Bytes(error.token);
  record["detail"] = Text(error.detail, strlen(error.detail));
  record["leftover"] = error.leftover;
  record["leftover_path"] = Bytes(error.leftover_path);
  // A write that left its complete content in a temporary file says where,
  // on the message's second line.
  std::string text = ErrorText(error);
  const std::string left = LeftoverText(error);
  if (!left.empty()) text += "\n" + left;
  record["message"] = Text(text.data(), text.size());
  PyErr_SetObject(LibraryErrorType().ptr(), record.ptr());
  throw py::error_already_set();
}

std::string NameBytes(const py::bytes& name) {
  std::string bytes = name;
  if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
  return bytes;
}

void RegisterCall(py::module_& module) {
  PyObject* type = PyErr_NewException("bimix._bimix.LibraryError", nullptr, nullptr);
  if (type == nullptr) throw py::error_already_set();
  module.attr("LibraryError") = py::reinterpret_steal<py::object>(type);
}
