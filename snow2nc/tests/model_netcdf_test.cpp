// The models' own NetCDF output (--netcdf, --netcdf-detail, --no-text): the
// file snow2nc makes of their text output, value for value, written as they
// run.

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

// A NetCDF file opened for reading.
class Nc {
 public:
  explicit Nc(const std::string& path) {
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id_), NC_NOERR) << path;
  }
  ~Nc() {
    if (id_ >= 0) nc_close(id_);
  }
  std::vector<std::string> variables() const {
    int n = 0;
    nc_inq_nvars(id_, &n);
    std::vector<std::string> names;
    for (int v = 0; v < n; ++v) {
      char name[NC_MAX_NAME + 1];
      nc_inq_varname(id_, v, name);
      names.push_back(name);
    }
    return names;
  }
  size_t records() const {
    int dim = -1;
    size_t n = 0;
    nc_inq_dimid(id_, "time", &dim);
    nc_inq_dimlen(id_, dim, &n);
    return n;
  }
  // Every value of a variable (a scalar's one value).
  std::vector<double> values(const std::string& name) const {
    int var = -1, dims = 0;
    EXPECT_EQ(nc_inq_varid(id_, name.c_str(), &var), NC_NOERR) << name;
    nc_inq_varndims(id_, var, &dims);
    std::vector<double> v(dims == 0 ? 1 : records());
    nc_type type = NC_NAT;
    nc_inq_vartype(id_, var, &type);
    if (!v.empty() && type != NC_STRING) {
      EXPECT_EQ(nc_get_var_double(id_, var, v.data()), NC_NOERR) << name;
    }
    return v;
  }
  std::string text(const std::string& var, const char* attribute) const {
    int v = NC_GLOBAL;
    if (!var.empty()) nc_inq_varid(id_, var.c_str(), &v);
    size_t len = 0;
    if (nc_inq_attlen(id_, v, attribute, &len) != NC_NOERR) return "(none)";
    std::string s(len, '\0');
    nc_get_att_text(id_, v, attribute, s.data());
    return s;
  }
  // The deflate level of a variable, 0 when it is not compressed.
  int deflate(const std::string& name) const {
    int var = -1, shuffle = 0, deflate = 0, level = 0;
    nc_inq_varid(id_, name.c_str(), &var);
    EXPECT_EQ(nc_inq_var_deflate(id_, var, &shuffle, &deflate, &level), NC_NOERR);
    return deflate ? level : 0;
  }
  std::string station() const {
    int v = -1;
    nc_inq_varid(id_, "station", &v);
    char* s = nullptr;
    EXPECT_EQ(nc_get_var_string(id_, v, &s), NC_NOERR);
    std::string name = s ? s : "";
    if (s) nc_free_string(1, &s);
    return name;
  }

 private:
  int id_ = -1;
};

// The two files hold the same variables with the same values and units
// along time (the station's place is what each was told of it).
void expect_same_records(const Folder& dir, const std::string& a, const std::string& b) {
  const Nc x(dir.path(a).string()), y(dir.path(b).string());
  ASSERT_EQ(x.variables(), y.variables()) << a << " " << b;
  ASSERT_GT(x.records(), 0u);
  for (const std::string& v : x.variables()) {
    if (x.values(v).size() == 1 && x.records() > 1) continue;  // a scalar
    EXPECT_EQ(x.values(v), y.values(v)) << v << " of " << a << " and " << b;
    EXPECT_EQ(x.text(v, "units"), y.text(v, "units")) << v;
  }
  EXPECT_EQ(x.text("time", "units"), y.text("time", "units"));
}

void copy_example(const Folder& dir, const std::string& example,
                  std::initializer_list<const char*> names) {
  for (const char* name : names) dir.write(name, testing_support::slurp(example + "/" + name));
  std::filesystem::create_directory(dir.path("out"));
}

// The point example on a year of its forcing (more records than a batch of the writer).
void point_example(const Folder& dir, int days = 365) {
  copy_example(dir, EXAMPLE_POINT, {"master.txt", "param.dat", "site.dat", "coef.dat"});
  ASSERT_EQ(dir.run(MAKE_POINT_FORCING, "out/forcing.dat " + std::to_string(days)).status, 0);
}

void basin_example(const Folder& dir) {
  copy_example(dir, EXAMPLE_BASIN,
               {"master.txt", "param.dat", "site.dat", "coef.dat", "curve.dat"});
  ASSERT_EQ(dir.run(MAKE_BASIN_FORCING, "out/forcing.dat 20").status, 0);
}

TEST(ModelNetcdf, SnowpointWritesTheFileSnow2ncMakesOfItsText) {
  Folder dir;
  point_example(dir);
  const Outcome plain = dir.run(SNOWPOINT, "master.txt");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string text = dir.read("out/point.out");
  ASSERT_EQ(dir.run(SNOW2NC, "point out/point.out converted.nc").status, 0);

  // With the text: the text as without the option.
  const Outcome both = dir.run(SNOWPOINT, "--netcdf run.nc master.txt");
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, plain.out);
  EXPECT_EQ(dir.read("out/point.out"), text);
  expect_same_records(dir, "run.nc", "converted.nc");
  EXPECT_EQ(Nc(dir.path("run.nc").string()).records(), 8760u);
  // The model's file is not compressed unless asked to be, snow2nc's is.
  EXPECT_EQ(Nc(dir.path("run.nc").string()).deflate("SWE"), 0);
  EXPECT_EQ(Nc(dir.path("converted.nc").string()).deflate("SWE"), 1);

  // Without it: no text file.
  std::filesystem::remove(dir.path("out/point.out"));
  const Outcome alone = dir.run(SNOWPOINT, "master.txt --no-text --netcdf alone.nc --deflate 1");
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out, plain.out);
  EXPECT_FALSE(dir.exists("out/point.out"));
  expect_same_records(dir, "alone.nc", "converted.nc");
  EXPECT_EQ(Nc(dir.path("alone.nc").string()).deflate("SWE"), 1);
}

TEST(ModelNetcdf, SnowbasinWritesBothFilesSnow2ncMakesOfItsText) {
  Folder dir;
  basin_example(dir);
  ASSERT_EQ(dir.run(SNOWBASIN, "master.txt").status, 0);
  const std::string main_text = dir.read("out/basin.out");
  const std::string detail_text = dir.read("out/basin_detail.out");
  ASSERT_EQ(dir.run(SNOW2NC, "basin out/basin.out main.nc").status, 0);
  ASSERT_EQ(dir.run(SNOW2NC, "basinfull out/basin_detail.out detail.nc").status, 0);

  const Outcome both = dir.run(SNOWBASIN, "--netcdf m.nc --netcdf-detail d.nc master.txt");
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(dir.read("out/basin.out"), main_text);
  EXPECT_EQ(dir.read("out/basin_detail.out"), detail_text);
  expect_same_records(dir, "m.nc", "main.nc");
  expect_same_records(dir, "d.nc", "detail.nc");
  EXPECT_EQ(Nc(dir.path("m.nc").string()).records(), 480u);

  std::filesystem::remove(dir.path("out/basin.out"));
  std::filesystem::remove(dir.path("out/basin_detail.out"));
  const Outcome alone = dir.run(SNOWBASIN, "--no-text --netcdf-detail d2.nc master.txt");
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_FALSE(dir.exists("out/basin.out"));
  EXPECT_FALSE(dir.exists("out/basin_detail.out"));
  expect_same_records(dir, "d2.nc", "detail.nc");
}

// What the file says of the run: the model and its version, the settings,
// the command, and the station at the site file's latitude (and for the
// basin its longitude and mean elevation).
TEST(ModelNetcdf, TheFileDescribesTheRunAndItsStation) {
  struct Case {
    const char *program, *args, *model, *station;
    double latitude, longitude, altitude;  // -1: missing
  };
  for (const auto& [program, args, model, station, latitude, longitude, altitude] : {
           Case{SNOWPOINT, "--netcdf run.nc master.txt", "snowpoint", "point", 40.6, -1, -1},
           {SNOWPOINT, "--netcdf run.nc --station-name 'Col de Porte' --altitude 1325 master.txt",
            "snowpoint", "Col de Porte", 40.6, -1, 1325},
           // examples/basin/site.dat: 40.5 N, 111.5 W, 2600 m.
           {SNOWBASIN, "--netcdf run.nc master.txt", "snowbasin", "basin", 40.5, -111.5, 2600},
       }) {
    Folder dir;
    if (std::string(model) == "snowpoint")
      point_example(dir, 2);
    else
      basin_example(dir);
    const Outcome r = dir.run(program, args);
    ASSERT_EQ(r.status, 0) << args << r.err;
    const Nc nc(dir.path("run.nc").string());
    EXPECT_EQ(nc.text("", "model"), model);
    const std::string version = dir.run(program, "--version").out;
    EXPECT_EQ(std::string(model) + " " + nc.text("", "model_version") + "\n", version);
    EXPECT_EQ(nc.text("", "settings_file"), "master.txt");
    EXPECT_EQ(nc.text("", "featureType"), "timeSeries");
    const std::string history = nc.text("", "history");
    const std::string command = std::string(model) + " " + args;
    ASSERT_GE(history.size(), command.size());
    EXPECT_EQ(history.substr(history.size() - command.size()), command);
    EXPECT_EQ(nc.station(), station);
    EXPECT_EQ(nc.values("latitude")[0], latitude) << args;
    if (longitude == -1)
      EXPECT_TRUE(std::isnan(nc.values("longitude")[0])) << args;
    else
      EXPECT_EQ(nc.values("longitude")[0], longitude) << args;
    if (altitude == -1)
      EXPECT_TRUE(std::isnan(nc.values("altitude")[0])) << args;
    else
      EXPECT_EQ(nc.values("altitude")[0], altitude) << args;
  }
}

// A forcing clock 23 min 5 s after the hour (mean solar time at 5.77 E): the
// model's hours hold it to a real's precision, the time axis to the second,
// 1385 s after each hour, steps of exactly 3600 s.
TEST(ModelNetcdf, TheClockOfASolarTimeForcingIsKeptToTheSecond) {
  Folder dir;
  point_example(dir, 40);
  std::string forcing = dir.read("out/forcing.dat");
  const size_t hour = forcing.find("1 2010 0 1 ");  // month day year hour dt
  ASSERT_NE(hour, std::string::npos) << forcing.substr(0, 80);
  forcing.replace(hour, 11, "1 2010 0.3847222 1 ");
  dir.write("out/forcing.dat", forcing);
  ASSERT_EQ(dir.run(SNOWPOINT, "--netcdf run.nc master.txt").status, 0);
  const std::vector<double> t = Nc(dir.path("run.nc").string()).values("time");
  ASSERT_EQ(t.size(), 960u);
  for (size_t k = 0; k < t.size(); ++k) ASSERT_EQ(t[k], 1385 + 3600.0 * (k + 1)) << k;
}

// A run that stops at a bad forcing record keeps the steps before it, in the
// NetCDF file as in the text.
TEST(ModelNetcdf, AStoppedRunKeepsTheStepsBeforeTheFault) {
  Folder dir;
  point_example(dir, 5);
  std::string forcing = dir.read("out/forcing.dat");
  size_t line = 0;
  for (int k = 0; k < 2 + 50; ++k) line = forcing.find('\n', line) + 1;  // record 51
  forcing.replace(line, forcing.find(' ', line) - line, "windy");
  dir.write("out/forcing.dat", forcing);
  const Outcome r = dir.run(SNOWPOINT, "--netcdf run.nc master.txt");
  ASSERT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("out/forcing.dat line 53"), std::string::npos) << r.err;
  EXPECT_EQ(Nc(dir.path("run.nc").string()).records(), 50u);
}

// A signal ends the run between two steps: the NetCDF file takes its name
// with the whole steps up to it, and the message names it.
TEST(ModelNetcdf, ASignalEndsTheRunWithTheFileWhole) {
  Folder dir;
  point_example(dir, 1);
  std::filesystem::remove(dir.path("out/forcing.dat"));
  std::string records;
  // More than a read block of the forcing reader: the run waits for the rest.
  for (int k = 0; k < 12000; ++k) records += "-4 0 2 0.7 10 0 -200 2 800\n";
  dir.write("head.txt", "10 1 2010 0 1 0 0 0 -9999\n0 4 1\n" + records);
  dir.write("tail.txt", records);
  EXPECT_EQ(dir.signal_during_input("'" SNOWPOINT "' --netcdf run.nc --no-text master.txt "
                                    "> console.txt 2> err.txt",
                                    "out/forcing.dat", "INT", "head.txt", "tail.txt"),
            130);
  const std::string err = dir.read("err.txt");
  const std::string start = "snowpoint: interrupted by SIGINT after record ";
  ASSERT_EQ(err.rfind(start, 0), 0u) << err;
  const size_t steps = std::stoul(err.substr(start.size()));
  EXPECT_NE(err.find(": run.nc holds the " + std::to_string(steps) + " steps up to it, whole"),
            std::string::npos)
      << err;
  EXPECT_EQ(Nc(dir.path("run.nc").string()).records(), steps);
  EXPECT_FALSE(dir.exists("out/point.out"));
}

// A failed write (a file-size limit here, a full disk alike) ends the run
// with the reason and leaves no NetCDF file, under its name or another.
TEST(ModelNetcdf, AFailedWriteLeavesNoFile) {
  Folder dir;
  point_example(dir);
  const Outcome r =
      dir.shell("ulimit -f 64; '" SNOWPOINT "' --netcdf run.nc --no-text master.txt > /dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, 24), "snowpoint: run.nc: canno") << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - 15), "File too large\n") << r.err;
  for (const auto& entry : std::filesystem::directory_iterator(dir.dir()))
    EXPECT_EQ(entry.path().filename().string().find("run.nc"), std::string::npos)
        << "left: " << entry;
}

TEST(ModelNetcdf, OptionsThatCannotBeMetAreRefusedBeforeTheRun) {
  struct Case {
    const char *program, *args, *message;
  };
  for (const auto& [program, args, message] : {
           Case{SNOWPOINT, "--no-text master.txt",
                "snowpoint: command line: --no-text needs --netcdf: the run would write nothing"},
           {SNOWBASIN, "--no-text master.txt",
            "snowbasin: command line: --no-text needs --netcdf or --netcdf-detail: the run would "
            "write nothing"},
           {SNOWPOINT, "--altitude 1325 master.txt",
            "snowpoint: command line: the options --station-name, --longitude, --altitude, "
            "--utc-offset and --deflate describe a NetCDF output: give --netcdf"},
           {SNOWPOINT, "--netcdf run.nc --longitude 200 master.txt",
            "snowpoint: command line: --longitude 200: a longitude is -180 to 180 degrees, east "
            "positive"},
           {SNOWPOINT, "--netcdf site.dat master.txt",
            "snowpoint: command line: the NetCDF file site.dat is the same file as the site file "
            "site.dat: nothing was written; give it a name of its own"},
           {SNOWPOINT, "--netcdf run.nc --save-state ./run.nc master.txt",
            "snowpoint: command line: the state file ./run.nc is the same file as the NetCDF file "
            "run.nc: nothing was written; give it a name of its own"},
           {SNOWBASIN, "--netcdf out/basin.out master.txt",
            "snowbasin: command line: the NetCDF file out/basin.out is the same file as the main "
            "output file out/basin.out: nothing was written; give it a name of its own"},
       }) {
    Folder dir;
    if (std::string(program) == SNOWPOINT)
      point_example(dir, 2);
    else
      basin_example(dir);
    const std::string site = dir.read("site.dat");
    const Outcome r = dir.run(program, args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err, std::string(message) + "\n") << args;
    EXPECT_FALSE(dir.exists("out/point.out") || dir.exists("out/basin.out")) << args;
    EXPECT_EQ(dir.read("site.dat"), site);
  }
}

}  // namespace
