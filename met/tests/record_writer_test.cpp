#include "record_writer.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"
#include "fixtures.hpp"

namespace {

TEST(RecordWriter, WritesRecordsOfValuesSeparatedByOneBlank) {
  Folder dir;
  const std::string path = dir.file("out.dat", "old text that must go");
  {
    RecordWriter w(path);
    w.put(2004);
    w.put(3);
    w.put(1.5f);
    w.put(-0.25f);
    w.end_record();
    w.end_record();  // an empty record is an empty line
    const real v[] = {real(0.1), real(1e-5), 123456, real(273.15)};
    w.put(v);
    w.end_record();
  }
  EXPECT_EQ(slurp(path), "2004 3 1.5 -0.25\n\n0.1 1e-05 123456 273.15\n");
}

TEST(RecordWriter, WritesTheShortestTextThatReadsBackExactly) {
  if (sizeof(real) != sizeof(float)) GTEST_SKIP() << "the texts are those of 4-byte reals";
  struct Case {
    float v;
    const char* want;
  };
  for (auto [v, want] : {Case{0.0f, "0"},
                         {-9999.0f, "-9999"},
                         {0.3f, "0.3"},
                         {2.0747e-7f, "2.0747e-07"},
                         {1.0f / 3, "0.33333334"},
                         {16777216.0f, "16777216"}})
    EXPECT_EQ(format_real(v), want);
  for (float v : {0.1f, 1.0f / 3, 2.0747e-7f, 3.4e38f, 1e-45f, -123.456f}) {
    const std::string text = format_real(v);
    float back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, v) << text;
  }
}

// The writer takes a short cut for whole numbers below 10^4 in magnitude; its
// text must be std::to_chars's text of the real for every one of them, and
// for the values at and around the cut's edges.
TEST(RecordWriter, WritesWholeNumbersAsTheShortestFormWrites) {
  std::vector<real> values;
  for (int i = -10001; i <= 10001; ++i) values.push_back(static_cast<real>(i));
  for (real v :
       {real(-0.0), real(0.5), real(-0.5), real(9999.5), real(-9999.5), real(1e-30), real(100000),
        real(123456), real(1e7), real(16777216), std::numeric_limits<real>::infinity(),
        -std::numeric_limits<real>::infinity(), std::numeric_limits<real>::quiet_NaN()})
    values.push_back(v);
  Folder dir;
  const std::string path = dir.path() + "/whole.dat";
  std::string want;
  {
    RecordWriter w(path);
    for (real v : values) {
      w.put(v);
      w.end_record();
      char text[64];
      want += std::string(text, std::to_chars(text, text + sizeof text, v).ptr) + "\n";
    }
  }
  EXPECT_EQ(slurp(path), want);
  EXPECT_NE(want.find("\n-0\n"), std::string::npos);     // the sign of -0 kept
  EXPECT_NE(want.find("\n1e+05\n"), std::string::npos);  // not written as 100000
}

TEST(RecordWriter, KeepsEveryRecordOfALongRun) {
  Folder dir;
  const std::string path = dir.path() + "/long.dat";
  constexpr int N = 50000;  // many buffers of text
  std::string want;
  {
    RecordWriter w(path);
    for (int i = 0; i < N; ++i) {
      w.put(i);
      w.put(0.5f);
      w.end_record();
      want += std::to_string(i) + " 0.5\n";
    }
  }
  EXPECT_EQ(slurp(path), want);
}

// A full disk met by a full buffer in the middle of a run is reported by the
// put that filled it, and again by every later write.
TEST(RecordWriter, ReportsAFullDiskMetInTheMiddleOfALongRun) {
  RecordWriter w("/dev/full");
  int i = 0;
  const int n = 200000;  // 800 kB of "1.5\n": many buffers
  EXPECT_EQ(error_of<OutputError>([&] {
              for (; i < n; ++i) {
                w.put(1.5f);
                w.end_record();
              }
            }),
            "/dev/full: write failed: No space left on device");
  EXPECT_LT(i, n) << "reported only at the end";
  EXPECT_EQ(error_of<OutputError>([&] { w.flush(); }),
            "/dev/full: write failed: No space left on device");
}

#if defined(__SANITIZE_ADDRESS__)
#define SNOW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNOW_ADDRESS_SANITIZER 1
#endif
#endif

// A process under a tight memory limit (4 MB beyond what it holds at the start)
// still gets every record: the writer needs nothing beyond its buffer.
TEST(RecordWriter, WritesEveryRecordUnderATightMemoryLimit) {
#ifdef SNOW_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer needs memory beyond any tight limit";
#else
  Folder dir;
  const std::string path = dir.path() + "/nothread.dat";
  constexpr int N = 50000;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 1;
    {
      RecordWriter w(path);
      long pages = 0;
      std::ifstream("/proc/self/statm") >> pages;
      // 4 MB more than the process has: room for the text of a block, none
      // for a thread's 8 MB stack, which the writer does not need.
      const rlim_t limit = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (4 << 20);
      const rlimit as{limit, limit};
      if (setrlimit(RLIMIT_AS, &as) == 0) {
        try {
          for (int i = 0; i < N; ++i) {
            w.put(i);
            w.put(0.5f);
            w.end_record();
          }
          w.flush();
          status = 0;
        } catch (...) {
          status = 2;
        }
      }
    }
    _exit(status);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::string want;
  for (int i = 0; i < N; ++i) want += std::to_string(i) + " 0.5\n";
  EXPECT_EQ(slurp(path), want);
#endif
}

TEST(RecordWriter, ReportsAnOutputThatCannotBeCreatedOrWritten) {
  EXPECT_EQ(error_of<OutputError>([] { RecordWriter w("/nonexistent/out.dat"); }),
            "/nonexistent/out.dat: cannot create: No such file or directory");
  RecordWriter full("/dev/full");
  full.put(1.5f);
  full.end_record();
  EXPECT_EQ(error_of<OutputError>([&] { full.flush(); }),
            "/dev/full: write failed: No space left on device");
  // the destructor flushes once more and must not throw
}

// The last buffer of a run goes out at close, and so does its error: a run
// whose end meets a full disk fails.
TEST(RecordWriter, CloseWritesTheRestAndReportsItsFailure) {
  Folder dir;
  const std::string path = dir.path() + "/closed.dat";
  RecordWriter w(path);
  w.put(2.5f);
  w.end_record();
  w.close();
  EXPECT_EQ(slurp(path), "2.5\n");
  w.close();  // closed once only

  RecordWriter full("/dev/full");
  full.put(2.5f);
  full.end_record();
  EXPECT_EQ(error_of<OutputError>([&] { full.close(); }),
            "/dev/full: write failed: No space left on device");
}

TEST(RecordWriter, WritesToAnOpenStream) {
  Folder dir;
  std::FILE* f = std::fopen((dir.path() + "/s").c_str(), "wb");
  {
    RecordWriter w(f, "standard output");
    w.put(7);
    w.end_record();
    w.close();
    EXPECT_EQ(slurp(dir.path() + "/s"), "7\n");
  }
  EXPECT_EQ(std::fclose(f), 0) << "the stream stays open for its owner";
}

}  // namespace

namespace {

// Records of three lines (a step of snowpoint): "k 0.25", "1.5 -2", "k".
std::string three_line_record(int k) {
  return std::to_string(k) + " 0.25\n1.5 -2\n" + std::to_string(k) + "\n";
}
void put_three_line_record(RecordWriter& w, int k, int lines = 3) {
  w.put(k);
  w.put(0.25f);
  w.end_record();
  if (lines == 1) return;
  w.put(1.5f);
  w.put(-2);
  w.end_record();
  w.put(k);
  w.end_record();
}

// A write that fails part way (here at a file-size limit, its signal ignored,
// as at a full disk) leaves the file ending with its last whole record: cut
// where the limit fell inside the buffer that met it, or, when no record
// ended in what went out of that buffer, where the last one ended before it.
TEST(RecordWriter, AFailedWriteLeavesTheFileEndingWithAWholeRecord) {
  struct Case {
    const char* what;
    rlim_t limit;  // at the start
    int flushed;   // records written and flushed, with the first line of the next, before
                   // the limit is lowered to the file's size; 0: none
  };
  for (const auto [what, limit, flushed] : {Case{"inside the second buffer", 100000, 0},
                                            Case{"inside the first record", 5, 0},
                                            Case{"before the buffer", RLIM_INFINITY, 10}}) {
    Folder dir;
    const std::string path = dir.path() + "/cut.dat";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      int status = 1;
      try {
        const rlimit start{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &start) != 0) _exit(4);
        RecordWriter w(path, 3);
        int k = 0;
        if (flushed > 0) {
          for (; k < flushed; ++k) put_three_line_record(w, k);
          put_three_line_record(w, k, 1);
          w.flush();
          const rlim_t size = std::filesystem::file_size(path);
          const rlimit lowered{size, RLIM_INFINITY};
          if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) _exit(4);
          w.put(1.5f);  // the rest of record k
          w.put(-2);
          w.end_record();
          w.put(k++);
          w.end_record();
        }
        for (; k < 20000; ++k) put_three_line_record(w, k);
        w.close();
      } catch (const OutputError& e) {
        status = std::string(e.what()) == path + ": write failed: File too large" ? 0 : 3;
      }
      _exit(status);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << what;
    // The whole records that fit within the limit, worked out from their text.
    std::string want;
    const size_t fits = flushed > 0 ? 0 : limit;
    for (int k = 0; flushed > 0 ? k < flushed : want.size() + three_line_record(k).size() <= fits;
         ++k)
      want += three_line_record(k);
    EXPECT_EQ(slurp(path), want) << what;
  }
}

}  // namespace
