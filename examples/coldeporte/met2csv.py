#!/usr/bin/env python3
"""Hourly forcing of the Col de Porte data set (met.txt) to a station CSV.

    met2csv.py MET.txt STATION.csv

met.txt holds twelve blank-separated columns per hour: year, month, day, hour
(UTC), incoming shortwave and longwave (W m-2), snowfall and rainfall rates
(kg m-2 s-1), air temperature (K), relative humidity (%), wind speed (m s-1)
and air pressure (Pa). The CSV that csv2forcing reads has one row per hour,
its timestamp the row's own in ISO 8601 with its zone, Z for UTC (which hour a
row describes, and the shift to solar time, are csv2forcing's --stamp and
--longitude):

    timestamp,ta_K,p_mm/h,ws_m/s,rh_%,sw_in_W/m2,lw_in_W/m2

- Precipitation: the point model takes one precipitation rate and splits it
  into rain and snow by air temperature itself, so snowfall and rainfall are
  summed; a rate of 1 kg m-2 s-1 is 1 mm of water per second, 3600 mm/h.
- Relative humidity above 100 % (a sensor's overshoot near saturation) is set
  to 100 %: supersaturated air would deposit rime on the snow every such hour.
- Air pressure is not a forcing of the model, which takes one pressure for the
  site; its mean is reported for the site file.

On success one line on standard output says what was written, with the totals
and the mean pressure; a fault names the file, the line and the value and
exits with status 1.
"""

import argparse
import datetime
import sys

COLUMNS = 12
HEADER = "timestamp,ta_K,p_mm/h,ws_m/s,rh_%,sw_in_W/m2,lw_in_W/m2"


class MetError(Exception):
    pass


def number(text, path, line, what):
    try:
        v = float(text)
    except ValueError:
        raise MetError(f'{path} line {line}: {what}: expected a number, found "{text}"') from None
    if v != v or v in (float("inf"), float("-inf")):
        raise MetError(f'{path} line {line}: {what}: expected a number, found "{text}"')
    return v


def read_rows(path):
    """The rows of met.txt: (line, time of the hour, the eight values)."""
    names = ("shortwave", "longwave", "snowfall", "rainfall", "air temperature", "relative humidity",
             "wind speed", "pressure")
    # A byte-order mark is no part of the first line; a byte that is no UTF-8
    # (a file in Latin-1) shows in the value it spoils, named with its line.
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        for line, text in enumerate(f, start=1):
            fields = text.split()
            if not fields:
                continue
            if len(fields) != COLUMNS:
                raise MetError(f"{path} line {line}: {len(fields)} columns, expected {COLUMNS}")
            try:
                when = datetime.datetime(*(int(v) for v in fields[:4]))
            except ValueError:
                raise MetError(f'{path} line {line}: "{" ".join(fields[:4])}" is not a date and hour') from None
            values = [number(v, path, line, n) for v, n in zip(fields[4:], names)]
            yield line, when, values


def convert(met, csv):
    """Writes the station CSV; returns the summary figures."""
    rows = capped = 0
    snow = rain = pressure = 0.0
    first = last = None
    out_lines = [HEADER]
    for line, when, v in read_rows(met):
        sw, lw, snowfall, rainfall, ta, rh, ws, pa = v
        if snowfall < 0 or rainfall < 0:
            raise MetError(f"{met} line {line}: a negative precipitation rate (snowfall {snowfall:g}, rainfall "
                           f"{rainfall:g} kg m-2 s-1)")
        if rh > 100:
            rh = 100.0
            capped += 1
        # kg m-2 s-1 is mm/s
        p_mm_h = (snowfall + rainfall) * 3600
        out_lines.append(f"{when:%Y-%m-%dT%H:%M:%S}Z,{ta:g},{p_mm_h:.6g},{ws:g},{rh:g},{sw:g},{lw:g}")
        snow += snowfall * 3600
        rain += rainfall * 3600
        pressure += pa
        rows += 1
        if first is None:
            first = when
        last = when
    if rows == 0:
        raise MetError(f"{met}: no rows")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("\n".join(out_lines) + "\n")
    return {"rows": rows, "first": first, "last": last, "snow": snow, "rain": rain, "capped": capped,
            "pressure": pressure / rows}


def main(argv=None):
    parser = argparse.ArgumentParser(prog="met2csv", description=__doc__.split("\n\n")[0])
    parser.add_argument("met")
    parser.add_argument("csv")
    a = parser.parse_args(argv)
    try:
        s = convert(a.met, a.csv)
    except (MetError, OSError) as e:
        print(f"met2csv: {e}", file=sys.stderr)
        return 1
    print(f"met2csv: {s['rows']} hours {s['first']:%Y-%m-%d %H:%M} to {s['last']:%Y-%m-%d %H:%M} UTC; "
          f"snowfall {s['snow']:.1f} mm, rainfall {s['rain']:.1f} mm; relative humidity above 100 % set to "
          f"100 % in {s['capped']} of them; mean pressure {s['pressure']:.0f} Pa")
    return 0


if __name__ == "__main__":
    sys.exit(main())
