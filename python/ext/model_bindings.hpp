#pragma once
// The model library's part of snowsuite._model; `input_error` is the Python
// exception its input errors become.
#include <pybind11/pybind11.h>

void bind_model(pybind11::module_& m, pybind11::object input_error);
