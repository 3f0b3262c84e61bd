"""python3 -m snowsuite, or the snowsuite command: see snowsuite.cli."""

import sys

from .cli import main

if __name__ == "__main__":
    sys.exit(main())
