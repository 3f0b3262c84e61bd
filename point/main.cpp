// snowpoint: the snowpack at one point, from a master file naming its inputs.

#include <string>

#include "freeformat.hpp"
#include "program.hpp"
#include "record_writer.hpp"
#include "run.hpp"
#include "startup.hpp"

int main(int argc, char* argv[]) {
  return run_program("snowpoint", [&] {
    const PointInputs in = read_inputs(master_file_name(argc, argv));
    ListReader forcing(in.files.forcing);
    PointState st = start_run(forcing, in);
    // Opened only now: a failure of the start-up leaves no output file behind.
    RecordWriter out(in.files.output);
    const float errmbal = run_point(forcing, out, in, st);
    out.flush();
    console_line("TOTAL MASS BALANCE ERROR = " + format_real(errmbal));
    return 0;
  });
}
