// The model library in Python: settings by name, runs of a point or a basin
// from in-memory forcing or a forcing file, the state to continue from, and
// many points at once on threads of the library's own. The model runs
// without the GIL.
#include "model_bindings.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <snowsuite/model.hpp>
#include <snowsuite/schema.hpp>

#include "format_real.hpp"
#include "real.hpp"
#include "record_writer.hpp"

namespace py = pybind11;
namespace ss = snowsuite;

namespace {

// Records and forcing are copied between the two types with std::copy and vectors; std::copy would
// convert between widths silently, so a mismatch has to stop the build here.
static_assert(std::is_same_v<real, ss::real>, "the library and the readers share one real");

// Values per record of the three outputs.
constexpr int32_t NPOINT = 36, NMAIN = 29, NDETAIL = 44;

// The exception the readers' and the model's input errors become (a
// ValueError), made by the module.
py::object* input_error = nullptr;

// A vector handed to numpy without a copy, in C order of the given shape.
template <class T>
py::array_t<T> as_array(std::vector<T>&& v, std::vector<py::ssize_t> shape) {
  // Moving the vector to the heap keeps its buffer. The capsule becomes the array's base object,
  // so the buffer lives until the last Python reference to the array or a view of it is gone.
  auto* heap = new std::vector<T>(std::move(v));
  py::capsule owner(heap, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t stride = sizeof(T);
  // Strides are in bytes and built from the last axis back: shape {2, 3, 4} of 4-byte values gives
  // 4, then 16, then 48, so {48, 16, 4}.
  for (size_t k = shape.size(); k-- > 0;) {
    strides[k] = stride;
    stride *= shape[k];
  }
  return py::array_t<T>(shape, strides, heap->data(), owner);
}

// Records of `columns` values each, one a row.
template <class T>
py::array_t<T> as_array(std::vector<T>&& v, int64_t columns) {
  // The row count has to be taken before v is moved from. 72 values in 36 columns make 2 rows, and
  // an empty vector makes an array of 0 rows.
  const auto rows = static_cast<py::ssize_t>(v.size() / columns);
  return as_array(std::move(v), {rows, static_cast<py::ssize_t>(columns)});
}

// Takes the position by reference, so the caller carries on right after the four date values.
template <class It>
void put_date(It& out, int32_t year, int32_t month, int32_t day, real hour) {
  *out++ = static_cast<real>(year);
  *out++ = static_cast<real>(month);
  *out++ = static_cast<real>(day);
  *out++ = hour;
}

// A record's values in the order of its output file.
void point_values(const ss::PointRecord& r, real* out) {
  // The caller gives room for exactly NPOINT values: 4 for the date, 2 for atf and hri, 1 for
  // errmbal, which leaves 29 for forcing and detail together. A change in the size of either needs
  // NPOINT changed with it.
  put_date(out, r.year, r.month, r.day, r.hour);
  *out++ = r.atf;
  *out++ = r.hri;
  out = std::copy(r.forcing.begin(), r.forcing.end(), out);
  out = std::copy(r.detail.begin(), r.detail.end(), out);
  *out = r.errmbal;
}

// The four date values leave 25 of NMAIN for step, state and forcing, in that order. The order has
// to stay that of FileSink::basin_step, so that arrays and files agree column by column.
void main_values(const ss::BasinRecord& r, real* out) {
  put_date(out, r.year, r.month, r.day, r.hour);
  out = std::copy(r.step.begin(), r.step.end(), out);
  out = std::copy(r.state.begin(), r.state.end(), out);
  std::copy(r.forcing.begin(), r.forcing.end(), out);
}

// Puts into one row of NDETAIL values what FileSink::basin_substep spreads over three records.
// After the date, atf and hri, 38 values are left for forcing, detail and basin.
void detail_values(const ss::BasinSubRecord& r, real* out) {
  put_date(out, r.year, r.month, r.day, r.hour);
  *out++ = r.atf;
  *out++ = r.hri;
  out = std::copy(r.forcing.begin(), r.forcing.end(), out);
  out = std::copy(r.detail.begin(), r.detail.end(), out);
  std::copy(r.basin.begin(), r.basin.end(), out);
}

// Ctrl-C while the model runs without the GIL: the calling thread takes the
// GIL back now and then to let Python see its signals. A signal ends the run
// after a whole step; the caller raises the KeyboardInterrupt it left.
struct Interruptible {
  int64_t calls = 0;
  bool interrupted = false;
  bool check() {
    // Taking the GIL may mean waiting for other Python threads, so only calls 4096, 8192 and so on
    // look for a signal. The rest cost one increment.
    if (++calls % 4096 != 0) return false;
    py::gil_scoped_acquire held;
    // PyErr_CheckSignals runs the Python handlers and leaves their exception set on this thread.
    // The flag stays true because later calls return false again between two looks, and the caller
    // needs to know after the run.
    if (PyErr_CheckSignals() != 0) interrupted = true;
    return interrupted;
  }
  // After the run, with the GIL: the Python error the signal handler set.
  void raise_if_interrupted() const {
    // The constructor fetches the pending Python error, so it needs the GIL and must run on the
    // thread that called check.
    if (interrupted) throw py::error_already_set();
  }
};

// Every record and console line of a run, kept in arrays of reals.
struct Collect : ss::RecordSink, Interruptible {
  bool stop_requested() override { return check(); }
  std::vector<real> point, main, detail;
  std::vector<std::string> lines;
  void point_step(const ss::PointRecord& r) override {
    // Grow first and take the pointer afterwards: resize may move the buffer. The new record is
    // the last NPOINT values.
    point.resize(point.size() + NPOINT);
    point_values(r, point.data() + point.size() - NPOINT);
  }
  void basin_step(const ss::BasinRecord& r) override {
    main.resize(main.size() + NMAIN);
    main_values(r, main.data() + main.size() - NMAIN);
  }
  void basin_substep(const ss::BasinSubRecord& r) override {
    detail.resize(detail.size() + NDETAIL);
    detail_values(r, detail.data() + detail.size() - NDETAIL);
  }
  // The view is copied into a string, as its text need not outlive the call.
  void console(std::string_view line) override { lines.emplace_back(line); }
};

// numpy array (any real dtype) to the model's reals; an empty vector for None.
std::vector<real> to_reals(const py::handle& h) {
  if (h.is_none()) return {};
  // ensure converts other number types and strided arrays to contiguous reals, and gives an empty
  // handle instead of throwing when it cannot.
  auto a = py::array_t<real, py::array::c_style | py::array::forcecast>::ensure(h);
  if (!a) throw std::invalid_argument("forcing: an array of numbers is expected");
  if (a.ndim() != 1) throw std::invalid_argument("forcing: one value per record (a 1-d array)");
  // The values are copied out of the numpy array, so the run can read them without the GIL. The
  // plain pointer range is valid because c_style made the array contiguous.
  return std::vector<real>(a.data(), a.data() + a.size());
}

// A key that is absent and a key set to None come out the same, and to_reals turns both into an
// empty vector.
py::object item(const py::dict& d, const char* name) {
  return d.contains(name) ? py::reinterpret_borrow<py::object>(d[name]) : py::none();
}

// Needs the GIL, since it reads Python objects throughout. Keys other than these nine are ignored,
// and the lengths are not compared here.
ss::PointForcing point_forcing(const py::dict& d) {
  ss::PointForcing f;
  f.ta = to_reals(item(d, "ta"));
  f.prec = to_reals(item(d, "prec"));
  f.ws = to_reals(item(d, "ws"));
  f.rh = to_reals(item(d, "rh"));
  f.dtr = to_reals(item(d, "dtr"));
  f.qsi = to_reals(item(d, "qsi"));
  f.qnet = to_reals(item(d, "qnet"));
  f.qg = to_reals(item(d, "qg"));
  f.qli = to_reals(item(d, "qli"));
  return f;
}

// As point_forcing, but without qg and qli: a dict that holds them is accepted and the two are
// ignored.
ss::BasinForcing basin_forcing(const py::dict& d) {
  ss::BasinForcing f;
  f.ta = to_reals(item(d, "ta"));
  f.prec = to_reals(item(d, "prec"));
  f.ws = to_reals(item(d, "ws"));
  f.rh = to_reals(item(d, "rh"));
  f.dtr = to_reals(item(d, "dtr"));
  f.qsi = to_reals(item(d, "qsi"));
  f.qnet = to_reals(item(d, "qnet"));
  return f;
}

template <class Settings>
py::list setting_names(std::span<const ss::SettingName> names) {
  // Gives a tuple of name, group and integer flag per setting. Settings appears in no argument, so
  // the caller has to name it explicitly.
  py::list out;
  for (const auto& n : names)
    out.append(py::make_tuple(std::string(n.name), std::string(n.group), n.integer));
  return out;
}

// A setting's value as Python gives it: an int for an integer setting.
template <class Settings>
py::object get_setting(const Settings& s, const std::string& name,
                       std::span<const ss::SettingName> names) {
  // The library gives any setting as a double; the list of names only decides the Python type, so
  // 2.0 becomes 2 for an integer setting and stays 2.0 otherwise.
  const double v = ss::get(s, name);
  for (const auto& n : names)
    if (n.name == name && n.integer) return py::int_(static_cast<long long>(v));
  return py::float_(v);
}

// The keys of this dict and the next are what Python code looks files up by, so renaming one
// breaks callers without a compile error.
py::dict point_files(const ss::PointFiles& f) {
  py::dict d;
  d["master"] = f.master;
  d["forcing"] = f.forcing;
  d["output"] = f.output;
  d["param"] = f.param;
  d["site"] = f.site;
  d["coef"] = f.coef;
  return d;
}

py::dict basin_files(const ss::BasinFiles& f) {
  py::dict d;
  d["master"] = f.master;
  d["forcing"] = f.forcing;
  d["main"] = f.main;
  d["detail"] = f.detail;
  d["param"] = f.param;
  d["site"] = f.site;
  d["coef"] = f.coef;
  d["curve"] = f.curve;
  return d;
}

// The hour may have a fraction, such as 22.5, so it is given as a float beside the three integers.
py::tuple clock_tuple(const ss::Clock& c) {
  return py::make_tuple(c.year, c.month, c.day, static_cast<double>(c.hour));
}

// A run of one point: forcing from arrays, or from the forcing file (its
// records after its header) when `forcing` is None.
py::tuple run_point(const ss::PointSettings& s, const py::object& forcing,
                    const std::string& forcing_file, const ss::PointState* start) {
  Collect sink;
  ss::PointState end;
  // None is tested while the GIL is still held. On this branch the file is both opened and read
  // without it, as no Python object is involved.
  if (forcing.is_none()) {
    py::gil_scoped_release unlocked;
    auto source = ss::point_forcing_file(forcing_file);
    end = ss::run_point(s, *source, start, sink);
  } else {
    // The dict has to be turned into vectors before the GIL is released on the next line; the run
    // then touches only C++ memory.
    const ss::PointForcing f = point_forcing(forcing.cast<py::dict>());
    py::gil_scoped_release unlocked;
    end = ss::run_point(s, f, start, sink);
  }
  // The inner scope has ended, so the GIL is held again. An interrupted run raises here and its
  // partial records are dropped with the sink.
  sink.raise_if_interrupted();
  return py::make_tuple(as_array(std::move(sink.point), NPOINT), sink.lines, end);
}

// Takes the same path as run_point, but returns two arrays: main rows of 29 values from basin_step
// and detail rows of 44 from basin_substep. Their row counts are independent, as each array grows
// only with its own callback.
py::tuple run_basin(const ss::BasinSettings& s, const py::object& forcing,
                    const std::string& forcing_file, const ss::BasinState* start) {
  Collect sink;
  ss::BasinState end;
  if (forcing.is_none()) {
    py::gil_scoped_release unlocked;
    auto source = ss::basin_forcing_file(forcing_file);
    end = ss::run_basin(s, *source, start, sink);
  } else {
    const ss::BasinForcing f = basin_forcing(forcing.cast<py::dict>());
    py::gil_scoped_release unlocked;
    end = ss::run_basin(s, f, start, sink);
  }
  sink.raise_if_interrupted();
  return py::make_tuple(as_array(std::move(sink.main), NMAIN),
                        as_array(std::move(sink.detail), NDETAIL), sink.lines, end);
}

// The records of one point of many, written straight into the shared result:
// the chosen values of each step, nothing else kept.
struct PointColumns : ss::RecordSink {
  // Points into the array all threads share. The sink neither owns nor resizes it, so the array
  // must outlive the run.
  real* out;                            // this point's rows
  const std::vector<int32_t>& columns;  // values of the record to keep
  int64_t steps, step = 0;
  int64_t warnings = 0;
  PointColumns(real* o, const std::vector<int32_t>& c, int64_t n) : out(o), columns(c), steps(n) {}
  void point_step(const ss::PointRecord& r) override {
    // A step too many would land in the rows of the next point, which another thread may be
    // writing, or past the end of the array for the last point.
    if (step >= steps) throw std::runtime_error("more steps than the forcing has records");
    real all[NPOINT];
    point_values(r, all);
    // Rows are packed by the number of chosen columns: with 3 columns, step 2 starts at value 6.
    // The full record goes to a local array first, so columns may come in any order or repeat.
    real* row = out + step * static_cast<int64_t>(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) row[k] = all[columns[k]];
    ++step;
  }
  void console(std::string_view line) override {
    // Any console line that does not begin with the mass balance text counts as a warning; the
    // text itself is not kept.
    if (line.rfind("TOTAL MASS BALANCE ERROR", 0) != 0) ++warnings;
  }
};

// Many points, each with its settings and its column of every forcing array
// (points along the first axis), on `threads` threads of their own; the GIL
// is released for the whole call. Gives the chosen values of every step of
// every point as one array (point, step, value) and each point's count of
// warning lines. The first point that fails raises its error, naming it.
py::tuple run_points(const std::vector<ss::PointSettings>& settings, const py::dict& forcing,
                     const std::vector<int32_t>& columns, int32_t threads) {
  const int64_t npoints = static_cast<int64_t>(settings.size());
  if (npoints == 0) throw std::invalid_argument("run_points: no points");
  // The indices are checked once here, because point_step uses them unchecked for each step.
  for (int32_t c : columns)
    if (c < 0 || c >= NPOINT) throw std::invalid_argument("run_points: no such output value");
  // The order has to match the fields array in work below, since both are walked with the same
  // index.
  static const char* NAMES[] = {"ta", "prec", "ws", "rh", "dtr", "qsi", "qnet", "qg", "qli"};
  std::vector<py::array_t<real, py::array::c_style | py::array::forcecast>> arrays;
  // -1 means that no array has set the length yet; a length of 0 is a valid one.
  int64_t ntime = -1;
  for (const char* name : NAMES) {
    if (!forcing.contains(name) || forcing[name].is_none()) {
      arrays.emplace_back();
      continue;
    }
    auto a = py::array_t<real, py::array::c_style | py::array::forcecast>::ensure(forcing[name]);
    // The test for a failed conversion comes first, and the one for two axes before the shapes are
    // read, so that neither is used on an array that lacks it.
    if (!a || a.ndim() != 2 || (a.shape(0) != npoints && a.shape(0) != 1))
      throw std::invalid_argument(std::string("run_points: forcing ") + name +
                                  " must be an array of (point, time), or (1, time) for all");
    if (ntime >= 0 && a.shape(1) != ntime)
      throw std::invalid_argument("run_points: the forcing arrays differ in length");
    ntime = a.shape(1);
    // Keeping the converted array here holds its buffer in place while the threads read it through
    // plain pointers.
    arrays.push_back(std::move(a));
  }
  if (ntime < 0) throw std::invalid_argument("run_points: no forcing");
  // The result has one step count for all points, so the number of skipped records has to be the
  // same for each of them.
  const int64_t nskip = settings[0].nskip;
  for (const auto& s : settings)
    if (s.nskip != nskip) throw std::invalid_argument("run_points: every point skips as many records");
  // 30 times with 6 skipped give 24 steps. Skipping more than there are gives 0 rather than a
  // negative size.
  const int64_t steps = std::max<int64_t>(0, ntime - nskip);
  const auto ncol = static_cast<int64_t>(columns.size());
  // Sized once before any thread starts and not resized after, so the pointers handed to the sinks
  // stay valid. It starts as zeros, which is what rows not written would show.
  std::vector<real> out(static_cast<size_t>(npoints * steps * ncol));
  std::vector<int64_t> warnings(npoints, 0);
  std::vector<const real*> data;
  std::vector<bool> shared;  // one row for every point
  for (auto& a : arrays) {
    data.push_back(a ? a.data() : nullptr);
    shared.push_back(a && a.shape(0) == 1);
  }

  // Points are handed out one at a time, so a thread with quick points takes more of them and none
  // is run twice.
  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex error_lock;
  int64_t error_point = -1;
  std::string error_text;
  std::atomic<bool> interrupted{false};
  // Python runs signal handlers on its main thread and keeps the pending error per thread, so the
  // check and the final throw both have to happen on the calling thread.
  const auto caller = std::this_thread::get_id();
  auto work = [&] {
    // One set of vectors per thread, reused from point to point, so that their memory need not be
    // allocated anew each time.
    ss::PointForcing f;
    std::vector<real>* fields[] = {&f.ta, &f.prec, &f.ws, &f.rh, &f.dtr,
                                   &f.qsi, &f.qnet, &f.qg, &f.qli};
    for (;;) {
      const int64_t p = next.fetch_add(1);
      // After a failure no further point is started, but those already running are finished.
      if (p >= npoints || failed.load()) return;
      for (size_t k = 0; k < std::size(NAMES); ++k) {
        if (data[k]) {
          // With 8 times, point 3 of a full array reads values 24 to 31; a shared row is read from
          // 0 to 7 for every point.
          const int64_t row = shared[k] ? 0 : p;
          fields[k]->assign(data[k] + row * ntime, data[k] + (row + 1) * ntime);
        } else {
          fields[k]->clear();
        }
      }
      // Each point has its own stretch of the result, so no lock is needed: with 10 steps of 3
      // values, point 2 starts at value 60.
      PointColumns sink(out.data() + p * steps * ncol, columns, steps);
      // An exception that left a pool thread would end the whole process, so its text is kept and
      // raised by the caller after the join.
      try {
        ss::run_point(settings[p], f, nullptr, sink);
        warnings[p] = sink.warnings;
        if (std::this_thread::get_id() == caller) {  // Ctrl-C seen between points
          py::gil_scoped_acquire held;
          if (PyErr_CheckSignals() != 0) {
            interrupted = true;
            // Makes the other threads stop taking points. No error point is set, as the Python
            // error is already pending.
            failed = true;
          }
        }
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> hold(error_lock);
        // Threads finish in no fixed order. If point 7 fails first and point 5 after it, point 5
        // is the one reported.
        if (error_point < 0 || p < error_point) {
          error_point = p;
          error_text = e.what();
        }
        failed = true;
      }
    }
  };
  {
    py::gil_scoped_release unlocked;
    // A count of 0 or less means one thread, and there are never more threads than points: 8
    // threads for 3 points become 3.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max(threads, 1), npoints));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share of the work itself.
    for (int32_t t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    // All threads must be joined before this function goes on, since work refers to its local
    // variables. The errors can then be read without the lock.
    for (auto& t : pool) t.join();
  }
  // Checked before the point errors: a pending Python error has to be raised before anything else
  // returns to Python.
  if (interrupted) throw py::error_already_set();
  if (error_point >= 0)
    throw ss::InputError("point " + std::to_string(error_point), error_text);
  // The array takes over the result's buffer without a copy. Its axes follow the layout the sinks
  // wrote: point, then step, then value.
  auto values = as_array(std::move(out), {static_cast<py::ssize_t>(npoints),
                                           static_cast<py::ssize_t>(steps),
                                           static_cast<py::ssize_t>(ncol)});
  return py::make_tuple(values, warnings);
}

// The programs' output files, written as the runs go, and their console lines
// on standard output: what snowpoint and snowbasin write for the same run.
struct FileSink : ss::RecordSink, Interruptible {
  bool stop_requested() override { return check(); }
  std::string point_path, main_path, detail_path;
  // Empty until run_started, and the ones for the other kind of run stay empty.
  std::optional<RecordWriter> point, main, detail;
  void run_started() override {
    // Making the sink opens nothing; the files are opened only when the library announces the run.
    // main_path alone decides for both basin files.
    if (!point_path.empty()) point.emplace(point_path);
    if (!main_path.empty()) {  // both made, whatever the output switch
      main.emplace(main_path);
      detail.emplace(detail_path);
    }
  }
  void run_ended() override {
    for (auto* w : {&point, &main, &detail})
      if (*w) (*w)->close();
  }
  // Passes the year, month and day on as integers, where put_date turns them into reals for the
  // arrays.
  static void date(RecordWriter& out, int32_t y, int32_t m, int32_t d, real h) {
    out.put(y);
    out.put(m);
    out.put(d);
    out.put(h);
  }
  void point_step(const ss::PointRecord& r) override {
    // Valid only after run_started with a point_path set. The values come in the order of
    // point_values but end three records, so one step makes three lines in the file and one row in
    // the array.
    RecordWriter& out = *point;
    date(out, r.year, r.month, r.day, r.hour);
    out.put(r.atf);
    out.put(r.hri);
    out.put(std::span<const real>(r.forcing));
    out.end_record();
    out.put(std::span<const real>(r.detail));
    out.end_record();
    out.put(r.errmbal);
    out.end_record();
  }
  void basin_step(const ss::BasinRecord& r) override {
    // One record a step, unlike the other two outputs, with its values in the order of
    // main_values.
    RecordWriter& out = *main;
    date(out, r.year, r.month, r.day, r.hour);
    out.put(std::span<const real>(r.step));
    out.put(std::span<const real>(r.state));
    out.put(std::span<const real>(r.forcing));
    out.end_record();
  }
  void basin_substep(const ss::BasinSubRecord& r) override {
    // A substep ends three records: date, atf, hri and forcing, then detail, then basin. Together
    // they hold the values of one detail_values row.
    RecordWriter& out = *detail;
    date(out, r.year, r.month, r.day, r.hour);
    out.put(r.atf);
    out.put(r.hri);
    out.put(std::span<const real>(r.forcing));
    out.end_record();
    out.put(std::span<const real>(r.detail));
    out.end_record();
    out.put(std::span<const real>(r.basin));
    out.end_record();
  }
  void console(std::string_view line) override {
    // Written by length, as a string_view need not end in a null character.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
};

void mass_balance_line(real errmbal) {
  const std::string line = "TOTAL MASS BALANCE ERROR = " + format_real(errmbal) + "\n";
  std::fputs(line.c_str(), stdout);
  // The C library's buffer is separate from that of Python's sys.stdout. Flushing here puts the
  // run's lines ahead of what Python prints next.
  std::fflush(stdout);
}

// snowsuite run: the run from the forcing file's records, its outputs written
// as the program writes them; gives the final state.
ss::PointState write_point_run(const ss::PointSettings& s, const std::string& forcing,
                               const std::string& output) {
  FileSink sink;
  sink.point_path = output;
  ss::PointState end;
  {
    py::gil_scoped_release unlocked;
    auto source = ss::point_forcing_file(forcing);
    end = ss::run_point(s, *source, nullptr, sink);
    // An interrupted run has no final error to report, so the line is left out and the exception
    // below follows instead.
    if (!sink.interrupted) mass_balance_line(end.errmbal);
  }
  sink.raise_if_interrupted();
  return end;
}

ss::BasinState write_basin_run(const ss::BasinSettings& s, const std::string& forcing,
                               const std::string& main, const std::string& detail) {
  FileSink sink;
  // Setting the main path is what makes run_started open files, and it then opens the detail file
  // as well, so both paths have to be given.
  sink.main_path = main;
  sink.detail_path = detail;
  ss::BasinState end;
  {
    py::gil_scoped_release unlocked;
    auto source = ss::basin_forcing_file(forcing);
    end = ss::run_basin(s, *source, nullptr, sink);
    if (!sink.interrupted) mass_balance_line(end.errmbal);
  }
  sink.raise_if_interrupted();
  return end;
}

// The names Python asks for a table by. The last three are the output tables, named without the
// word output.
const std::pair<const char*, ss::Table> TABLES[] = {
    {"point_forcing", ss::Table::point_forcing}, {"basin_forcing", ss::Table::basin_forcing},
    {"point_param", ss::Table::point_param},     {"basin_param", ss::Table::basin_param},
    {"point_site", ss::Table::point_site},       {"basin_site", ss::Table::basin_site},
    {"point", ss::Table::point_output},          {"basin", ss::Table::basin_main},
    {"basinfull", ss::Table::basin_detail},
};

py::list schema_table(const std::string& name) {
  for (const auto& [n, table] : TABLES) {
    // Compares text, not pointers, since name is a std::string. A name not in the list falls
    // through to the throw, which Python sees as a ValueError.
    if (name != n) continue;
    py::list out;
    for (const ss::Quantity& q : ss::schema(table))
      out.append(py::make_tuple(std::string(q.name), std::string(q.label), std::string(q.unit),
                                std::string(q.long_name), std::string(q.standard_name), q.low,
                                q.high, q.low_open, q.high_open, q.usual_low, q.usual_high));
    return out;
  }
  throw std::invalid_argument("no schema table " + name);
}

// A value set by name comes from memory, no longer from its file: the
// messages about its group name the settings, not a file and a line that
// hold another value.
void from_memory(ss::PointSettings& s, std::string_view group) {
  // A group not listed here leaves the sources as they are. The lines go with the name: a line
  // number kept from the old file would point at a value no longer in use.
  if (group == "param") {
    s.sources.param = "settings";
    s.sources.param_lines = {};
  } else if (group == "site") {
    s.sources.site = "settings";
    s.sources.site_lines = {};
    s.sources.geometry_lines = {};
  } else if (group == "coef") {
    s.sources.coef = "settings";
  } else if (group == "start" || group == "state" || group == "header") {
    // These three groups share one source, so setting any value of one drops the line numbers of
    // them all.
    s.sources.forcing = "settings";  // the forcing header's values
    s.sources.header_line = 0;
    s.sources.header_lines = {};
  }
}

// The counterpart for basins, whose sources keep state_lines where those of a point keep
// header_lines, and no geometry_lines are cleared.
void from_memory(ss::BasinSettings& s, std::string_view group) {
  if (group == "param") {
    s.sources.param = "settings";
    s.sources.param_lines = {};
  } else if (group == "site") {
    s.sources.site = "settings";
    s.sources.site_lines = {};
  } else if (group == "start" || group == "state" || group == "header") {
    s.sources.forcing = "settings";
    s.sources.header_line = 0;
    s.sources.state_lines = {};
  }
}

template <class Settings>
void set_by_name(Settings& s, const std::string& name, double value,
                 std::span<const ss::SettingName> names) {
  // The value is set first, so if the library throws, the sources still name the file the old
  // value came from.
  ss::set(s, name, value);
  for (const auto& n : names)
    if (n.name == name) from_memory(s, n.group);
}

template <class Settings>
void bind_named(py::class_<Settings>& c, std::span<const ss::SettingName> (*names)()) {
  // names is a function pointer captured by value, so the methods can call it long after
  // bind_named has returned.
  c.def(py::init<>())
      .def_static("names", [names] { return setting_names<Settings>(names()); })
      .def("get", [names](const Settings& s, const std::string& n) {
        return get_setting(s, n, names());
      })
      .def("set", [names](Settings& s, const std::string& n, double v) {
        set_by_name(s, n, v, names());
      })
      .def("copy", [](const Settings& s) { return Settings(s); });
}

}  // namespace

void bind_model(py::module_& m, py::object error) {
  input_error = new py::object(std::move(error));  // lives as long as the module
  // An exception that matches none of these handlers leaves the translator, and pybind11 tries the
  // others; std::invalid_argument becomes a ValueError that way.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const ss::InputError& e) {
      PyErr_SetString(input_error->ptr(), e.what());
    } catch (const ss::StepError& e) {
      PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (const ss::OutputError& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    }
  });

  auto point = py::class_<ss::PointSettings>(m, "PointSettings");
  bind_named(point, &ss::point_setting_names);
  // Settings travel to other processes (a Dask cluster) by name.
  point.def(py::pickle(
      [](const ss::PointSettings& s) {
        // Only the named values travel, as doubles; the sources do not.
        py::dict d;
        for (const auto& n : ss::point_setting_names())
          d[py::str(std::string(n.name))] = ss::get(s, n.name);
        return d;
      },
      [](const py::dict& d) {
        ss::PointSettings s;
        // Uses ss::set and not set_by_name, so the restored settings keep the default sources.
        for (auto [k, v] : d) ss::set(s, k.cast<std::string>(), v.cast<double>());
        return s;
      }));
  auto basin = py::class_<ss::BasinSettings>(m, "BasinSettings");
  bind_named(basin, &ss::basin_setting_names);
  basin.def_property(
      "curve",
      [](const ss::BasinSettings& s) {
        // Builds a new list at each read, so appending to it in Python does not change the
        // settings; the whole curve has to be assigned.
        py::list out;
        for (const auto& c : s.curve)
          out.append(py::make_tuple(static_cast<double>(c.ratio), static_cast<double>(c.area)));
        return out;
      },
      [](ss::BasinSettings& s, const std::vector<std::pair<double, double>>& points) {
        // Assigning replaces the curve, it does not extend it.
        s.curve.clear();
        for (const auto& [r, a] : points)
          s.curve.push_back({static_cast<real>(r), static_cast<real>(a)});
      });
  // Pickled basin settings keep their curve too.
  basin.def(py::pickle(
      [](const ss::BasinSettings& s) {
        py::dict d;
        for (const auto& n : ss::basin_setting_names())
          d[py::str(std::string(n.name))] = ss::get(s, n.name);
        // The curve is a list of points, which a lookup giving one number per name cannot carry,
        // so it goes beside the dict as the second item of a tuple.
        std::vector<std::pair<double, double>> curve;
        for (const auto& c : s.curve) curve.emplace_back(c.ratio, c.area);
        return py::make_tuple(d, curve);
      },
      [](const py::tuple& t) {
        ss::BasinSettings s;
        for (auto [k, v] : t[0].cast<py::dict>()) ss::set(s, k.cast<std::string>(), v.cast<double>());
        for (const auto& [r, a] : t[1].cast<std::vector<std::pair<double, double>>>())
          s.curve.push_back({static_cast<real>(r), static_cast<real>(a)});
        return s;
      }));

  // The properties are read-only: Python gets a state from a run or from load, and hands it back
  // to run_point to continue.
  py::class_<ss::PointState>(m, "PointState")
      .def_property_readonly("clock", [](const ss::PointState& s) { return clock_tuple(s.clock); })
      .def_property_readonly("swe", [](const ss::PointState& s) { return double(s.statev[1]); })
      .def_property_readonly("errmbal", [](const ss::PointState& s) { return double(s.errmbal); })
      .def("save", [](const ss::PointState& s, const std::string& path, const std::string& forcing) {
        ss::write_point_state(path, s, forcing);
      })
      .def_static("load", &ss::read_point_state);
  py::class_<ss::BasinState>(m, "BasinState")
      .def_property_readonly("clock", [](const ss::BasinState& s) { return clock_tuple(s.clock); })
      .def_property_readonly("errmbal", [](const ss::BasinState& s) { return double(s.errmbal); })
      .def("save", [](const ss::BasinState& s, const std::string& path, const std::string& forcing) {
        ss::write_basin_state(path, s, forcing);
      })
      .def_static("load", &ss::read_basin_state);

  m.def("read_point_input", [](const std::string& master) {
    // Declared outside the block because the results are turned into Python objects after it, when
    // the GIL is held again.
    ss::PointInput in;
    {
      py::gil_scoped_release unlocked;
      in = ss::read_point_input(master);
    }
    return py::make_tuple(point_files(in.files), in.settings);
  });
  m.def("read_basin_input", [](const std::string& master) {
    ss::BasinInput in;
    {
      py::gil_scoped_release unlocked;
      in = ss::read_basin_input(master);
    }
    py::dict files = basin_files(in.files);
    files["notes"] = in.notes;  // what the files give in vain, for the caller to show
    return py::make_tuple(files, in.settings);
  });
  // No argument has a default, so the caller passes all four. None for forcing means the file is
  // read, and None for state arrives as a null pointer.
  m.def("run_point", &run_point, py::arg("settings"), py::arg("forcing"), py::arg("forcing_file"),
        py::arg("state"));
  m.def("run_basin", &run_basin, py::arg("settings"), py::arg("forcing"), py::arg("forcing_file"),
        py::arg("state"));
  // pybind11 copies the settings and columns into vectors before the call, so the threads never
  // read the Python lists.
  m.def("run_points", &run_points, py::arg("settings"), py::arg("forcing"), py::arg("columns"),
        py::arg("threads"));
  m.def("schema", &schema_table, py::arg("table"));
  m.def("write_point_run", &write_point_run, py::arg("settings"), py::arg("forcing"),
        py::arg("output"));
  m.def("write_basin_run", &write_basin_run, py::arg("settings"), py::arg("forcing"),
        py::arg("main"), py::arg("detail"));
  // Narrowed to real first, so the text is the one a model value gets and not that of the wider
  // double.
  m.def("format_real", [](double v) { return format_real(static_cast<real>(v)); });
}
