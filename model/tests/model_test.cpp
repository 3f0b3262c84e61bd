// The model library in-process: the same season from memory, from the
// forcing file and through the programs; a season split in two through the
// state; settings by name; errors that name the row; runs in threads.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "folder.hpp"
#include "snowsuite/model.hpp"
#include "snowsuite/schema.hpp"

namespace {

using namespace snowsuite;
using testing_support::Folder;

// Everything a run gives out.
struct Collect : RecordSink {
  std::vector<PointRecord> point;
  std::vector<BasinRecord> basin;
  std::vector<BasinSubRecord> sub;
  std::vector<std::string> lines;  // the console
  int started = 0, ended = 0;
  void point_step(const PointRecord& r) override { point.push_back(r); }
  void basin_step(const BasinRecord& r) override { basin.push_back(r); }
  void basin_substep(const BasinSubRecord& r) override { sub.push_back(r); }
  void console(std::string_view line) override { lines.emplace_back(line); }
  void run_started() override { ++started; }
  void run_ended() override { ++ended; }
};

// Every value of a record, in the order of the output file.
std::vector<real> values(const PointRecord& r) {
  std::vector<real> v{real(r.year), real(r.month), real(r.day), r.hour, r.atf, r.hri};
  v.insert(v.end(), r.forcing.begin(), r.forcing.end());
  v.insert(v.end(), r.detail.begin(), r.detail.end());
  v.push_back(r.errmbal);
  return v;
}
std::vector<real> values(const BasinRecord& r) {
  std::vector<real> v{real(r.year), real(r.month), real(r.day), r.hour};
  v.insert(v.end(), r.step.begin(), r.step.end());
  v.insert(v.end(), r.state.begin(), r.state.end());
  v.insert(v.end(), r.forcing.begin(), r.forcing.end());
  return v;
}
std::vector<real> values(const BasinSubRecord& r) {
  std::vector<real> v{real(r.year), real(r.month), real(r.day), r.hour, r.atf, r.hri};
  v.insert(v.end(), r.forcing.begin(), r.forcing.end());
  v.insert(v.end(), r.detail.begin(), r.detail.end());
  v.insert(v.end(), r.basin.begin(), r.basin.end());
  return v;
}
template <class R>
std::vector<real> all_values(const std::vector<R>& records, size_t from = 0) {
  std::vector<real> v;
  for (size_t k = from; k < records.size(); ++k) {
    const std::vector<real> r = values(records[k]);
    v.insert(v.end(), r.begin(), r.end());
  }
  return v;
}

// The numbers of a model output file, read back as reals.
std::vector<real> read_numbers(const std::filesystem::path& file) {
  const std::string text = testing_support::slurp(file);
  std::vector<real> v;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\n')) ++p;
    if (p == end) break;
    real x = 0;
    const auto r = std::from_chars(p, end, x);
    if (r.ec != std::errc()) throw std::runtime_error("not a number in " + file.string());
    v.push_back(x);
    p = r.ptr;
  }
  return v;
}

// Equal value for value, -0 and 0 apart (the text keeps the sign).
void expect_same(const std::vector<real>& got, const std::vector<real>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k)
    if (!(got[k] == want[k] && std::signbit(got[k]) == std::signbit(want[k]))) {
      ADD_FAILURE() << "value " << k << ": " << got[k] << " against " << want[k];
      return;
    }
}

void copy_inputs(const Folder& f, const char* from, std::initializer_list<const char*> names) {
  for (const char* n : names)
    std::filesystem::copy_file(std::filesystem::path(from) / n, f.path(n));
}

// The master file names its files by their whole paths, quoted: the library
// reads them from the test's folder, the programs run in the scratch folder.
std::string names(const Folder& f, std::initializer_list<const char*> files) {
  std::string text;
  for (const char* n : files) {
    text += '\'';
    text += f.path(n).string();
    text += "'\n";
  }
  return text;
}

// Forty days of the point example from 1 March 2011 (snow, then melt).
struct PointSeason {
  Folder folder;
  PointSeason(const std::string& irad = "0") {
    copy_inputs(folder, POINT_EXAMPLE, {"param.dat", "site.dat", "coef.dat"});
    folder.write("master.txt",
                 names(folder, {"forcing.dat", "point.out", "param.dat", "site.dat", "coef.dat"}) +
                     irad + "\n");
    const std::string gen = std::string("'") + MAKE_POINT_FORCING + "' '" +
                            folder.path("forcing.dat").string() + "' 40 2011 3 1 > /dev/null";
    if (std::system(gen.c_str()) != 0) throw std::runtime_error("make_point_forcing failed");
  }
  std::string master() const { return folder.path("master.txt").string(); }
};

struct BasinSeason {
  Folder folder;
  BasinSeason(const std::string& irad = "0", const std::string& nsub = "4") {
    copy_inputs(folder, BASIN_EXAMPLE, {"param.dat", "site.dat", "coef.dat", "curve.dat"});
    folder.write("master.txt", names(folder, {"forcing.dat", "main.out", "detail.out", "param.dat",
                                              "site.dat", "coef.dat", "curve.dat"}) +
                                   irad + "\n1\n" + nsub + "\n1\n0\n");
    const std::string gen = std::string("'") + MAKE_BASIN_FORCING + "' '" +
                            folder.path("forcing.dat").string() + "' 200 > /dev/null";
    if (std::system(gen.c_str()) != 0) throw std::runtime_error("make_basin_forcing failed");
  }
  std::string master() const { return folder.path("master.txt").string(); }
};

// The program's output, the library's file run and its in-memory run are one
// run, value for value, for every radiation option.
TEST(PointRun, FromMemoryIsTheRunOfTheFileAndOfTheProgram) {
  for (const char* irad : {"0", "1", "2", "3"}) {
    SCOPED_TRACE(std::string("irad ") + irad);
    PointSeason season(irad);
    ASSERT_EQ(season.folder.run(SNOWPOINT, "master.txt").status, 0);
    const PointInput in = read_point_input(season.master());
    const std::string forcing_file = season.folder.path("forcing.dat").string();

    Collect from_file, from_memory;
    const auto source = point_forcing_file(forcing_file);
    const PointState end_file = run_point(in.settings, *source, nullptr, from_file);
    const PointForcing forcing = read_point_forcing(forcing_file);
    ASSERT_EQ(forcing.ta.size(), 40u * 24);
    const PointState end_memory = run_point(in.settings, forcing, nullptr, from_memory);

    EXPECT_EQ(from_file.point.size(), 40u * 24);
    expect_same(all_values(from_file.point), read_numbers(season.folder.path("point.out")));
    expect_same(all_values(from_memory.point), all_values(from_file.point));
    EXPECT_EQ(end_memory.errmbal, end_file.errmbal);
    EXPECT_EQ(end_memory.statev, end_file.statev);
    EXPECT_EQ(from_memory.started, 1);
    EXPECT_EQ(from_memory.ended, 1);
  }
}

TEST(BasinRun, FromMemoryIsTheRunOfTheFileAndOfTheProgram) {
  for (const char* irad : {"0", "1", "2"}) {
    SCOPED_TRACE(std::string("irad ") + irad);
    BasinSeason season(irad);
    ASSERT_EQ(season.folder.run(SNOWBASIN, "master.txt").status, 0);
    const BasinInput in = read_basin_input(season.master());
    const std::string forcing_file = season.folder.path("forcing.dat").string();
    Collect from_file, from_memory;
    const auto source = basin_forcing_file(forcing_file);
    run_basin(in.settings, *source, nullptr, from_file);
    const BasinForcing forcing = read_basin_forcing(forcing_file, in.settings.layout);
    run_basin(in.settings, forcing, nullptr, from_memory);

    EXPECT_EQ(from_file.basin.size(), 200u * 24);
    EXPECT_GT(from_file.sub.size(), 0u);
    expect_same(all_values(from_file.basin), read_numbers(season.folder.path("main.out")));
    expect_same(all_values(from_file.sub), read_numbers(season.folder.path("detail.out")));
    expect_same(all_values(from_memory.basin), all_values(from_file.basin));
    expect_same(all_values(from_memory.sub), all_values(from_file.sub));
  }
}

// Rows [from, to) of each quantity given.
template <class F>
F rows(const F& f, size_t from, size_t to, std::initializer_list<std::vector<real> F::*> columns) {
  F part;
  for (auto c : columns)
    if (!(f.*c).empty()) (part.*c).assign((f.*c).begin() + from, (f.*c).begin() + to);
  return part;
}

// A season split in two through the state (and through its file) is the
// season in one piece: the same records, the same end.
TEST(PointRun, ASeasonSplitThroughTheStateIsTheSeasonInOnePiece) {
  PointSeason season;
  PointInput in = read_point_input(season.master());
  in.settings.iqgopt = 3;  // the ground flux of a step comes from the one before: carried
  const PointForcing f = read_point_forcing(season.folder.path("forcing.dat").string());
  Collect whole;
  const PointState end = run_point(in.settings, f, nullptr, whole);

  constexpr size_t SPLIT = 500;  // 20 March, 20 h: in the melt season
  const auto columns = {&PointForcing::ta,  &PointForcing::prec, &PointForcing::ws,
                        &PointForcing::rh,  &PointForcing::dtr,  &PointForcing::qsi,
                        &PointForcing::qnet, &PointForcing::qg,  &PointForcing::qli};
  Collect first, second;
  const PointState middle = run_point(in.settings, rows(f, 0, SPLIT, columns), nullptr, first);
  const std::string file = season.folder.path("middle.state").string();
  write_point_state(file, middle, "forcing.dat");
  const PointState saved = read_point_state(file);
  PointSettings later = in.settings;
  later.start = saved.clock;  // the second part's forcing starts where the first ended
  const PointState last = run_point(later, rows(f, SPLIT, f.ta.size(), columns), &saved, second);

  expect_same(all_values(first.point), all_values(std::vector(whole.point.begin(),
                                                              whole.point.begin() + SPLIT)));
  expect_same(all_values(second.point), all_values(whole.point, SPLIT));
  EXPECT_EQ(last.statev, end.statev);
  EXPECT_EQ(last.tsprevday, end.tsprevday);
  EXPECT_EQ(last.taveprevday, end.taveprevday);
  EXPECT_EQ(last.qg, end.qg);
  EXPECT_EQ(last.cump.sum, end.cump.sum);
  EXPECT_EQ(last.errmbal, end.errmbal);
}

TEST(BasinRun, ASeasonSplitThroughTheStateIsTheSeasonInOnePiece) {
  BasinSeason season;
  const BasinInput in = read_basin_input(season.master());
  const BasinForcing f =
      read_basin_forcing(season.folder.path("forcing.dat").string(), in.settings.layout);
  Collect whole;
  const BasinState end = run_basin(in.settings, f, nullptr, whole);
  const size_t split = f.ta.size() * 2 / 3;  // in the melt
  const auto columns = {&BasinForcing::ta, &BasinForcing::prec, &BasinForcing::ws,
                        &BasinForcing::rh, &BasinForcing::dtr,  &BasinForcing::qsi,
                        &BasinForcing::qnet};
  Collect first, second;
  const BasinState middle = run_basin(in.settings, rows(f, 0, split, columns), nullptr, first);
  const std::string file = season.folder.path("middle.state").string();
  write_basin_state(file, middle, "forcing.dat");
  const BasinState saved = read_basin_state(file);
  BasinSettings later = in.settings;
  later.start = saved.clock;
  const BasinState last = run_basin(later, rows(f, split, f.ta.size(), columns), &saved, second);
  expect_same(all_values(second.basin), all_values(whole.basin, split));
  EXPECT_EQ(first.sub.size() + second.sub.size(), whole.sub.size());
  EXPECT_EQ(last.statev, end.statev);
  EXPECT_EQ(last.bawcarry, end.bawcarry);
  EXPECT_EQ(last.errmbal, end.errmbal);
}

// Every name reaches its own value: each set to a value of its own reads
// back so, and lands where the file would have put it.
TEST(Settings, EveryNameReachesItsOwnValue) {
  PointSettings p;
  BasinSettings b;
  const auto check = [](auto& s, std::span<const SettingName> names) {
    for (size_t k = 0; k < names.size(); ++k)
      set(s, names[k].name, names[k].name == "warn_only" ? 1 : double(k + 2));
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(get(s, names[k].name), names[k].name == "warn_only" ? 1 : double(k + 2))
          << names[k].name;
  };
  check(p, point_setting_names());
  check(b, basin_setting_names());
  // Where the names land, by the files' order (rho is parameter 7, apr site value 3,
  // Afrac basin state value 7, lapse basin site value 7).
  set(p, "rho", 300);
  set(p, "apr", 74700);
  set(p, "dtbar12", 9.5);
  set(p, "ts0", -4);
  EXPECT_EQ(p.param[6], 300);
  EXPECT_EQ(p.site[2], 74700);
  EXPECT_EQ(p.dtbar[11], real(9.5));
  EXPECT_EQ(p.ts0, -4);
  set(b, "Afrac", 0.25);
  set(b, "lapse", 0.0065);
  set(b, "aep", 0.1);
  EXPECT_EQ(b.state[6], real(0.25));
  EXPECT_EQ(b.site[6], real(0.0065));
  EXPECT_EQ(b.param[24], real(0.1));
  // Each parameter, site value and basin state value by its name lands in its
  // own element.
  for (size_t k = 0; k < 22; ++k) {
    set(p, point_setting_names()[k].name, 1000.0 + k);
    EXPECT_EQ(p.param[k], real(1000 + k)) << point_setting_names()[k].name;
  }
  const char* point_site[] = {"fc", "df", "apr", "qg", "aep"};
  for (size_t k = 0; k < 5; ++k) {
    set(p, point_site[k], 2000.0 + k);
    EXPECT_EQ(p.site[k], real(2000 + k)) << point_site[k];
  }
  const char* basin_site[] = {"fc",           "elev",  "lat",   "lon", "lon_ref",
                              "station_elev", "lapse", "slope", "azi"};
  for (size_t k = 0; k < 9; ++k) {
    set(b, basin_site[k], 3000.0 + k);
    EXPECT_EQ(b.site[k], real(3000 + k)) << basin_site[k];
  }
  const char* basin_state[] = {"U",     "W",        "tausn", "refDep",  "totRefDep", "Wmax",
                               "Afrac", "meltflag", "Wtgt",  "Wtgtmax", "Aftgt"};
  for (size_t k = 0; k < 11; ++k) {
    set(b, basin_state[k], 4000.0 + k);
    EXPECT_EQ(b.state[k], real(4000 + k)) << basin_state[k];
  }
  // The parameters are named as the schema names them, in its order.
  const auto params = schema(Table::basin_param);
  for (size_t k = 0; k < params.size(); ++k)
    EXPECT_EQ(basin_setting_names()[k].name, params[k].name);
}

TEST(Settings, RefusesUnknownNamesAndBrokenWholeNumbers) {
  PointSettings p;
  EXPECT_THROW(set(p, "density", 300), std::out_of_range);
  EXPECT_THROW(get(p, "nsub"), std::out_of_range);  // a basin setting
  EXPECT_THROW(set(p, "irad", 1.5), std::invalid_argument);
  EXPECT_THROW(set(p, "warn_only", 2), std::invalid_argument);
  set(p, "irad", 3);
  EXPECT_EQ(p.irad, 3);
}

// A short in-memory season at a flat site, 1 January 2011 from 0 h, hourly.
PointSettings flat_settings() {
  PointSettings s;
  s.param = {3, -1, 0.99, 2.09, 2, 0.01, 450, 1700, 0.05, 20, 0.1,
             0.25, 0.85, 0.65, 1, 4, 0.0654, 1, 0.5, 2, 0.001, 0};
  s.site = {0, 1, 74700, 2, 0.1};
  s.lat = 45;
  s.bca = 0.8;
  s.bcc = 2.4;
  s.dtbar.fill(10);
  s.start = {2011, 1, 1, 0};
  s.dt = 1;
  s.W = 0.2;
  s.tausn = 0;
  s.U = -2000;
  s.condmethod = 1;
  return s;
}

PointForcing flat_forcing(size_t n) {
  PointForcing f;
  f.ta.assign(n, -4);
  f.prec.assign(n, 0);
  f.ws.assign(n, 2);
  f.rh.assign(n, 0.7);
  f.dtr.assign(n, 10);
  return f;
}

// What an in-memory run says when its input is wrong: the setting by name,
// the forcing by row and time.
TEST(Errors, NameTheSettingOrTheRowAndItsTime) {
  struct Case {
    const char* what;
    void (*spoil)(PointSettings&, PointForcing&);
    const char* message;
    size_t steps = 0;  // the steps run before it
  };
  const Case cases[] = {
      {"a density of 0", [](PointSettings& s, PointForcing&) { s.param[6] = 0; },
       "settings: rho (value 7) = 0: the snow density must be above 0 and below 917 kg/m3"},
      {"humidity in per cent in row 3", [](PointSettings&, PointForcing& f) { f.rh[2] = 70; },
       "forcing row 3 (2011-01-01 hour 2): record 3: relative humidity 70 is outside 0..1.5, "
       "which no weather gives (a missing-value mark or a wrong unit?): the run stops here; "
       "with --warn-only it goes on with the values as given",
       2},
      {"two steps skipped more than the rows hold",
       [](PointSettings& s, PointForcing&) { s.nskip = 7; },
       "forcing row 5 (2011-01-01 hour 4): the file ends during the skip phase, at record 6 of "
       "nskip = 7"},
      {"a column shorter than the others", [](PointSettings&, PointForcing& f) { f.ws.pop_back(); },
       "forcing: ws has 4 rows and ta 5: every quantity given needs one value per row"},
      {"a quantity the run needs left out", [](PointSettings&, PointForcing& f) { f.rh.clear(); },
       "forcing: rh must be given: ta has 5 rows"},
      {"a day of the month beyond it",
       [](PointSettings& s, PointForcing&) { s.start = {2011, 2, 29, 0}; },
       "settings: day = 29 must be 1 to 28 in month 2 of 2011"},
  };
  for (const Case& c : cases) {
    PointSettings s = flat_settings();
    PointForcing f = flat_forcing(5);
    c.spoil(s, f);
    Collect sink;
    try {
      run_point(s, f, nullptr, sink);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const InputError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
    EXPECT_EQ(sink.point.size(), c.steps) << c.what;
  }
}

// With warn_only the run goes on, and the end of the run names the first row
// with its record number.
TEST(Errors, WarnOnlyReportsTheRowsAtTheEnd) {
  PointSettings s = flat_settings();
  s.warn_only = true;
  PointForcing f = flat_forcing(6);
  f.rh[1] = 70;
  f.rh[4] = 80;
  Collect sink;
  run_point(s, f, nullptr, sink);
  EXPECT_EQ(sink.point.size(), 6u);
  ASSERT_FALSE(sink.lines.empty());
  EXPECT_EQ(sink.lines.back(),
            "Warning ! forcing: relative humidity outside 0..1.05 in record 2, value 70, and in 1 "
            "later record; the run used the values as given");
}

// Runs share nothing: the same seasons in four threads give what one gives.
TEST(Threads, RunsAtOnceGiveWhatEachGivesAlone) {
  BasinSeason season;
  const BasinInput in = read_basin_input(season.master());
  const BasinForcing f =
      read_basin_forcing(season.folder.path("forcing.dat").string(), in.settings.layout);
  Collect alone;
  run_basin(in.settings, f, nullptr, alone);
  std::vector<Collect> each(4);
  std::vector<std::thread> threads;
  for (Collect& c : each) threads.emplace_back([&] { run_basin(in.settings, f, nullptr, c); });
  for (std::thread& t : threads) t.join();
  for (const Collect& c : each) {
    expect_same(all_values(c.basin), all_values(alone.basin));
    expect_same(all_values(c.sub), all_values(alone.sub));
  }
}

// The basin's coefficient file: with net radiation nothing of it is used and
// it need not exist; otherwise its a and c are not used, and a start-up line
// says so when they differ from the basin's own.
TEST(BasinCoefficients, AreReadOnlyWhereUsedAndTheUnusedOnesNamed) {
  BasinSeason net("2");
  std::filesystem::remove(net.folder.path("coef.dat"));
  const BasinInput without = read_basin_input(net.master());
  EXPECT_TRUE(without.notes.empty());
  EXPECT_EQ(net.folder.run(SNOWBASIN, "master.txt").status, 0);

  BasinSeason estimated("0");
  estimated.folder.write("coef.dat", "0.75 2.4\n1 10\n");
  const BasinInput in = read_basin_input(estimated.master());
  ASSERT_EQ(in.notes.size(), 1u);
  EXPECT_EQ(in.notes[0], "Warning ! " + estimated.folder.path("coef.dat").string() +
                             ": a = 0.75 and c = 2.4 are not used: the basin's atmospheric "
                             "transmission takes a = 0.8 and c = 2.4; of this file it uses the "
                             "monthly temperature ranges");
  EXPECT_EQ(in.settings.dtbar[0], 10);
  estimated.folder.write("coef.dat", "0.8 2.4\n1 10\n");
  EXPECT_TRUE(read_basin_input(estimated.master()).notes.empty());
  std::filesystem::remove(estimated.folder.path("coef.dat"));
  EXPECT_THROW(read_basin_input(estimated.master()), InputError);
}

}  // namespace
