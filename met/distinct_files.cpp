#include "distinct_files.hpp"

#include <filesystem>
#include <system_error>

#include "errors.hpp"

namespace {

namespace fs = std::filesystem;

// A file that a second name could destroy: a regular file, or a name that no
// file has yet (an output about to be created).
bool can_be_lost(const std::string& path) {
  std::error_code ec;
  const fs::file_status s = fs::status(path, ec);
  return s.type() == fs::file_type::regular || s.type() == fs::file_type::not_found;
}

bool same_file(const std::string& a, const std::string& b) {
  if (!can_be_lost(a) || !can_be_lost(b)) return false;
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  if (fs::exists(a, ec) || fs::exists(b, ec)) return false;
  // Neither is there yet: two outputs by two spellings of one path.
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
  if (ec) return false;
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && pa == pb;
}

[[noreturn]] void refuse(const std::string& source, const RunFile& output, const RunFile& other) {
  throw InputError(source, "the " + output.role + " " + output.path + " is the same file as the " +
                               other.role + " " + other.path +
                               ": nothing was written; give it a name of its own");
}

}  // namespace

void check_distinct_files(const std::string& source, const std::vector<RunFile>& inputs,
                          const std::vector<RunFile>& outputs) {
  for (size_t k = 0; k < outputs.size(); ++k) {
    for (const RunFile& in : inputs)
      if (same_file(outputs[k].path, in.path)) refuse(source, outputs[k], in);
    for (size_t j = 0; j < k; ++j)
      if (same_file(outputs[k].path, outputs[j].path)) refuse(source, outputs[k], outputs[j]);
  }
}
