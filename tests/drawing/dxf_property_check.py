"""Checks one DXF file of the nozzle picture with ezdxf, the property check's reader.

Usage: dxf_property_check.py FILE.DXF ENTITIES

The strict reader must take the file, the recovering reader must report no error and no fix,
the model space must hold exactly ENTITIES entities (the store's elements and texts) and every
coordinate of every entity must be finite. Prints one line per failed check, exits 1 if any.
"""
import math
import sys

import ezdxf
from ezdxf import recover


def points(e):
    kind = e.dxftype()
    if kind == "LINE":
        return [e.dxf.start, e.dxf.end]
    if kind == "POLYLINE":
        return [v.dxf.location for v in e.vertices]
    if kind == "POINT":
        return [e.dxf.location]
    if kind == "TEXT":
        return [e.dxf.insert] + ([e.dxf.align_point] if e.dxf.hasattr("align_point") else [])
    return []


def main(path, expected):
    failures = []
    try:
        doc = ezdxf.readfile(path)
    except Exception as error:  # the strict reader refuses the file
        print(f"FAIL: the strict reader refuses {path}: {error}")
        return 1
    _, auditor = recover.readfile(path)
    if auditor.has_errors:
        failures.append(f"recovering reader errors: {[str(e) for e in auditor.errors][:5]}")
    if auditor.has_fixes:
        failures.append(f"recovering reader fixes: {[str(e) for e in auditor.fixes][:5]}")
    entities = list(doc.modelspace())
    if len(entities) != expected:
        failures.append(f"{len(entities)} entities, the store held {expected}")
    for i, e in enumerate(entities):
        values = [c for p in points(e) for c in p]
        if e.dxftype() == "TEXT":
            values += [e.dxf.height, e.dxf.rotation]
        if not all(math.isfinite(v) for v in values):
            failures.append(f"entity {i + 1} ({e.dxftype()}) has a coordinate that is not finite")
            break
    for message in failures:
        print("FAIL:", message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
