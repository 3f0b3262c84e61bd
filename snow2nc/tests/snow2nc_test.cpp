// snow2nc run as a user runs it, its NetCDF files read back with the NetCDF
// library and with ncdump.

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "folder.hpp"
#include "point_fixture.hpp"
#include "real.hpp"

using testing_support::Folder;

namespace {

// A NetCDF file opened for reading; every call must succeed.
class Nc {
 public:
  explicit Nc(const std::string& path) {
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id_), NC_NOERR) << path;
  }
  ~Nc() {
    if (id_ >= 0) nc_close(id_);
  }
  int format() const {
    int f = 0;
    nc_inq_format(id_, &f);
    return f;
  }
  size_t records() const {
    int dim = -1;
    size_t n = 0;
    EXPECT_EQ(nc_inq_dimid(id_, "time", &dim), NC_NOERR);
    EXPECT_EQ(nc_inq_dimlen(id_, dim, &n), NC_NOERR);
    return n;
  }
  int var(const std::string& name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id_, name.c_str(), &v), NC_NOERR) << name;
    return v;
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
  // The variables along time, the time itself left out: one per value of
  // the record after its date.
  std::vector<std::string> data_variables() const {
    std::vector<std::string> names;
    for (const std::string& name : variables()) {
      int dims = 0;
      nc_inq_varndims(id_, var(name), &dims);
      if (dims == 1 && name != "time") names.push_back(name);
    }
    return names;
  }
  // A number: a scalar variable's value, or an attribute's ("" for the file's).
  double scalar(const std::string& var) const {
    double v = -1;
    EXPECT_EQ(nc_get_var_double(id_, this->var(var), &v), NC_NOERR) << var;
    return v;
  }
  double number(const std::string& var, const char* attribute) const {
    double v = -1;
    EXPECT_EQ(nc_get_att_double(id_, var.empty() ? NC_GLOBAL : this->var(var), attribute, &v),
              NC_NOERR)
        << var << ":" << attribute;
    return v;
  }
  std::string string_value(const std::string& var) const {
    char* text = nullptr;
    EXPECT_EQ(nc_get_var_string(id_, this->var(var), &text), NC_NOERR) << var;
    std::string s = text ? text : "";
    if (text) nc_free_string(1, &text);
    return s;
  }
  // A text attribute of a variable ("" for the file's), or "(none)".
  std::string text(const std::string& var, const char* attribute) const {
    const int v = var.empty() ? NC_GLOBAL : this->var(var);
    size_t len = 0;
    if (nc_inq_attlen(id_, v, attribute, &len) != NC_NOERR) return "(none)";
    std::string s(len, '\0');
    nc_get_att_text(id_, v, attribute, s.data());
    return s;
  }
  std::vector<double> values(const std::string& var) const {
    std::vector<double> v(records());
    if (!v.empty()) {
      EXPECT_EQ(nc_get_var_double(id_, this->var(var), v.data()), NC_NOERR);
    }
    return v;
  }
  nc_type type(const std::string& var) const {
    nc_type t = NC_NAT;
    nc_inq_vartype(id_, this->var(var), &t);
    return t;
  }

 private:
  int id_ = -1;
};

// A record of n values: the date, then value k = 5..n as k + `base`.
std::string record(int n, const std::string& date, int base) {
  std::string r = date;
  for (int k = 5; k <= n; ++k) {
    r += ' ';
    r += std::to_string(k + base);
  }
  return r + "\n";
}

struct Kind {
  const char* kind;
  int values;
  const char* fifth;  // the variable of value 5
  const char* last;   // the variable of the last value
};
const Kind KINDS[] = {{"point", 36, "ATF_BC", "MassError"},
                      {"basin", 29, "surfacewaterinput", "qnetob"},
                      {"basinfull", 44, "ATF_BC", "BaSub"}};

TEST(Snow2nc, EveryValueIsAVariableAlongTheTimeOfTheStamps) {
  for (const Kind& k : KINDS) {
    Folder dir;
    // 15 January 2011 at 1 h and 1.5 h, then 16 January at 1 h.
    dir.write("in.out", record(k.values, "2011 1 15 1", 0) +
                            record(k.values, "2011 1 15 1.5", 100) +
                            record(k.values, "2011 1 16 1", 200));
    const auto r = dir.run(SNOW2NC, std::string(k.kind) + " in.out out.nc");
    ASSERT_EQ(r.status, 0) << k.kind << r.err;
    const Nc nc(dir.path("out.nc").string());
    EXPECT_EQ(nc.format(), NC_FORMAT_NETCDF4);
    EXPECT_EQ(nc.text("", "Conventions"), "CF-1.8, ACDD-1.3");
    ASSERT_EQ(nc.records(), 3u);
    EXPECT_EQ(nc.text("time", "units"), "seconds since 2011-01-15 00:00:00");
    EXPECT_EQ(nc.text("time", "calendar"), "proleptic_gregorian");
    EXPECT_EQ(nc.type("time"), NC_INT64);
    EXPECT_EQ(nc.values("time"), (std::vector<double>{3600, 5400, 90000}));
    // One variable along time per value after the date.
    const std::vector<std::string> vars = nc.data_variables();
    ASSERT_EQ(vars.size(), size_t(k.values) - 4) << k.kind;
    EXPECT_EQ(vars[0], k.fifth);
    EXPECT_EQ(vars.back(), k.last);
    EXPECT_EQ(nc.values(k.fifth), (std::vector<double>{5, 105, 205}));
    EXPECT_EQ(nc.values(k.last),
              (std::vector<double>{double(k.values), k.values + 100.0, k.values + 200.0}));
    for (const std::string& v : vars) {
      EXPECT_NE(nc.text(v, "units"), "(none)") << v;
      EXPECT_NE(nc.text(v, "long_name"), "(none)") << v;
      EXPECT_NE(nc.text(v, "label"), "(none)") << v;
      EXPECT_EQ(nc.text(v, "coordinates"), "latitude longitude altitude station") << v;
      EXPECT_EQ(nc.type(v), sizeof(real) == 4 ? NC_FLOAT : NC_DOUBLE) << v;
    }
  }
}

// The units, standard names and labels of the quantities of every kind.
TEST(Snow2nc, UnitsStandardNamesAndLabelsOfTheQuantities) {
  struct Case {
    const char *kind, *var, *units, *standard_name, *label;
  };
  for (const auto& [kind, var, units, standard_name, label] : {
           Case{"point", "Ta", "degC", "air_temperature", "Ta(C)"},
           {"point", "P", "m h-1", "lwe_precipitation_rate", "P(m/hr)"},
           {"point", "Ws", "m s-1", "wind_speed", "Ws(m/s)"},
           {"point", "RH", "1", "relative_humidity", "RH"},
           {"point", "SWE", "m", "lwe_thickness_of_surface_snow_amount", "SWE(m)"},
           {"point", "Qh", "kJ m-2 h-1", "surface_downward_sensible_heat_flux", "Qh(kJ/m2/hr)"},
           {"point", "Ub", "kJ m-2", "(none)", "Ub(kJ/m2)"},
           {"point", "dMdt", "m h-1", "(none)", "dM/dt(m/hr)"},
           {"point", "tausn", "1", "(none)", "tausn"},
           {"point", "MassError", "m", "(none)", "MassError(m)"},
           {"basin", "U", "1", "(none)", "U(kJ/m2)"},
           {"basin", "WS", "m s-1", "(none)", "WS(m/s)"},
           {"basin", "Td", "degC", "dew_point_temperature", "Td(C)"},
           {"basin", "dtr", "K", "(none)", "dtr(C)"},
           {"basin", "qsiobs", "kJ m-2 h-1", "(none)", "qsiobs(kj/m2/hr)"},
           {"basinfull", "Ws", "m s-1", "wind_speed", "Ws(m/s)"},
           {"basinfull", "BaSwin", "m", "(none)", "BaSwin"},
       }) {
    const int values = std::string(kind) == "point" ? 36 : std::string(kind) == "basin" ? 29 : 44;
    Folder dir;
    dir.write("in.out", record(values, "2011 1 15 1", 0));
    ASSERT_EQ(dir.run(SNOW2NC, std::string(kind) + " in.out out.nc").status, 0) << kind;
    const Nc nc(dir.path("out.nc").string());
    EXPECT_EQ(nc.text(var, "units"), units) << kind << " " << var;
    EXPECT_EQ(nc.text(var, "standard_name"), standard_name) << kind << " " << var;
    EXPECT_EQ(nc.text(var, "label"), label) << kind << " " << var;
  }
}

// One station's time series in the layout CF gives it (a discrete sampling
// geometry): the station's name and place as scalar variables that every
// quantity names as its coordinates, the data on time alone.
TEST(Snow2nc, AStationsTimeSeries) {
  struct Case {
    const char* options;
    const char* station;
    double latitude, longitude, altitude;  // -1: missing
  };
  for (const auto& [options, station, latitude, longitude, altitude] : {
           Case{"--station-name 'Col de Porte' --latitude 45.3 --longitude 5.77 --altitude 1325",
                "Col de Porte", 45.3, 5.77, 1325},
           {"--latitude=-33.5", "in", -33.5, -1, -1},
       }) {
    Folder dir;
    dir.write("in.out", record(29, "2011 1 15 1", 0) + record(29, "2011 1 16 23", 0));
    const std::string args = std::string(options) + " basin in.out out.nc";
    const auto r = dir.run(SNOW2NC, args);
    ASSERT_EQ(r.status, 0) << options << r.err;
    const Nc nc(dir.path("out.nc").string());
    EXPECT_EQ(nc.text("", "featureType"), "timeSeries");
    EXPECT_EQ(nc.text("", "Conventions"), "CF-1.8, ACDD-1.3");
    EXPECT_EQ(nc.text("", "cdm_data_type"), "Station");
    EXPECT_EQ(nc.text("", "model"), "snowbasin");
    EXPECT_EQ(nc.text("station", "cf_role"), "timeseries_id");
    EXPECT_EQ(nc.string_value("station"), station);
    struct Coordinate {
      const char *name, *units;
      double value;
    };
    for (const auto& [name, units, value] : {Coordinate{"latitude", "degrees_north", latitude},
                                             {"longitude", "degrees_east", longitude},
                                             {"altitude", "m", altitude}}) {
      EXPECT_EQ(nc.text(name, "standard_name"), name);
      EXPECT_EQ(nc.text(name, "units"), units);
      if (value == -1)
        EXPECT_TRUE(std::isnan(nc.scalar(name))) << name << " " << options;
      else
        EXPECT_EQ(nc.scalar(name), value) << name << " " << options;
    }
    EXPECT_EQ(nc.text("altitude", "positive"), "up");
    EXPECT_EQ(nc.text("W", "coordinates"), "latitude longitude altitude station");
    // The command line after the time of the conversion.
    const std::string history = nc.text("", "history");
    EXPECT_EQ(history.substr(history.size() - args.size() - 8), "snow2nc " + args) << history;
    EXPECT_EQ(nc.text("", "time_coverage_start"),
              std::string(longitude == -1 ? "2011-01-15T01:00:00" : "2011-01-15T00:36:55Z"));
    EXPECT_EQ(nc.text("", "time_coverage_end"),
              std::string(longitude == -1 ? "2011-01-16T23:00:00" : "2011-01-16T22:36:55Z"));
    EXPECT_EQ(nc.number("", "geospatial_lat_min"), latitude);
  }
}

// With a time zone the times are written in UTC.
TEST(Snow2nc, TimeZonesGiveUtcTimes) {
  struct Case {
    const char *options, *units;
    double first;
  };
  // The first stamp is 15 January 2011, 1 h on the run's clock.
  for (const auto& [options, units, first] : {
           Case{"", "seconds since 2011-01-15 00:00:00", 1},
           // UTC+2: 14 January, 23 h UTC.
           {"--utc-offset 2", "seconds since 2011-01-14 00:00:00 UTC", 23},
           {"--utc-offset -05:30", "seconds since 2011-01-15 00:00:00 UTC", 6.5},
           // Solar time at 15 E runs an hour ahead of UTC.
           {"--longitude 15", "seconds since 2011-01-15 00:00:00 UTC", 0},
           // The offset tells the clock; the longitude is then the station's alone.
           {"--utc-offset 2 --longitude 15", "seconds since 2011-01-14 00:00:00 UTC", 23},
       }) {
    Folder dir;
    dir.write("in.out", record(29, "2011 1 15 1", 0) + record(29, "2011 1 15 2", 0));
    const auto r = dir.run(SNOW2NC, std::string(options) + " basin in.out out.nc");
    ASSERT_EQ(r.status, 0) << options << r.err;
    const Nc nc(dir.path("out.nc").string());
    EXPECT_EQ(nc.text("time", "units"), units) << options;
    EXPECT_EQ(nc.values("time"), (std::vector<double>{first * 3600, (first + 1) * 3600}))
        << options;
  }
}

// More records than one batch of the writer: 20000 hourly records whose hour
// runs on from 0 (a stamp carries its hours into the date); the value of Ta
// is the record's number.
TEST(Snow2nc, StreamsBatchAfterBatch) {
  Folder dir;
  std::string text;
  for (int k = 0; k < 20000; ++k) {
    // Year Month Day Hour ATF-BC HRI Ta, then 29 zeros.
    text += "2011 1 1 " + std::to_string(k) + " 0 0 " + std::to_string(k) + "\n";
    for (int v = 8; v <= 36; ++v) text += "0 ";
    text += "\n";
  }
  dir.write("in.out", text);
  const auto r = dir.run(SNOW2NC, "point in.out out.nc");
  ASSERT_EQ(r.status, 0) << r.err;
  const Nc nc(dir.path("out.nc").string());
  ASSERT_EQ(nc.records(), 20000u);
  const std::vector<double> time = nc.values("time");
  const std::vector<double> ta = nc.values("Ta");
  for (int k = 0; k < 20000; ++k) {
    ASSERT_EQ(time[k], k * 3600.0) << k;
    ASSERT_EQ(ta[k], k) << k;
  }
}

TEST(Snow2nc, EmptyInputGivesAFileWithoutRecords) {
  Folder dir;
  dir.write("in.out", "");
  ASSERT_EQ(dir.run(SNOW2NC, "basinfull in.out out.nc").status, 0);
  const Nc nc(dir.path("out.nc").string());
  EXPECT_EQ(nc.records(), 0u);
  EXPECT_EQ(nc.data_variables().size(), 40u);
  EXPECT_EQ(nc.text("", "time_coverage_start"), "(none)");
}

// Faults stop the conversion with a message, and the whole records before
// them stay in a NetCDF file that reads.
TEST(Snow2nc, FaultsStopWithAMessageAndKeepTheWholeRecords) {
  const std::string one = record(29, "2011 1 15 1", 0);
  const std::string two = record(29, "2011 1 15 2", 0);
  // Record 2 with its value 7 (areafractionsnow) replaced.
  const auto second_with = [&](const std::string& v) {
    return one + "2011 1 15 2 5 6 " + v + two.substr(two.find(" 8 "));
  };
  struct Case {
    std::string input, args, message;
    long records;
  };
  for (const auto& [input, args, message, records] : {
           Case{one + two + "2011 1 15 3 4 5\n", "basin in.out out.nc",
                "snow2nc: in.out: the last record is cut short after 6 of its 29 values (an "
                "interrupted model run? a full disk?); the NetCDF file ends with the 2 whole "
                "records before it",
                2},
           {one + "2011 13 15 3" + one.substr(11), "basin in.out out.nc",
            "snow2nc: in.out line 2: record 2: Year 2011, Month 13, Day 15, Hour 3 is no date and "
            "time: the file is no basin output of snowbasin",
            1},
           {one + "2011 1 15 windy\n", "basin in.out out.nc",
            "snow2nc: in.out line 2: expected a real number, found \"windy\" (not a number)", 1},
           // A model writes numbers only.
           {second_with("nan"), "basin in.out out.nc",
            "snow2nc: in.out line 2: expected a real number, found \"nan\" (a model output holds "
            "finite numbers only)",
            1},
           {second_with("-inf"), "basin in.out out.nc",
            "snow2nc: in.out line 2: expected a real number, found \"-inf\" (a model output holds "
            "finite numbers only)",
            1},
           // A time axis increases: a repeated or an earlier time is refused.
           {one + two + two, "basin in.out out.nc",
            "snow2nc: in.out line 3: record 3: 2011-01-15 02:00:00 repeats the time of the record "
            "before it: the times of a NetCDF time axis increase",
            2},
           {two + one, "basin in.out out.nc",
            "snow2nc: in.out line 2: record 2: 2011-01-15 01:00:00 comes before 2011-01-15 "
            "02:00:00, the time of the record before it: the times of a NetCDF time axis increase",
            1},
           // The hour carries into the date: 2 h of 16 January before 26 h of 15 January.
           {record(29, "2011 1 15 26", 0) + record(29, "2011 1 16 2", 0), "basin in.out out.nc",
            "snow2nc: in.out line 2: record 2: 2011-01-16 02:00:00 repeats the time of the record "
            "before it: the times of a NetCDF time axis increase",
            1},
           {one, "pointy in.out out.nc",
            "snow2nc: command line: \"pointy\" is no kind of output: point, basin or basinfull",
            -1},
           {one, "--utc-offset 0.01 basin in.out out.nc",
            "snow2nc: command line: --utc-offset 0.01: an offset of hours and whole minutes (1, "
            "-3.5, 5.75 or +05:45); for a solar-time clock give --longitude",
            -1},
           {one, "--altitude 1e5 basin in.out out.nc",
            "snow2nc: command line: --altitude 1e5: an altitude is -500 to 9000 m above sea level",
            -1},
           {one, "--deflate 10 basin in.out out.nc",
            "snow2nc: command line: --deflate 10: a level from 0 (no compression) to 9", -1},
           {one, "--latitude north basin in.out out.nc",
            "snow2nc: command line: --latitude north: not a number", -1},
           {one, "basin in.out ./in.out",
            "snow2nc: command line: the output file ./in.out is the same file as the input file "
            "in.out: nothing was written; give it a name of its own",
            -1},
           {one, "basin missing.out out.nc",
            "snow2nc: missing.out: cannot open: No such file or directory", -1},
           // The library says "Permission denied" of any file it cannot create.
           {one, "basin in.out nofolder/out.nc",
            "snow2nc: nofolder/out.nc: cannot create the file: No such file or directory", -1},
           {one, "basin in.out .", "snow2nc: .: cannot create the file: Is a directory", -1},
       }) {
    Folder dir;
    dir.write("in.out", input);
    dir.write("out.nc", "kept");
    const auto r = dir.run(SNOW2NC, args);
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_EQ(r.err, message + "\n");
    if (records < 0) {
      EXPECT_EQ(dir.read("out.nc"), "kept") << message;
    } else {
      const Nc nc(dir.path("out.nc").string());
      EXPECT_EQ(nc.records(), size_t(records)) << message;
    }
  }
}

// The compression is the user's choice; the values are the same.
TEST(Snow2nc, DeflateLevels) {
  struct Case {
    const char* option;
    int level;
  };
  for (const auto& [option, level] : {Case{"", 1}, {"--deflate 0", 0}, {"--deflate=9", 9}}) {
    Folder dir;
    dir.write("in.out", record(29, "2011 1 15 1", 0) + record(29, "2011 1 15 2", 100));
    ASSERT_EQ(dir.run(SNOW2NC, std::string(option) + " basin in.out out.nc").status, 0) << option;
    int id = -1, var = -1, shuffle = -1, deflate = -1, deflate_level = -1;
    ASSERT_EQ(nc_open(dir.path("out.nc").c_str(), NC_NOWRITE, &id), NC_NOERR);
    nc_inq_varid(id, "W", &var);
    nc_inq_var_deflate(id, var, &shuffle, &deflate, &deflate_level);
    nc_close(id);
    EXPECT_EQ(deflate ? deflate_level : 0, level) << option;
    EXPECT_EQ(Nc(dir.path("out.nc").string()).values("W"), (std::vector<double>{13, 113}));
  }
}

// A clock 23 min 5 s after the hour, as a mean-solar-time forcing has: the
// model's hour holds it to the precision of a real (1.3847222 h is
// 4984.9999 s), the time axis to the second: 1 h 23 min 5 s = 4985 s, and
// the next day at 17 h 23 min 5 s, 86400 + 61200 + 1385 = 148985 s.
TEST(Snow2nc, TimesAreWholeSeconds) {
  Folder dir;
  dir.write("in.out", record(36, "2011 1 15 1.3847222", 0) + record(36, "2011 1 16 17.384722", 0));
  ASSERT_EQ(dir.run(SNOW2NC, "point in.out out.nc").status, 0);
  const Nc nc(dir.path("out.nc").string());
  EXPECT_EQ(nc.values("time"), (std::vector<double>{4985, 148985}));
}

// A failed write (here a file-size limit; a full disk alike) leaves no file
// and no temporary file behind, an earlier file as it was, and says why.
TEST(Snow2nc, AFailedWriteLeavesNoFile) {
  Folder dir;
  std::string text;
  for (int k = 0; k < 20000; ++k) text += record(36, "2011 1 1 " + std::to_string(k), k * 7919);
  dir.write("in.out", text);
  dir.write("out.nc", "kept");
  const auto r = dir.shell("ulimit -f 64; '" SNOW2NC "' point in.out out.nc");
  EXPECT_EQ(r.status, 1);
  // Where the limit strikes depends on the library's layout of the file.
  EXPECT_EQ(r.err.substr(0, 24), "snow2nc: out.nc: cannot ") << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - 15), "File too large\n") << r.err;
  EXPECT_EQ(dir.read("out.nc"), "kept");
  for (const auto& entry : std::filesystem::directory_iterator(dir.dir()))
    EXPECT_NE(entry.path().filename().string().substr(0, 8), ".out.nc.") << "left: " << entry;
}

// The output replaces a file; a link is written through to the file it
// names, and anything else is refused.
TEST(Snow2nc, TheOutputReplacesOnlyAFile) {
  Folder dir;
  dir.write("in.out", record(29, "2011 1 15 1", 0));
  std::filesystem::create_directory(dir.path("data"));
  dir.write("data/target.nc", "old");
  std::filesystem::create_symlink("data/target.nc", dir.path("link.nc"));
  ASSERT_EQ(dir.run(SNOW2NC, "basin in.out link.nc").status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.nc")));
  EXPECT_EQ(Nc(dir.path("data/target.nc").string()).records(), 1u);

  ASSERT_EQ(dir.shell("mkfifo pipe.nc").status, 0);
  const auto r = dir.run(SNOW2NC, "basin in.out pipe.nc");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "snow2nc: pipe.nc: cannot create the file: it exists and is no regular file (a device "
            "or a named pipe): a NetCDF file goes to a file\n");
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path("pipe.nc")));
}

// The input is a named pipe, and the signal comes before its first value:
// the conversion ends after its first whole record, in a file that reads.
TEST(Snow2nc, ASignalEndsTheConversionAfterAWholeRecordInAFileThatReads) {
  Folder dir;
  std::string records;
  for (int k = 0; k < 100; ++k) records += record(29, "2011 1 15 1", k);
  dir.write("records.txt", records);
  EXPECT_EQ(dir.signal_before_input("'" SNOW2NC "' basin x.out x.nc 2> err.txt", "x.out", "INT",
                                    "records.txt"),
            130);
  EXPECT_EQ(dir.read("err.txt"),
            "snow2nc: interrupted by SIGINT after record 1 of x.out: the NetCDF file holds the "
            "records up to it, whole\n");
  const Nc nc(dir.path("x.nc").string());
  ASSERT_EQ(nc.records(), 1u);
  EXPECT_EQ(nc.values("surfacewaterinput"), std::vector<double>{5});
}

#ifdef SNOWPOINT
// snowpoint's own output: every value of every step is the model's number.
TEST(Snow2nc, PointOutputKeepsTheModelsNumbers) {
  Folder dir;
  // Five hourly steps from 23 March 2003, 21 h: stamped 22 h to 2 h of 24 March.
  ASSERT_EQ(testing_support::run_five_point_steps(dir, SNOWPOINT, POINT_FIXTURE).status, 0);
  ASSERT_EQ(dir.run(SNOW2NC, "point point.out point.nc").status, 0);
  std::istringstream text(dir.read("point.out"));
  std::vector<real> model;
  for (real v; text >> v;) model.push_back(v);
  ASSERT_EQ(model.size(), 5u * 36);
  const Nc nc(dir.path("point.nc").string());
  EXPECT_EQ(nc.text("time", "units"), "seconds since 2003-03-23 00:00:00");
  EXPECT_EQ(nc.values("time"), (std::vector<double>{22 * 3600, 23 * 3600, 24 * 3600, 25 * 3600,
                                                    26 * 3600}));
  const std::vector<std::string> vars = nc.data_variables();
  ASSERT_EQ(vars.size(), 32u);
  for (size_t v = 0; v < vars.size(); ++v) {
    const std::vector<double> values = nc.values(vars[v]);
    for (size_t step = 0; step < 5; ++step)
      EXPECT_EQ(static_cast<real>(values[step]), model[step * 36 + v + 4])
          << vars[v] << " " << step;
  }
}
#endif

// ncdump, the library's own tool, reads the file and shows its metadata.
TEST(Snow2nc, NcdumpShowsTheMetadataAndTheTimes) {
  if (std::string(NCDUMP).empty()) GTEST_SKIP() << "ncdump not found: ./setup installs netcdf-bin";
  Folder dir;
  dir.write("in.out", record(36, "2011 1 15 1", 0) + record(36, "2011 1 15 2.5", 0));
  ASSERT_EQ(dir.run(SNOW2NC, "point in.out out.nc").status, 0);
  const auto header = dir.run(NCDUMP, "-h out.nc");
  ASSERT_EQ(header.status, 0) << header.err;
  for (const char* line :
       {"time = UNLIMITED ; // (2 currently)",
        "int64 time(time) ;", "time:units = \"seconds since 2011-01-15 00:00:00\" ;",
        ":Conventions = \"CF-1.8, ACDD-1.3\" ;", ":featureType = \"timeSeries\" ;",
        "station:cf_role = \"timeseries_id\" ;", "string station ;",
        "SWE:units = \"m\" ;", "SWE:long_name = \"snow water equivalent\" ;",
        "Ts:standard_name = \"surface_temperature\" ;"})
    EXPECT_NE(header.out.find(line), std::string::npos) << line << "\n" << header.out;
  const auto times = dir.run(NCDUMP, "-t -v time out.nc");
  ASSERT_EQ(times.status, 0) << times.err;
  EXPECT_NE(times.out.find("time = \"2011-01-15 01\", \"2011-01-15 02:30\" ;"), std::string::npos)
      << times.out;
}

}  // namespace
