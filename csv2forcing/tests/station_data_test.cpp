// Station data as loggers write them: Campbell Scientific TOA5 and SMET
// files, gaps filled within their limits, and the wind carried from its
// sensor's height to the temperature's.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "csv2forcing_run.hpp"
#include "folder.hpp"
#include "text.hpp"

using testing_support::Folder;
using testing_support::lines_of;
using testing_support::Outcome;
using testing_support::words_of;

namespace {

const std::string USAGE = " (csv2forcing --help shows the usage)";

// The records of a forcing file, without its two header lines.
std::vector<std::string> records_of(const Folder& dir) {
  auto lines = lines_of(dir.read("out.dat"));
  if (lines.size() >= 2) lines.erase(lines.begin(), lines.begin() + 2);
  return lines;
}

// A TOA5 file of two hourly rows whose units line says `units` for the
// columns AirTC_Avg, WS_ms_Avg and the shortwave column `sw` of processing
// `sw_processing`.
std::string toa5(const std::string& ta_unit, const std::string& ta, const std::string& ws_unit,
                 const std::string& ws, const std::string& sw, const std::string& sw_unit,
                 const std::string& sw_processing, const std::string& sw_value) {
  return "\"TOA5\",\"Site\",\"CR1000\",\"1\",\"OS\",\"prog\",\"2\",\"Hourly\"\n"
         "\"TIMESTAMP\",\"RECORD\",\"AirTC_Avg\",\"RH\",\"WS_ms_Avg\",\"Rain_mm_Tot\",\"" +
         sw + "\"\n\"TS\",\"RN\",\"" + ta_unit + "\",\"%\",\"" + ws_unit + "\",\"mm\",\"" +
         sw_unit + "\"\n\"\",\"\",\"Avg\",\"Smp\",\"Avg\",\"Tot\",\"" + sw_processing +
         "\"\n"
         "\"2021-01-10 01:00:00\",1," +
         ta + ",50," + ws + ",0," + sw_value + "\n\"2021-01-10 02:00:00\",2," + ta + ",50," + ws +
         ",0," + sw_value + "\n";
}

}  // namespace

// The logger's file as it comes: the record number and the statistics that
// are not the step's value (AirTC_Max, BattV_Min) left out, names read
// without their processing, units from the units line. Its one "NAN" is
// filled: RH 85 and 90 % on either side, 0.875. Working: 0.5 mm in an hour
// is 5e-04 m/hr; 50 W/m^2 x 3.6 = 180 kJ/m2/hr; the one partial day's range
// is its maximum less its minimum, -1.5 - -3.5 = 2.
TEST(StationFiles, Toa5FileConvertsWithItsUnitsLine) {
  Folder dir;
  dir.write("in.dat", testing_support::slurp(FIXTURES "/station.toa5.dat"));
  Outcome r = dir.run(CSV2FORCING, "in.dat out.dat");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "csv2forcing: in.dat line 6: column 5 \"RH\": missing value \"NAN\"\n");

  r = dir.run(CSV2FORCING, "--fill in.dat out.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "out.dat: 4 steps of 1 h from 2021-01-10 01:00 to 2021-01-10 05:00; radiation: irad 0 "
            "(estimated), 1 (measured shortwave); filled: RH 1; listed in out.dat.filled\n");
  EXPECT_EQ(dir.read("out.dat"),
            "1 10 2021 1 1 0 0 0 -9999\n0 4 1\n"
            "-2.5 0 3.2 0.85 2 0 0 0 0\n"
            "-3 5e-04 3.6 0.875 2 0 0 0 0\n"
            "-3.5 0.0012 4 0.9 2 180 0 0 0\n"
            "-1.5 0 2 0.88 2 360 0 0 0\n");
  EXPECT_EQ(dir.read("out.dat.filled"),
            "timestamp,line,column,value,how\n2021-01-10 02:00,6,RH,0.875,interpolated\n");
}

// The units line decides the conversion: 270.65 K is -2.5 C, 36 km/h is
// 10 m/s, 0.1 kW/m^2 and 100 W/m^2 are 360 kJ/m2/hr, and a total of
// 0.36 MJ/m^2 over an hour is 360 kJ/m2/hr.
TEST(StationFiles, Toa5UnitsLineGivesTheUnits) {
  struct Case {
    const char *ta_unit, *ta, *ws_unit, *ws, *sw, *sw_unit, *processing, *sw_value;
    const char *want_ta, *want_ws, *want_sw;
  };
  for (const auto& c : {
           Case{"Deg C", "-2.5", "meters/second", "3", "SlrW_Avg", "W/m^2", "Avg", "100", "-2.5",
                "3", "360"},
           Case{"K", "270.65", "km/h", "36", "SlrkW_Avg", "kW/m^2", "Avg", "0.1", "-2.5", "10",
                "360"},
           Case{"degC", "1", "m/s", "2", "SlrMJ_Tot", "MJ/m^2", "Tot", "0.36", "1", "2", "360"},
       }) {
    Folder dir;
    dir.write("in.dat", toa5(c.ta_unit, c.ta, c.ws_unit, c.ws, c.sw, c.sw_unit, c.processing,
                             c.sw_value));
    // A name of no known quantity is named with --columns; its unit stays the units line's.
    const std::string args = std::string(c.sw) == "SlrW_Avg"
                                 ? ""
                                 : std::string("--columns ") + c.sw + "=qsi ";
    const Outcome r = dir.run(CSV2FORCING, args + "in.dat out.dat");
    ASSERT_EQ(r.status, 0) << c.ta_unit << ": " << r.err;
    const auto rec = words_of(records_of(dir).at(0));
    ASSERT_EQ(rec.size(), 9u);
    EXPECT_EQ(rec[0], c.want_ta) << c.ta_unit;
    EXPECT_EQ(rec[2], c.want_ws) << c.ws_unit;
    EXPECT_EQ(rec[5], c.want_sw) << c.sw_unit;
  }
}

TEST(StationFiles, Toa5Faults) {
  struct Case {
    std::string file, args, message;
  };
  const Case cases[] = {
      {toa5("Deg F", "30", "m/s", "3", "SlrW_Avg", "W/m^2", "Avg", "0"), "",
       "in.dat line 2: column 3 \"AirTC_Avg\": unknown unit \"Deg F\" of air temperature in the "
       "units line (known: C, degC, deg_C, \xC2\xB0"
       "C, celsius, Deg C, K, kelvin)"},
      // The name's own unit and the units line's disagree.
      {toa5("K", "270", "m/s", "3", "SW_in_kJ/m2/hr", "W/m^2", "Avg", "0"), "",
       "in.dat line 2: column 7 \"SW_in_kJ/m2/hr\": the name's unit and the units line's "
       "\"W/m^2\" differ"},
      // A statistic of its own processing is no value of the step: no shortwave is read.
      {toa5("K", "270", "m/s", "3", "SW_in_Max", "W/m^2", "Max", "0"), "", ""},
      {"\"TOA5\",\"Site\"\n\"TIMESTAMP\",\"AirTC\"\n\"TS\"\n", "",
       "in.dat line 3: the TOA5 line of units has 1 fields, the line of names 2"},
      {"\"TOA5\",\"Site\"\n\"TIMESTAMP\",\"AirTC\"\n", "",
       "in.dat: a TOA5 file that ends before its line of units (four header lines: environment, "
       "names, units, processing)"},
  };
  for (const Case& c : cases) {
    Folder dir;
    dir.write("in.dat", c.file);
    const Outcome r = dir.run(CSV2FORCING, c.args + " in.dat out.dat");
    if (c.message.empty()) {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(words_of(records_of(dir).at(0))[5], "0");
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "csv2forcing: " + c.message + "\n");
    EXPECT_FALSE(dir.exists("out.dat"));
  }
}

// SMET: the fields in SI once units_offset and units_multiplier are applied
// (TA -3 C + 273.15 = 270.15 K, RH 85 x 0.01 = 0.85), nodata -999 missing,
// tz 1 the zone of the timestamps, DW and HS left out. Working: ILWR 250,
// 255, 260 W/m2 x 3.6 = 900, 918, 936; PSUM 1.2 mm in the hour = 0.0012 m/hr;
// the range of the one day, -3 - -4 = 1.
TEST(StationFiles, SmetFileConvertsInSiUnits) {
  Folder dir;
  dir.write("in.smet", testing_support::slurp(FIXTURES "/station.smet"));
  Outcome r = dir.run(CSV2FORCING, "in.smet out.dat");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "csv2forcing: in.smet line 16: column 3 \"RH\": missing value \"-999\"\n");

  r = dir.run(CSV2FORCING, "--fill in.smet out.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "out.dat: 3 steps of 1 h from 2021-01-10 01:00 to 2021-01-10 04:00; radiation: irad 0 "
            "(estimated), 1 and 2 (measured shortwave, and longwave); time: UTC+01:00 as written "
            "(the first row's zone), not shifted to solar time; filled: RH 1; listed in "
            "out.dat.filled\n");
  EXPECT_EQ(dir.read("out.dat"),
            "1 10 2021 1 1 0 0 0 -9999\n0 4 1\n"
            "-3 0 3.2 0.85 1 0 0 0 900\n"
            "-3.5 5e-04 3.6 0.875 1 0 0 0 918\n"
            "-4 0.0012 4 0.9 1 0 0 0 936\n");

  // tz puts the timestamps on UTC+1: mean solar time at 15 E is the same clock.
  r = dir.run(CSV2FORCING, "--fill --longitude 15 in.smet out.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(dir.read("out.dat"))[0], "1 10 2021 1 1 0 0 0 -9999");
  r = dir.run(CSV2FORCING, "--fill --longitude 0 in.smet out.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(dir.read("out.dat"))[0], "1 10 2021 0 1 0 0 0 -9999");
}

// A value times its multiplier, plus its offset, is the SI value: TA in
// tenths of a degree, -30 x 0.1 + 273.15 = 270.15 K, -3 C.
TEST(StationFiles, SmetValuesAreInSiUnits) {
  Folder dir;
  dir.write("in.smet",
            "SMET 1.1 ASCII\n[HEADER]\nfields = timestamp TA RH VW PSUM\n"
            "units_multiplier = 1 0.1 1 1 1\nunits_offset = 0 273.15 0 0 0\n[DATA]\n"
            "2021-01-10T01:00 -30 0.5 2 0\n2021-01-10T02:00 -30 0.5 2 0\n");
  Outcome r = dir.run(CSV2FORCING, "in.smet out.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(words_of(records_of(dir).at(0))[0], "-3");

  // A field of the user's own, named with --columns, is in SI units too:
  // 270.15 K is -3 C.
  dir.write("in.smet",
            "SMET 1.1 ASCII\n[HEADER]\nfields = timestamp TA_MAST RH VW PSUM\n[DATA]\n"
            "2021-01-10T01:00 270.15 0.5 2 0\n2021-01-10T02:00 270.15 0.5 2 0\n");
  r = dir.run(CSV2FORCING, "--columns TA_MAST=ta in.smet out.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(words_of(records_of(dir).at(0))[0], "-3");
}

TEST(StationFiles, SmetFaults) {
  const std::string head = "SMET 1.1 ASCII\n[HEADER]\n";
  const std::string data = "[DATA]\n2021-01-10T01:00 270 0.5 2 0\n2021-01-10T02:00 270 0.5 2 0\n";
  struct Case {
    std::string file, message;
  };
  const Case cases[] = {
      {"SMET 1.1 BINARY\n", "in.smet line 1: only ASCII SMET files are read (the first line is "
                            "\"SMET 1.1 ASCII\"), found \"SMET 1.1 BINARY\""},
      {head + "nodata = -999\n" + data,
       "in.smet line 4: the SMET header names no fields (fields = ...)"},
      {head + "fields = timestamp TA RH VW PSUM\nunits_multiplier = 1 1 0.01\n" + data,
       "in.smet line 4: SMET units_multiplier has 3 values, the fields are 5"},
      {head + "fields = timestamp TA RH VW PSUM\nnodata = abc\n" + data,
       "in.smet line 4: SMET nodata takes the number that marks a missing value, found "
       "\"abc\""},
      {head + "fields = timestamp TA RH VW PSUM\ntz = one\n" + data,
       "in.smet line 4: SMET tz takes the timestamps' hours ahead of UTC, -18 to 18, found "
       "\"one\""},
      {head + "fields = julian TA RH VW PSUM\n" + data,
       "in.smet line 3: column 1 \"julian\": julian dates are not read: give the SMET file a "
       "timestamp field"},
      {head + "fields = timestamp TA RH VW SNOWTEMP\n" + data,
       "in.smet line 3: column 5 \"SNOWTEMP\": unknown column (name it with --columns "
       "\"SNOWTEMP=QUANTITY\" or leave it out with --ignore \"SNOWTEMP\")"},
      {head + "fields = timestamp TA RH VW HS\n" + data,
       "in.smet line 3: no precipitation column (PSUM, HNW)"},
      {head + "fields = timestamp TA RH VW PSUM\n", "in.smet: a SMET file that ends before its "
                                                    "[DATA] section"},
      // 270 x 1e37 K is beyond a 4-byte real, 270 x 1e307 K beyond an 8-byte one.
      {head + "fields = timestamp TA RH VW PSUM\nunits_multiplier = 1 " +
           (sizeof(SNOW_REAL) == 4 ? "1e37" : "1e307") + " 1 1 1\n" + data,
       "in.smet line 6: column 2 \"TA\": \"270\" is beyond the range of a real once converted"},
      // A zone in the timestamps must be the header's.
      {head + "fields = timestamp TA RH VW PSUM\ntz = 1\n" +
           "[DATA]\n2021-01-10T01:00+02:00 270 0.5 2 0\n2021-01-10T02:00+02:00 270 0.5 2 0\n",
       "in.smet line 6: column 1 \"timestamp\": 2021-01-10 01:00+02:00 carries another zone than "
       "the file's tz, UTC+01:00"},
  };
  for (const Case& c : cases) {
    Folder dir;
    dir.write("in.smet", c.file);
    const Outcome r = dir.run(CSV2FORCING, "in.smet out.dat");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "csv2forcing: " + c.message + "\n");
  }
}

// Gaps filled by linear interpolation between the values on either side,
// and rows missing from the file filled as gaps of every column. Hourly
// rows; ta 1 at 00:00 and 4 at 03:00 with two missing between: 2 and 3, then
// 4 and 7 at 06:00 around the two missing rows: 5 and 6; ws 2 on both sides
// of 02:00, then 2 at 03:00 and 5 at 06:00: 3 and 4; the missing rows'
// precipitation taken as none, rh 50 % on both sides.
TEST(GapFilling, FillsByLinearInterpolationAndListsEveryValue) {
  Folder dir;
  const Outcome r = convert(dir,
                            "timestamp,ta,p_mm,ws,rh\n"
                            "2021-01-01 00:00,1,0,2,50\n"
                            "2021-01-01 01:00,,0,2,50\n"
                            "2021-01-01 02:00,-9999,0,,50\n"
                            "2021-01-01 03:00,4,0,2,50\n"
                            "2021-01-01 06:00,7,1,5,50\n",
                            "--fill --fill-precipitation zero");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "out.dat: 7 steps of 1 h from 2021-01-01 00:00 to 2021-01-01 07:00; radiation: irad 0 "
            "(estimated); filled: ta 4, p_mm 2 with 0, ws 3, rh 2; listed in out.dat.filled\n");
  const auto rec = records_of(dir);
  ASSERT_EQ(rec.size(), 7u);
  const char* const want[][4] = {{"1", "0", "2", "0.5"}, {"2", "0", "2", "0.5"},
                                 {"3", "0", "2", "0.5"}, {"4", "0", "2", "0.5"},
                                 {"5", "0", "3", "0.5"}, {"6", "0", "4", "0.5"},
                                 {"7", "0.001", "5", "0.5"}};
  for (size_t i = 0; i < rec.size(); ++i) {
    const auto v = words_of(rec[i]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k], want[i][k]) << "record " << i << " value " << k;
  }
  EXPECT_EQ(dir.read("out.dat.filled"),
            "timestamp,line,column,value,how\n"
            "2021-01-01 01:00,3,ta,2,interpolated\n"
            "2021-01-01 02:00,4,ta,3,interpolated\n"
            "2021-01-01 02:00,4,ws,2,interpolated\n"
            "2021-01-01 04:00,,ta,5,interpolated\n"
            "2021-01-01 04:00,,p_mm,0,zero\n"
            "2021-01-01 04:00,,ws,3,interpolated\n"
            "2021-01-01 04:00,,rh,0.5,interpolated\n"
            "2021-01-01 05:00,,ta,6,interpolated\n"
            "2021-01-01 05:00,,p_mm,0,zero\n"
            "2021-01-01 05:00,,ws,4,interpolated\n"
            "2021-01-01 05:00,,rh,0.5,interpolated\n");
}

// A gap as long as the limit is filled; one step more is an error naming
// the period; a gap with no value on one side cannot be interpolated; the
// precipitation is filled only when the user takes it as none. No forcing
// file and no list are left by an error.
TEST(GapFilling, LimitsOfTheGaps) {
  const std::string h = "timestamp,ta,p,ws,rh\n";
  const auto row = [](int hour, const char* ta, const char* p = "0") {
    return "2021-01-01 0" + std::to_string(hour) + ":00," + ta + "," + p + ",2,50\n";
  };
  struct Case {
    std::string csv, args, message;  // message empty: a good conversion
  };
  const Case cases[] = {
      // Three missing hours, the default limit of 3 h.
      {h + row(0, "0") + row(1, "") + row(2, "") + row(3, "") + row(4, "4"), "--fill", ""},
      {h + row(0, "0") + row(1, "") + row(2, "") + row(3, "") + row(4, "") + row(5, "5"),
       "--fill",
       "in.csv line 7: column 2 \"ta\": 4 missing values from 2021-01-01 01:00 to 2021-01-01 "
       "04:00 (4 h): longer than the longest gap --fill fills, 3 h (--max-gap ta=HOURS)"},
      {h + row(0, "0") + row(1, "") + row(2, "") + row(3, "") + row(4, "") + row(5, "5"),
       "--fill --max-gap ta=4", ""},
      {h + row(0, "0") + row(1, "") + row(2, "") + row(3, "3"), "--fill --max-gap air_temperature=1",
       "in.csv line 5: column 2 \"ta\": 2 missing values from 2021-01-01 01:00 to 2021-01-01 "
       "02:00 (2 h): longer than the longest gap --fill fills, 1 h (--max-gap ta=HOURS)"},
      {h + row(0, "0") + row(1, "") + row(2, "") + row(3, "3"), "--fill --max-gap all=1,ws=5",
       "in.csv line 5: column 2 \"ta\": 2 missing values from 2021-01-01 01:00 to 2021-01-01 "
       "02:00 (2 h): longer than the longest gap --fill fills, 1 h (--max-gap ta=HOURS)"},
      // A gap that does not end is said at the end of the file.
      {h + row(0, "0") + row(1, "") + row(2, "") + row(3, "") + row(4, ""), "--fill",
       "in.csv line 6: column 2 \"ta\": 4 missing values from 2021-01-01 01:00 to 2021-01-01 "
       "04:00 (4 h): longer than the longest gap --fill fills, 3 h (--max-gap ta=HOURS)"},
      {h + row(0, "") + row(1, "1") + row(2, "2"), "--fill",
       "in.csv line 3: column 2 \"ta\": 1 missing value at 2021-01-01 00:00 (1 h): the file "
       "starts in the gap: no value before it to interpolate from"},
      {h + row(0, "0") + row(1, "1") + row(2, ""), "--fill",
       "in.csv line 4: column 2 \"ta\": 1 missing value at 2021-01-01 02:00 (1 h): the file ends "
       "in the gap: no value after it to interpolate to"},
      {h + row(0, "0") + row(1, "1", "") + row(2, "2"), "--fill",
       "in.csv line 3: column 3 \"p\": missing value (empty): --fill leaves missing precipitation "
       "an error unless told to take it as none (--fill-precipitation zero)"},
      {h + row(0, "0") + row(1, "1") + row(3, "3"), "--fill",
       "in.csv line 4: column 1 \"timestamp\": 2021-01-01 03:00 comes 2 h after 2021-01-01 "
       "01:00 of line 3, the step is 1 h: a gap in time; --fill fills missing rows only when "
       "their precipitation may be taken as none (--fill-precipitation zero)"},
      // Precipitation taken as none at the ends too, within its limit.
      {h + row(0, "0", "") + row(1, "1") + row(2, "2", ""), "--fill --fill-precipitation zero",
       ""},
      {h + row(0, "0") + row(1, "1", "") + row(2, "2", "") + row(3, "3"),
       "--fill --fill-precipitation zero --max-gap p=1",
       "in.csv line 5: column 3 \"p\": 2 missing values from 2021-01-01 01:00 to 2021-01-01 "
       "02:00 (2 h): longer than the longest gap --fill fills, 1 h (--max-gap p=HOURS)"},
      // Not an hour's multiple: no rows to fill.
      {h + row(0, "0") + row(1, "1") + "2021-01-01 02:30,2,0,2,50\n",
       "--fill --fill-precipitation zero",
       "in.csv line 4: column 1 \"timestamp\": 2021-01-01 02:30 comes 1.5 h after 2021-01-01 "
       "01:00 of line 3, the step is 1 h: a gap in time; --fill fills missing rows of whole steps "
       "only"},
      {h + row(0, "0") + row(1, "1"), "--max-gap ta=2",
       "command line: --max-gap says how --fill fills gaps: give --fill as well" + USAGE},
      {h + row(0, "0") + row(1, "1"), "--fill-precipitation zero",
       "command line: --fill-precipitation says how --fill fills gaps: give --fill as well" +
           USAGE},
      {h + row(0, "0") + row(1, "1"), "--fill --max-gap snow=2",
       "command line: --max-gap: unknown quantity \"snow\" (ta, p, ws, rh, qsi, qnet, qg, qli or "
       "all)" +
           USAGE},
      {h + row(0, "0") + row(1, "1"), "--fill --max-gap ta=-1",
       "command line: --max-gap ta takes 0 hours or more" + USAGE},
      {h + row(0, "0") + row(1, "1"), "--fill --fill-precipitation maybe",
       "command line: --fill-precipitation takes zero or refuse, found \"maybe\"" + USAGE},
      {h + row(0, "0") + row(1, "1"), "--fill=yes",
       "command line: --fill takes no value (the limits are --max-gap's)" + USAGE},
  };
  for (const Case& c : cases) {
    Folder dir;
    const Outcome r = convert(dir, c.csv, c.args);
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "csv2forcing: " + c.message + "\n");
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"in.csv"}) << c.message;
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// A gap past its limit is an error once its end is known, and what was held
// for it goes: a century of missing hourly rows (876598 of them, from 02:00
// on 1 January 2000 to 23:00 on 31 December 2099) is said within 50 MB of
// memory, where holding them would take some 100 MB.
TEST(GapFilling, ALongGapIsSaidWithoutHoldingIt) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer's own memory exceeds the limit";
#endif
  Folder dir;
  dir.write("in.csv",
            "timestamp,ta,p,ws,rh\n2000-01-01 00:00,1,0,2,50\n2000-01-01 01:00,1,0,2,50\n"
            "2100-01-01 00:00,1,0,2,50\n");
  const Outcome r = dir.shell("ulimit -v 50000 && '" CSV2FORCING
                              "' --fill --fill-precipitation zero in.csv out.dat");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "csv2forcing: in.csv line 4: column 2 \"ta\": 876598 missing values from 2000-01-01 "
            "02:00 to 2099-12-31 23:00 (876598 h): longer than the longest gap --fill fills, 3 h "
            "(--max-gap ta=HOURS)\n");
}

// The wind carried from its sensor's height to the temperature height by the
// logarithmic profile, u(zT) = u(zW) ln(zT/zo) / ln(zW/zo). By hand:
//   10 m to 1.5 m over zo 0.01 m: ln 150 / ln 1000 = 5.0106353 / 6.9077553
//     = 0.7253637; 3.2 m/s becomes 2.321164 m/s;
//   5 m to 10 m over zo 0.01 m: ln 1000 / ln 500 = 6.9077553 / 6.2146081
//     = 1.1115351; 2 m/s becomes 2.2230702 m/s;
//   equal heights leave it as it was.
TEST(InstrumentHeights, WindCarriedByTheLogarithmicProfile) {
  struct Case {
    const char *args, *ws;
    double want;
  };
  for (const auto& c : {
           Case{"--wind-height 10 --temperature-height 1.5 --roughness 0.01", "3.2", 2.321164},
           Case{"--wind-height 5 --temperature-height 10 --roughness 0.01", "2", 2.2230702},
           Case{"--wind-height=2 --temperature-height=2 --roughness=0.001", "5", 5},
       }) {
    Folder dir;
    const std::string ws = c.ws;
    const Outcome r = convert(dir,
                              "timestamp,ta,p,ws,rh\n2021-01-01 00:00,1,0," + ws +
                                  ",50\n2021-01-01 01:00,1,0," + ws + ",50\n",
                              c.args);
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    const double got = std::stod(words_of(records_of(dir).at(0))[2]);
    EXPECT_NEAR(got, c.want, 2e-6 * c.want) << c.args;
  }
  Folder dir;
  const Outcome r = convert(dir,
                            "timestamp,ta,p,ws,rh\n2021-01-01 00:00,1,0,2,50\n2021-01-01 "
                            "01:00,1,0,2,50\n",
                            "--wind-height 10 --temperature-height 1.5 --roughness 0.01");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("; wind: carried from 10 m to 1.5 m by the logarithmic profile over zo "
                       "0.01 m, x 0.725363"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("(the model's z is 1.5 m)\n"), std::string::npos) << r.out;
}

TEST(InstrumentHeights, HeightsGoTogetherAboveTheRoughness) {
  struct Case {
    const char *args, *message;
  };
  for (const auto& c : {
           Case{"--wind-height 10",
                "--wind-height, --temperature-height and --roughness go together: the wind is "
                "carried from its height to the temperature height over the snow's roughness, "
                "give all three"},
           Case{"--wind-height 10 --temperature-height 1.5",
                "--wind-height, --temperature-height and --roughness go together: the wind is "
                "carried from its height to the temperature height over the snow's roughness, "
                "give all three"},
           Case{"--wind-height 10 --temperature-height 1.5 --roughness 2",
                "--roughness 2 m is not below the instrument heights: the logarithmic profile "
                "holds above zo"},
           Case{"--wind-height 0 --temperature-height 1.5 --roughness 0.01",
                "--wind-height takes a height above 0 m"},
       }) {
    Folder dir;
    const Outcome r = convert(
        dir, "timestamp,ta,p,ws,rh\n2021-01-01 00:00,1,0,2,50\n2021-01-01 01:00,1,0,2,50\n",
        c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, std::string("csv2forcing: command line: ") + c.message + USAGE + "\n");
  }
}

// A signal under --fill leaves neither file half written: the forcing file
// and the list of an earlier conversion stay as they were, and no temporary
// file is left.
TEST(GapFilling, ASignalLeavesTheEarlierListAsItWas) {
  Folder dir;
  std::string csv = "timestamp,ta,p,ws,rh\n";
  for (int h = 0; h < 24; ++h)
    csv += "2010-12-01 " + std::string(h < 10 ? "0" : "") + std::to_string(h) + ":00,1,0,2,50\n";
  dir.write("rows.csv", csv);
  dir.write("out.dat", "an earlier forcing file\n");
  dir.write("out.dat.filled", "an earlier list\n");
  EXPECT_EQ(dir.signal_before_input("'" CSV2FORCING "' --fill in.csv out.dat > summary.txt 2> "
                                    "err.txt",
                                    "in.csv", "TERM", "rows.csv"),
            143);
  EXPECT_EQ(dir.read("out.dat"), "an earlier forcing file\n");
  EXPECT_EQ(dir.read("out.dat.filled"), "an earlier list\n");
  EXPECT_EQ(files_in(dir),
            (std::vector<std::string>{"err.txt", "in.csv", "out.dat", "out.dat.filled", "rows.csv",
                                      "signal.sh", "status", "summary.txt"}));
}
