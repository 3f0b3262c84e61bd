"""The snowsuite command.

    snowsuite run RUN.toml                     runs the run file through the library
    snowsuite settings from-master MASTER [-o RUN.toml]
    snowsuite settings to-master RUN.toml DIR
    snowsuite --version
"""

import argparse
import sys

from . import __version__


def _parser():
    p = argparse.ArgumentParser(prog="snowsuite", description="The snow model suite from Python: "
                                "run files in TOML and the model in-process.")
    p.add_argument("--version", action="version", version=f"snowsuite {__version__}")
    sub = p.add_subparsers(dest="command", required=True)
    run = sub.add_parser("run", help="run a TOML run file through the library, writing the "
                         "output files the program would write")
    run.add_argument("run_file", metavar="RUN.toml")
    settings = sub.add_parser("settings", help="convert between master files and TOML run files")
    ssub = settings.add_subparsers(dest="action", required=True)
    fm = ssub.add_parser("from-master", help="a master file and the files it names as a TOML run file")
    fm.add_argument("master", metavar="MASTER")
    fm.add_argument("-o", "--output", metavar="RUN.toml", help="write here (default: standard output)")
    fm.add_argument("--basin", action="store_true", help="a snowbasin master file (default: told "
                    "by its content)")
    tm = ssub.add_parser("to-master", help="a TOML run file as a master file and the files it names")
    tm.add_argument("run_file", metavar="RUN.toml")
    tm.add_argument("folder", metavar="DIR")
    return p


def main(argv=None):
    args = _parser().parse_args(argv)
    from . import runfile
    try:
        if args.command == "run":
            return runfile.run_file(args.run_file)
        if args.action == "from-master":
            settings = runfile.from_master(args.master, basin=args.basin or None)
            if args.output:
                runfile.save(settings, args.output)
            else:  # names relative to the current folder
                sys.stdout.write(runfile.toml_text(settings, "."))
            return 0
        runfile.to_master(runfile.load(args.run_file), args.folder)
        return 0
    except (ValueError, OSError, RuntimeError) as e:
        print(f"snowsuite: {e}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        # The run stopped after a whole step; what it wrote stays.
        print("snowsuite: interrupted", file=sys.stderr)
        return 130
