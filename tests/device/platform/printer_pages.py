#!/usr/bin/env python3
"""Measures the pages of the printing test.

Usage: printer_pages.py JOB1.pdf ... JOB5.pdf -- SCALE1.pdf SCALE2.pdf TURNED.pdf

The jobs are the five sheets the print system wrote (one at scale 1, then four at scale 2);
the two files are the same prints made without a printer. Checks: every job one A4 page and
the files 1 and 4 A4 pages; on the scale-1 sheet the chamber's side, 50 mm long and 10 mm
right of the axis start, measures so on paper within 0.2 mm; the lines are black; each of the
2 x 2 sheets holds its quarter (the top-left part first) and the sheets meet along their
edges; the pages without a printer hold the same drawing as the printed ones; the turned
drawing (x along the sheet's length) lies across two sheets, its width down the sheet.
Exits 1 after listing every failed check.
"""
import re
import subprocess
import sys

DPI = 508  # 20 pixels per millimetre
PX_PER_MM = DPI / 25.4
A4 = (595.28, 841.89)
SHEET_W, SHEET_L = 203.2, 278.1
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def page_sizes(pdf):
    out = subprocess.run(["pdfinfo", "-f", "1", "-l", "99", pdf], capture_output=True,
                         text=True, check=True).stdout
    return [(float(w), float(h)) for w, h in
            re.findall(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", out)]


def ink_boxes(pdf, pages):
    """The inked box of every page in mm from the top-left corner: left, top, right, bottom,
    from a raster at 10 pixels per millimetre."""
    boxes = []
    dark_bytes = bytes(1 if v < 160 else 0 for v in range(256))
    for page in range(1, pages + 1):
        data = subprocess.run(["pdftoppm", "-r", "254", "-gray", "-f", str(page), "-l",
                               str(page), pdf], capture_output=True, check=True).stdout
        m = re.match(rb"P5\s+(\d+)\s+(\d+)\s+255\s", data)
        w, h = int(m.group(1)), int(m.group(2))
        px = data[m.end():].translate(dark_bytes)
        rows = [y for y in range(h) if 1 in px[y * w:(y + 1) * w]]
        if not rows:
            boxes.append(None)
            continue
        left = min(px[y * w:(y + 1) * w].find(1) for y in rows)
        right = max(px[y * w:(y + 1) * w].rfind(1) for y in rows)
        boxes.append((left / 10, rows[0] / 10, (right + 1) / 10, (rows[-1] + 1) / 10))
    return boxes


def strip(pdf, page, x_mm, y_mm, w_mm, h_mm):
    """A piece of the page as rows of (r, g, b) pixels."""
    args = ["pdftoppm", "-r", str(DPI), "-f", str(page), "-l", str(page),
            "-x", str(round(x_mm * PX_PER_MM)), "-y", str(round(y_mm * PX_PER_MM)),
            "-W", str(max(1, round(w_mm * PX_PER_MM))),
            "-H", str(max(1, round(h_mm * PX_PER_MM))), pdf]
    data = subprocess.run(args, capture_output=True, check=True).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    w, h = int(m.group(1)), int(m.group(2))
    px = data[m.end():]
    return [[tuple(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
            for y in range(h)]


def dark(p):
    return sum(p) < 3 * 160


def longest_vertical_run(rows):
    best = 0
    for x in range(len(rows[0])):
        run = 0
        for row in rows:
            run = run + 1 if dark(row[x]) else 0
            best = max(best, run)
    return best / PX_PER_MM


def ink_positions(line):
    """Middles (mm) of the lines that cross one line of pixels: inked runs under 1 mm (a
    longer run is a line running along it)."""
    runs, start = [], None
    for i, p in enumerate(line + [(255, 255, 255)]):
        if dark(p) and start is None:
            start = i
        elif not dark(p) and start is not None:
            if i - start < PX_PER_MM:
                runs.append((start + i - 1) / 2 / PX_PER_MM)
            start = None
    return runs


def same_positions(a, b, what, tolerance=0.3):
    ok = len(a) == len(b) and all(abs(p - q) <= tolerance for p, q in zip(a, b))
    return check(ok, f"{what}: {['%.2f' % p for p in a]} against {['%.2f' % q for q in b]}")


def measure_scale_one(pdf, page, box, who):
    # The picture's leftmost mark is the table's short stroke, 30 mm left of the chamber.
    left = box[0] + 30.0
    rows = strip(pdf, page, left - 1.0, 0, 2.0, A4[1] * 25.4 / 72)
    side = longest_vertical_run(rows)
    print(f"{who}: the chamber's side measures {side:.2f} mm")
    check(abs(side - 50.0) <= 0.2, f"{who}: the chamber's side measures {side:.2f} mm, not 50")
    # Where that side stands: the column of the longest run, 30 mm right of the stroke.
    columns = [sum(1 for row in rows if dark(row[x])) for x in range(len(rows[0]))]
    at = left - 1.0 + (columns.index(max(columns)) + 0.5) / PX_PER_MM
    check(abs(at - box[0] - 30.0) <= 0.2, f"{who}: the chamber's side is {at - box[0]:.2f} mm "
          "right of the picture's left edge, not 30")
    inked = [p for row in rows for p in row if dark(p)]
    check(inked and min(min(p) for p in inked) < 80 and all(max(p) - min(p) < 16 for p in inked),
          f"{who}: the lines are not black")


def check_tiling(pdf_of, who):
    """pdf_of(k) gives (file, page) of sheet k = 1..4 of the 2 x 2 print. Every line that
    leaves a sheet over its edge enters the neighbouring sheet at the same place (within the
    run of a steep stroke over the tenth of a millimetre between the two samples)."""
    edge = 0.05

    def entered(pa, pb, a, b):
        missing = [p for p in pa if not any(abs(p - q) <= 0.6 for q in pb)]
        return check(not missing, f"{who}: lines leaving sheet {a} at {missing} mm do not enter "
                     f"sheet {b} ({pb})")

    for a, b in ((1, 2), (3, 4)):
        pa = ink_positions([r[0] for r in strip(*pdf_of(a), SHEET_W - edge, 0, 0.01, SHEET_L)])
        pb = ink_positions([r[0] for r in strip(*pdf_of(b), 0, 0, 0.01, SHEET_L)])
        entered(pa, pb, a, b)
        if a == 1:
            check(len(pa) > 5, f"{who}: only {len(pa)} lines cross from sheet 1 to sheet 2")
    for a, b in ((1, 3), (2, 4)):
        pa = ink_positions(strip(*pdf_of(a), 0, SHEET_L - edge, SHEET_W, 0.01)[0])
        pb = ink_positions(strip(*pdf_of(b), 0, 0, SHEET_W, 0.01)[0])
        entered(pa, pb, a, b)


def main():
    sep = sys.argv.index("--")
    jobs, files = sys.argv[1:sep], sys.argv[sep + 1:]
    if not (check(len(jobs) == 5, f"{len(jobs)} jobs, not 5") and
            check(len(files) == 3, "three files without a printer expected")):
        return report()
    for pdf in jobs:
        sizes = page_sizes(pdf)
        check(len(sizes) == 1, f"{pdf}: {len(sizes)} pages, not one")
        check(all(abs(w - A4[0]) < 1.5 and abs(h - A4[1]) < 1.5 for w, h in sizes),
              f"{pdf}: pages {sizes} are not A4")
    for pdf, n in zip(files, (1, 4, 2)):
        sizes = page_sizes(pdf)
        check(len(sizes) == n, f"{pdf}: {len(sizes)} pages, not {n}")
        check(all(abs(w - A4[0]) < 0.5 and abs(h - A4[1]) < 0.5 for w, h in sizes),
              f"{pdf}: pages {sizes} are not A4")
    job_boxes = [ink_boxes(pdf, 1)[0] for pdf in jobs]
    file_boxes = ink_boxes(files[0], 1) + ink_boxes(files[1], 4)
    if not check(None not in job_boxes + file_boxes, "a page without ink"):
        return report()

    measure_scale_one(jobs[0], 1, job_boxes[0], "printed sheet")
    measure_scale_one(files[0], 1, file_boxes[0], "sheet in the file")

    # The scale-1 sheet holds the whole picture, its axis starting at the printable area's left
    # edge; the picture is 186.8 x 265.0 mm there (the dialog shows it).
    box = job_boxes[0]
    check(box[0] < 0.2 and box[1] < 1.0,
          f"the scale-1 drawing starts {box[0]:.2f} mm from the left, {box[1]:.2f} from the top")
    check(abs(box[2] - box[0] - 186.8) < 1.0, f"the scale-1 drawing is {box[2] - box[0]:.2f} wide")
    # At scale 2 the top-left sheet starts at its top-left corner and is cut at the sheet's
    # edges; the right column starts at its left edge, the bottom row at its top.
    s1, s2, s3, s4 = job_boxes[1:]
    check(s1[0] < 0.2 and s1[2] > SHEET_W - 0.3 and s1[2] < SHEET_W + 0.2,
          f"sheet 1 spans {s1[0]:.2f} .. {s1[2]:.2f} mm across")
    check(s1[1] < 1.0, f"sheet 1 starts {s1[1]:.2f} mm down")
    # The graphs start 203.1 mm right of the picture's left edge at scale 2: the right column
    # holds them from its left edge, the bottom-left sheet only their labels and first dot.
    check(s2[0] < 0.2 and s4[0] < 0.2, f"the right column starts at {s2[0]:.2f}, {s4[0]:.2f}")
    check(s3[0] > 190 and s3[2] > SHEET_W - 0.3, f"sheet 3 spans {s3[0]:.2f} .. {s3[2]:.2f}")
    check_tiling(lambda k: (jobs[k], 1), "printed")
    check_tiling(lambda k: (files[1], k), "file")
    # The queue prints at 300 dpi, the file at 600: half a dot each way, the line widths and
    # the raster's tenth of a millimetre.
    for k, (a, b) in enumerate(zip(job_boxes, file_boxes)):
        check(all(abs(p - q) <= 0.4 for p, q in zip(a, b)),
              f"page {k + 1}: printed box {a} and the file's {b} differ")
    # Turned, the drawing's 265 mm height runs across the sheets and its 186.8 mm width down
    # them: the first sheet is cut at the sheet's width, the second holds the other 62 mm.
    t1, t2 = ink_boxes(files[2], 2)
    check(t1 and abs(t1[3] - t1[1] - 186.8) < 1.0 and abs(t1[2] - SHEET_W) < 0.3,
          f"the turned drawing's first sheet is {t1}")
    check(t2 and abs(t2[2] - t2[0] - (265.0 - SHEET_W)) < 1.0,
          f"the turned drawing's second sheet is {t2}")
    return report()


def report():
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
