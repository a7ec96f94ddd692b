"""Reads a DXF file of the nozzle picture with ezdxf and checks it against the picture.

Usage: dxf_reader_check.py FILE.DXF FILE.GEO REPORT

FILE.GEO is the GEO file of the same picture (its polylines with their store coordinates) and
REPORT the program's --report output for the same set. The DXF must be accepted by ezdxf's
strict reader, the recovering reader must report no error and no fix, the texts must arrive
as code page 1251 with their Cyrillic letters, and the entities must be the picture's: one
per element of the GEO file in the same order (two points a LINE, more a POLYLINE), with the
same coordinates, the axis first, and the contour's walls ending at the exit diameter.
Prints one line per failed check and exits 1 when any failed.
"""
import sys

import ezdxf
from ezdxf import recover

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def read_geo(path):
    elements = []
    with open(path, encoding="cp866", newline="") as f:
        lines = f.read().split("\r\n")
    for line in lines[1:]:
        parts = line.split()
        if len(parts) != 4 or parts == ["0", "0", "0", "-1"]:
            continue
        x, y, z, pen = float(parts[0]), float(parts[1]), float(parts[2]), int(parts[3])
        if pen > 0 or not elements:
            elements.append([])
        elements[-1].append((x, y, z))
    return elements


def read_report(path):
    fields = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                try:
                    fields[parts[0]] = float(parts[1])
                except ValueError:
                    pass
    return fields


def close(a, b, tol=0.0011):
    """Two points, or two lists of points, agree within the 3 decimals both files hold."""
    if a and isinstance(a[0], tuple):
        return len(a) == len(b) and all(close(p, q, tol) for p, q in zip(a, b))
    return all(abs(p - q) <= tol for p, q in zip(a, b))


def entity_points(e):
    if e.dxftype() == "LINE":
        return [tuple(e.dxf.start), tuple(e.dxf.end)]
    if e.dxftype() == "POLYLINE":
        return [tuple(v.dxf.location) for v in e.vertices]
    if e.dxftype() == "POINT":
        return [tuple(e.dxf.location)]
    return []


def main(dxf_path, geo_path, report_path):
    try:
        doc = ezdxf.readfile(dxf_path)
    except Exception as error:  # the strict reader refuses the file
        print(f"FAIL: the strict reader refuses {dxf_path}: {error}")
        return 1
    _, auditor = recover.readfile(dxf_path)
    check(not auditor.has_errors, f"recovering reader errors: {[str(e) for e in auditor.errors]}")
    check(not auditor.has_fixes, f"recovering reader fixes: {[str(e) for e in auditor.fixes]}")
    check(doc.encoding == "cp1251", f"encoding {doc.encoding}, expected cp1251")

    msp = doc.modelspace()
    shapes = [e for e in msp if e.dxftype() in ("POINT", "LINE", "POLYLINE")]
    texts = [e for e in msp if e.dxftype() == "TEXT"]
    check(len(shapes) + len(texts) == len(msp), "entities other than POINT, LINE, POLYLINE, TEXT")

    elements = read_geo(geo_path)
    check(len(shapes) == len(elements), f"{len(shapes)} shapes, the picture has {len(elements)}")
    for i, (e, points) in enumerate(zip(shapes, elements)):
        kind = "POINT" if len(points) == 1 else "LINE" if len(points) == 2 else "POLYLINE"
        check(e.dxftype() == kind, f"element {i + 1}: {e.dxftype()}, expected {kind}")
        got = entity_points(e)
        check(len(got) == len(points), f"element {i + 1}: {len(got)} points, expected {len(points)}")
        bad = [k for k, (p, q) in enumerate(zip(got, points)) if not close(p, q)]
        check(not bad, f"element {i + 1}: points {bad[:5]} differ from the picture")
        check(e.dxf.layer == "1" and e.dxf.color == 15, f"element {i + 1}: layer/colour")

    n = read_report(report_path)
    xc, d0, length = n["ChamberEndX"], n["ChamberDiameter"], n["NozzleLength"]
    axis = shapes[0] if shapes else None
    check(axis is not None and axis.dxftype() == "LINE" and
          close(entity_points(axis), [(xc - d0 / 2 - 10, 0, 0), (length + 10, 0, 0)]),
          "the first entity is not the axis")
    arcs = [e for e in shapes[1:7] if e.dxftype() == "POLYLINE"]
    check(len(arcs) == 6, "the contour's walls are not six arcs")
    if len(arcs) == 6:
        ends = [entity_points(arcs[2])[-1], entity_points(arcs[5])[-1]]
        exit_r = n["ExitDiameter"] / 2
        check(close(ends[0], (length, exit_r, 0)) and close(ends[1], (length, -exit_r, 0)),
              f"walls end at {ends}, expected the exit diameter")
    chamber = shapes[7] if len(shapes) > 7 else None
    check(chamber is not None and close(entity_points(chamber), [
        (xc, -d0 / 2, 0), (xc - d0 / 2, -d0 / 2, 0), (xc - d0 / 2, d0 / 2, 0), (xc, d0 / 2, 0)]),
          "the chamber is not the fourth polyline")
    if n.get("ShowResults", 1) > 0:
        graph_points = int(n["GraphPoints"])
        curves = [e for e in shapes if len(entity_points(e)) == graph_points]
        check(len(curves) >= 3, f"{len(curves)} graph curves of {graph_points} points")
        values = [t.dxf.text for t in texts]
        for wanted in ("P", "T", "V", "Расчет сверхзвукового сопла"):
            check(wanted in values, f"no text {wanted!r} among {values}")
        check(any("Давление" in v for v in values), "no text with 'Давление'")
        for t in texts:
            check(t.dxf.rotation == 0 and t.dxf.height in (4.0, 5.0),
                  f"text {t.dxf.text!r}: height {t.dxf.height}, rotation {t.dxf.rotation}")
    for message in failures:
        print("FAIL:", message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
