#pragma once
// Fixtures of the tests: small text files in a private temporary folder
// (tests/support), and the message of an input error.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "errors.hpp"
#include "folder.hpp"

using testing_support::Folder;
using testing_support::slurp;

// The message of the InputError (or other Error) that `f` throws, or "" when
// it throws none.
template <class Error = InputError, class F>
std::string error_of(F f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}
