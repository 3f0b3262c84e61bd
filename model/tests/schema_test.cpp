// The schema against what the programs do: its labels are the table
// converters' column labels, its bounds the bounds the start-up checks stop at.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "folder.hpp"
#include "snowsuite/model.hpp"
#include "snowsuite/schema.hpp"

namespace {

using namespace snowsuite;

// The labels a converter writes over its columns (its first line).
std::vector<std::string> converter_labels(const char* program) {
  testing_support::Folder f;
  f.write("empty.out", "");
  const auto r = f.run(program, "empty.out table.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream first(f.read("table.txt").substr(0, f.read("table.txt").find('\n')));
  std::vector<std::string> labels;
  for (std::string w; first >> w;) labels.push_back(w);
  return labels;
}

std::vector<std::string> schema_labels(Table t) {
  std::vector<std::string> labels;
  for (const Quantity& q : schema(t)) labels.emplace_back(q.label);
  return labels;
}

TEST(Schema, LabelsAreTheTableConvertersColumns) {
  EXPECT_EQ(schema_labels(Table::point_output), converter_labels(POINTTABLE));
  EXPECT_EQ(schema_labels(Table::basin_main), converter_labels(BASINTABLE));
  EXPECT_EQ(schema_labels(Table::basin_detail), converter_labels(BASINFULLTABLE));
}

TEST(Schema, NamesAreUniqueAndEveryQuantityHasAUnitAndALongName) {
  for (Table t : {Table::point_forcing, Table::basin_forcing, Table::point_param,
                  Table::basin_param, Table::point_site, Table::basin_site, Table::point_output,
                  Table::basin_main, Table::basin_detail}) {
    const auto qs = schema(t);
    for (size_t i = 0; i < qs.size(); ++i) {
      EXPECT_FALSE(qs[i].unit.empty()) << qs[i].name;
      EXPECT_FALSE(qs[i].long_name.empty()) << qs[i].name;
      EXPECT_EQ(find_quantity(t, qs[i].name), &qs[i]) << qs[i].name << " is not unique";
    }
  }
  EXPECT_EQ(schema(Table::point_output).size(), 36u);
  EXPECT_EQ(schema(Table::basin_main).size(), 29u);
  EXPECT_EQ(schema(Table::basin_detail).size(), 44u);
  EXPECT_EQ(find_quantity(Table::point_output, "SWE")->standard_name,
            "lwe_thickness_of_surface_snow_amount");
}

PointSettings valid() {
  PointSettings s;
  s.param = {3, -1, 0.99, 2.09, 2, 0.01, 450, 1700, 0.05, 20, 0.1,
             0.25, 0.85, 0.65, 1, 4, 0.0654, 1, 0.5, 2, 0.001, 0};
  s.site = {0, 1, 74700, 2, 0.1};
  s.lat = 45;
  s.bca = 0.8;
  s.bcc = 2.4;
  s.start = {2011, 1, 1, 0};
  return s;
}

// Just beyond a bound: the bound itself when it is open, else the next real out.
real beyond(double bound, bool open, double direction) {
  const real b = static_cast<real>(bound);
  return open ? b : std::nextafter(b, static_cast<real>(direction));
}

// Each parameter and site value just beyond a finite bound of the schema
// stops the start-up, and the message names it; just inside, it runs.
TEST(Schema, BoundsAreWhereTheStartUpChecksStop) {
  PointForcing none;
  const auto stops = [&](PointSettings s) {
    RecordSink sink;
    try {
      run_point(s, none, nullptr, sink);
    } catch (const InputError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  ASSERT_EQ(stops(valid()), "");
  const auto params = schema(Table::point_param);
  const auto sites = schema(Table::point_site);
  int checked = 0;  // bounds tried: the schema must have some
  for (size_t k = 0; k < params.size(); ++k)
    for (const auto& [bound, open, dir] :
         {std::tuple{params[k].low, params[k].low_open, -1.0},
          std::tuple{params[k].high, params[k].high_open, 1.0}}) {
      if (std::isinf(bound)) continue;
      PointSettings s = valid();
      s.param[k] = beyond(bound, open, dir * INFINITY);
      const std::string message = stops(s);
      EXPECT_NE(message.find(std::string(params[k].name) + " (value "), std::string::npos)
          << params[k].name << " = " << s.param[k] << ": " << message;
      ++checked;
    }
  for (size_t k = 0; k < sites.size(); ++k)
    for (const auto& [bound, open, dir] : {std::tuple{sites[k].low, sites[k].low_open, -1.0},
                                           std::tuple{sites[k].high, sites[k].high_open, 1.0}}) {
      if (std::isinf(bound)) continue;
      PointSettings s = valid();
      real& v = k < 5 ? s.site[k] : k == 5 ? s.slope : k == 6 ? s.azi : s.lat;
      v = beyond(bound, open, dir * INFINITY);
      EXPECT_NE(stops(s).find(std::string(sites[k].name)), std::string::npos)
          << sites[k].name << " = " << v;
      ++checked;
    }
  EXPECT_GT(checked, 20);
}

// A forcing value just beyond a bound of the schema stops the run (the
// impossible ones) or is reported at its end (the unusual ones); at the
// bound it is neither. Each quantity is checked with the options that use it.
TEST(Schema, ForcingBoundsAreWhereTheForcingChecksStopAndWarn) {
  struct Case {
    const char* name;
    int32_t irad, iqgopt;
  };
  const Case cases[] = {{"ta", 0, 0},   {"prec", 0, 0}, {"ws", 0, 0},   {"rh", 0, 0},
                        {"dtr", 0, 0},  {"qsi", 1, 0},  {"qnet", 3, 0}, {"qg", 0, 2},
                        {"qli", 2, 0}};
  const auto quantities = schema(Table::point_forcing);
  for (const Case& c : cases) {
    const Quantity* q = find_quantity(Table::point_forcing, c.name);
    ASSERT_NE(q, nullptr) << c.name;
    const size_t column = static_cast<size_t>(q - quantities.data());
    // Runs three hours whose second holds `value`: the message of a stop
    // ("" for none) and the lines the end of the run gave.
    const auto run = [&](real value, std::vector<std::string>& lines) {
      PointSettings s = valid();
      s.irad = c.irad;
      s.iqgopt = c.iqgopt;
      s.dtbar.fill(10);
      PointForcing f;
      std::vector<real>* columns[] = {&f.ta, &f.prec, &f.ws,   &f.rh, &f.dtr,
                                      &f.qsi, &f.qnet, &f.qg, &f.qli};
      const real normal[] = {-4, 0, 2, 0.7, 10, 100, 50, 2, 800};
      for (size_t k = 0; k < 9; ++k) columns[k]->assign(3, normal[k]);
      (*columns[column])[1] = value;
      struct Lines : RecordSink {
        std::vector<std::string>& to;
        explicit Lines(std::vector<std::string>& t) : to(t) {}
        void console(std::string_view line) override { to.emplace_back(line); }
      } sink(lines);
      try {
        run_point(s, f, nullptr, sink);
      } catch (const InputError& e) {
        return std::string(e.what());
      }
      return std::string();
    };
    const auto warned = [](const std::vector<std::string>& lines) {
      for (const std::string& l : lines)
        if (l.find("in record 2, value") != std::string::npos) return true;
      return false;
    };
    std::vector<std::string> lines;
    for (const auto& [bound, dir] : {std::pair{q->low, -INFINITY}, std::pair{q->high, INFINITY}}) {
      if (std::isinf(bound)) continue;
      const real out = std::nextafter(static_cast<real>(bound), static_cast<real>(dir));
      EXPECT_NE(run(out, lines).find("forcing row 2"), std::string::npos)
          << c.name << " = " << out << " is impossible";
      lines.clear();
      EXPECT_EQ(run(static_cast<real>(bound), lines), "") << c.name << " = " << bound;
    }
    for (const auto& [usual, bound, dir] : {std::tuple{q->usual_low, q->low, -INFINITY},
                                            std::tuple{q->usual_high, q->high, INFINITY}}) {
      if (std::isinf(usual) || usual == bound) continue;  // no unusual range inside
      lines.clear();
      run(std::nextafter(static_cast<real>(usual), static_cast<real>(dir)), lines);
      EXPECT_TRUE(warned(lines)) << c.name << " just beyond its usual " << usual;
      lines.clear();
      run(static_cast<real>(usual), lines);
      EXPECT_FALSE(warned(lines)) << c.name << " at its usual " << usual;
    }
  }
}

}  // namespace
