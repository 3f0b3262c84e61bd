#pragma once
// The impossible forcing values snowpoint watches for, by radiation option.

#include <cstdint>
#include <string>

#include "impossible_values.hpp"

// `irad` says which measured radiation the run uses.
ImpossibleValues point_forcing_warnings(const std::string& file, int32_t irad);
