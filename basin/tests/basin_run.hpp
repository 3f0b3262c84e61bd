#pragma once
// snowbasin run in a folder of its own on small fixture files: what a user
// checks of a run (status, console, standard error, the two outputs).

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "folder.hpp"

namespace fs = std::filesystem;
using testing_support::slurp;

using Table = std::vector<std::vector<double>>;

inline Table numbers(const fs::path& p) {
  Table t;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::vector<double> row;
    double v;
    while (s >> v) row.push_back(v);
    t.push_back(row);
  }
  return t;
}

// One run in a folder of its own: the base fixture's parameter, site,
// coefficient and curve files, a master file and a forcing file, any of which
// a test may replace.
struct BasinRun {
  std::map<std::string, std::string> files;
  int32_t irad = 0, output = 1, nsub = 1, condmethod = 1, layout = 0;
  std::string header = "1 15 2025 9 1";
  std::string state = "0 0 0 0 0 0 0 1 0 0 0";
  int32_t nskip = 0;
  std::vector<std::string> records;
  // The command line after the program's name, where its standard input comes
  // from and where its standard output goes; folders made before the run.
  std::string args = "master.dat";
  std::string input = "/dev/null";
  std::string console = "stdout.txt";
  std::vector<std::string> folders;

  std::unique_ptr<testing_support::Folder> folder;  // made by run()
  fs::path dir;
  int status = -1;
  std::string out, err;
  Table main, detail;

  BasinRun() {
    for (const char* f : {"param.dat", "site.dat", "coeff.dat", "curve.dat"})
      files[f] = slurp(fs::path(BASIN_FIXTURES) / "base" / f);
  }

  std::string master() const {
    std::ostringstream m;
    m << "forcing.dat\nmain.out\ndetail.out\nparam.dat\nsite.dat\ncoeff.dat\ncurve.dat\n"
      << irad << "\n"
      << output << "\n"
      << nsub << "\n"
      << condmethod << "\n"
      << layout << "\n";
    return m.str();
  }
  std::string forcing() const {
    std::string f = header + "\n" + state + "\n" + std::to_string(nskip) + "\n";
    for (const std::string& r : records) f += r + "\n";
    return f;
  }

  // Runs snowbasin with the master file as its argument, or typed at the prompt.
  int run(bool prompt = false) {
    folder = std::make_unique<testing_support::Folder>();
    dir = folder->dir();
    std::map<std::string, std::string> all = files;
    all.try_emplace("master.dat", master());
    all.try_emplace("forcing.dat", forcing());
    for (const auto& [f, text] : all) folder->write(f, text);
    for (const std::string& f : folders) fs::create_directories(dir / f);
    status = folder
                 ->shell((prompt ? "echo master.dat | " SNOWBASIN_BIN
                                 : SNOWBASIN_BIN " " + args + " < " + input) +
                         " > " + console + " 2> stderr.txt")
                 .status;
    out = slurp(dir / "stdout.txt");
    err = slurp(dir / "stderr.txt");
    main = numbers(dir / "main.out");
    detail = numbers(dir / "detail.out");
    return status;
  }
  bool exists(const char* f) const { return fs::exists(dir / f); }
};

// Main record positions (0-based): date, step outputs, totals, state, forcing.
enum MainColumn {
  M_YEAR,
  M_MONTH,
  M_DAY,
  M_HOUR,
  M_SWI,
  M_SEV,
  M_AFS,
  M_CUMP,
  M_CUME,
  M_CUMMR,
  M_ERR,
  M_U,
  M_BAW,
  M_TAUSN,
  M_REFDEP,
  M_TOTREF,
  M_WMAX,
  M_AFRAC,
  M_MELTFLAG,
  M_WTGT,
  M_WTGTMAX,
  M_AFTGT,
  M_TA,
  M_P,
  M_WS,
  M_TD,
  M_DTR,
  M_QSIOBS,
  M_QNETOB,
  NMAINCOL
};
// Record A positions: date, hour, atf, HRI, then the core forcing.
enum RecordAColumn { A_HOUR = 3, A_ATF, A_HRI, A_TA, A_P, A_WS, A_RH, A_QSI, A_QLI, A_COSZEN };

inline std::vector<std::string> repeat(const std::string& record, int n) {
  return std::vector<std::string>(n, record);
}

inline double mass_error(const std::string& out) {
  const std::string key = "TOTAL MASS BALANCE ERROR =";
  const size_t at = out.find(key);
  return at == std::string::npos ? NAN : std::atof(out.c_str() + at + key.size());
}
