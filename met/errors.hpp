#pragma once
// Errors that carry where they happened. One main catches them, prints
// "program: message" on standard error, flushes what was written and returns
// a non-zero status. They are the model library's own errors
// (snowsuite/errors.hpp), which its callers catch by those names.

#include "snowsuite/errors.hpp"

// Bad or missing input: "forcing.dat line 57: expected a real number, found "windy"".
using snowsuite::InputError;
// An output that cannot be created or written (a full disk, a missing folder).
using snowsuite::OutputError;
// A step of a run that cannot go on (its state is no longer a finite
// number): "forcing.dat line 59: record 57, the step ending 2011-04-18 10 h: what".
using snowsuite::StepError;
