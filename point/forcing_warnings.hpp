#pragma once
// The forcing values snowpoint stops at (or, with --warn-only, warns of) and
// those it warns of, by radiation and ground heat flux option.

#include <cstdint>
#include <string>

#include "impossible_values.hpp"

// `irad` says which measured radiation the run uses, `iqgopt` whether it uses
// the measured ground heat flux.
ImpossibleValues point_forcing_warnings(const std::string& file, int32_t irad, int32_t iqgopt,
                                        bool warn_only);
