// Runs a day of a flat site from memory through the installed library and
// prints the water equivalent at the end and the number of steps.

#include <cstdio>

#include <snowsuite/model.hpp>

int main() {
  snowsuite::PointSettings s;
  s.param = {3, -1, 0.99, 2.09, 2, 0.01, 450, 1700, 0.05, 20, 0.1,
             0.25, 0.85, 0.65, 1, 4, 0.0654, 1, 0.5, 2, 0.001, 0};
  s.site = {0, 1, 74700, 2, 0.1};
  s.lat = 45;
  s.bca = 0.8;
  s.bcc = 2.4;
  s.dtbar.fill(10);
  s.start = {2011, 1, 1, 0};
  s.W = 0.2;
  s.U = -2000;
  snowsuite::set(s, "condmethod", 1);
  snowsuite::PointForcing f;
  f.ta.assign(24, -4);
  f.prec.assign(24, 0);
  f.ws.assign(24, 2);
  f.rh.assign(24, 0.7);
  f.dtr.assign(24, 10);
  struct Count : snowsuite::RecordSink {
    int steps = 0;
    void point_step(const snowsuite::PointRecord&) override { ++steps; }
  } sink;
  const snowsuite::PointState end = snowsuite::run_point(s, f, nullptr, sink);
  std::printf("%d steps, W %s 0\n", sink.steps, end.statev[1] > 0 ? ">" : "<=");
  return 0;
}
