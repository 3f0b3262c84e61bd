// snowsuite._model: the suite's C++ in Python. The free-format reader of
// every input file, so that Python reads the parameter, site and master files
// exactly as the models do.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "freeformat.hpp"
#include "numbers.hpp"
#ifdef SNOW_HAVE_MODEL
#include "model_bindings.hpp"
#endif
#include "real.hpp"

namespace py = pybind11;

namespace {

using Status = ListReader::Status;

// One statement of n names: the reader takes its targets as a list written
// out, so each count up to the longest master file is spelt once here.
template <size_t... I>
Status read_names(ListReader& in, std::vector<std::string>& v, std::index_sequence<I...>) {
  return in.read({v[I]...});
}

Status read_names(ListReader& in, std::vector<std::string>& v) {
  switch (v.size()) {
    case 1: return read_names(in, v, std::make_index_sequence<1>());
    case 2: return read_names(in, v, std::make_index_sequence<2>());
    case 3: return read_names(in, v, std::make_index_sequence<3>());
    case 4: return read_names(in, v, std::make_index_sequence<4>());
    case 5: return read_names(in, v, std::make_index_sequence<5>());
    case 6: return read_names(in, v, std::make_index_sequence<6>());
    case 7: return read_names(in, v, std::make_index_sequence<7>());
    case 8: return read_names(in, v, std::make_index_sequence<8>());
  }
  throw std::invalid_argument("a statement of 1 to 8 names");
}

// Successive read statements of a file, each (kind, count) with kind "real",
// "int" or "name". A value left unread by a slash or an empty field is None.
// Each statement gives (values, lines read by it, the line it started on);
// the end of the file before a statement is complete is the reader's error
// ("input ends after K of N values").
py::list read_statements(const std::string& path,
                         const std::vector<std::pair<std::string, int32_t>>& layout) {
  ListReader in(path);
  py::list result;
  for (const auto& [kind, n] : layout) {
    if (n < 1) throw std::invalid_argument("a statement of at least one value");
    py::list values;
    Status status;
    int32_t got = 0;
    if (kind == "real") {
      // No text reads as NaN: a value still NaN was left unread.
      std::vector<real> v(n, std::numeric_limits<real>::quiet_NaN());
      status = in.read_reals(v);
      got = in.values_read();
      for (int32_t i = 0; i < n; ++i)
        values.append(std::isnan(v[i]) ? py::none() : py::cast(static_cast<double>(v[i])));
    } else if (kind == "int") {
      std::vector<int32_t> v(n, INT32_MIN);
      status = in.read_ints(v);
      got = in.values_read();
      for (int32_t i = 0; i < n; ++i)
        values.append(v[i] != INT32_MIN ? py::cast(v[i]) : py::none());
    } else if (kind == "name") {
      std::vector<std::string> v(n);
      status = read_names(in, v);
      got = in.values_read();
      for (int32_t i = 0; i < n; ++i) values.append(i < got && !v[i].empty() ? py::cast(v[i]) : py::none());
    } else {
      throw std::invalid_argument("a statement of kind real, int or name, not " + kind);
    }
    if (status == Status::End) in.throw_cut_short();
    result.append(py::make_tuple(values, got, in.line()));
  }
  return result;
}

// A vector handed to numpy without a copy: the array owns it.
template <class T>
py::array_t<T> as_array(std::vector<T>&& v) {
  auto* heap = new std::vector<T>(std::move(v));
  py::capsule owner(heap, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(heap->size()), heap->data(), owner);
}

py::array_t<real> numbers(const std::string& path, int32_t skip_lines) {
  std::vector<real> v;
  {
    py::gil_scoped_release unlocked;
    v = read_numbers(path, NumberLayout{skip_lines, false, false});
  }
  return as_array(std::move(v));
}

// A CSV table of the converters: its numbers after the header, and its time
// column as seconds of its own clock with the zone the rows share.
py::tuple csv_numbers(const std::string& path) {
  std::vector<real> v;
  TimeColumn times;
  {
    py::gil_scoped_release unlocked;
    v = read_numbers(path, NumberLayout{1, true, true}, &times);
  }
  return py::make_tuple(as_array(std::move(v)), as_array(std::move(times.seconds)), times.zone);
}

py::array_t<int64_t> stamps(const py::array_t<real, py::array::c_style>& records) {
  if (records.ndim() != 2 || records.shape(1) < 4)
    throw std::invalid_argument("stamps: records of year, month, day, hour and more");
  std::vector<int64_t> v = record_stamps(records.data(), records.shape(0), records.shape(1));
  return as_array(std::move(v));
}

}  // namespace

PYBIND11_MODULE(_model, m) {
  m.doc() = "The snow model suite's C++ core, reader and model runs.";
  static py::exception<InputError> input_error(m, "InputError", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const InputError& e) {
      input_error(e.what());
    }
  });
  m.def("read_statements", &read_statements, py::arg("path"), py::arg("layout"),
        "Successive free-format read statements of a file, as the models read them.");
  m.def("read_numbers", &numbers, py::arg("path"), py::arg("skip_lines") = 0,
        "Every number of a text file after its header lines, as the model's reals.");
  m.def("read_csv_numbers", &csv_numbers, py::arg("path"),
        "A CSV table's numbers, its times in seconds of its own clock and its zone.");
  m.def("stamps", &stamps, py::arg("records"),
        "The records' time stamps (year, month, day, hour first) in nanoseconds since 1970.");
  m.attr("real_bytes") = sizeof(real);
#ifdef SNOW_HAVE_MODEL
  bind_model(m, input_error);
  m.attr("has_model") = true;
#else
  m.attr("has_model") = false;
#endif
}
