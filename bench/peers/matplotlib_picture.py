#!/usr/bin/env python3
"""The nozzle picture drawn by matplotlib, as a peer for the program's own screenshot run.

Reads the wall (--contour) and the axis samples (--stations) the program wrote and draws what
its screen shows: the upper and lower wall, and the pressure, temperature and velocity along
the axis under it, into a 1920 x 1080 PNG.
    matplotlib_picture.py CONTOUR.csv STATIONS.csv OUT.png
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def columns(path, *names):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return [[float(r[n]) for r in rows] for n in names]


def main(contour, stations, out):
    wx, wr = columns(contour, "x_mm", "radius_mm")
    sx, p, t, v = columns(stations, "x_mm", "pressure_Pa", "temperature_K", "velocity_m_per_s")
    fig, (wall, graphs) = plt.subplots(2, 1, figsize=(19.2, 10.8), dpi=100)
    wall.plot(wx, wr, color="black")
    wall.plot(wx, [-r for r in wr], color="black")
    for values, name in ((p, "P"), (t, "T"), (v, "V")):
        top = max(values)
        graphs.plot(sx, [x / top for x in values], label=name)
    graphs.legend(loc="upper right")  # "best" searches every point of every line
    fig.savefig(out)


if __name__ == "__main__":
    main(*sys.argv[1:4])
