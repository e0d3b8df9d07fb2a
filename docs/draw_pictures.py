#!/usr/bin/env python3
"""Redraws the pictures of the README from what the examples compute.

Usage: draw_pictures.py FOLDER_OF_THE_EXAMPLE_PROGRAMS
"""
import math
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

HEIGHT, MARGIN = 220, 12
LIGHT_CELL, DARK_CELL, POINT = (225, 235, 245), (95, 150, 205), "#c0392b"


@dataclass
class Mesh:
    vertices: list = field(default_factory=list)
    triangles: list = field(default_factory=list)
    points: list = field(default_factory=list)


def read_obj(path):
    mesh = Mesh()
    for kind, *numbers in map(str.split, path.read_text().splitlines()):
        if kind == "v":
            mesh.vertices.append(tuple(map(float, numbers)))
        elif kind == "f":
            mesh.triangles.append([int(number) - 1 for number in numbers])
        elif kind == "p":
            mesh.points.append(len(mesh.vertices) - 1)
    return mesh


def view(vertices, azimuth, elevation, z_scale):
    """Each vertex as (right, up, towards the eye)."""
    a, e = math.radians(azimuth), math.radians(elevation)
    turned = [(x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a), z * z_scale) for x, y, z in vertices]
    return [(x, y * math.sin(e) + z * math.cos(e), z * math.sin(e) - y * math.cos(e)) for x, y, z in turned]


def brightness(a, b, c):
    u, v = [q - p for p, q in zip(a, b)], [q - p for p, q in zip(a, c)]
    normal = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    return 0.6 + 0.4 * abs(-0.3 * normal[0] + 0.4 * normal[1] + 0.87 * normal[2]) / math.hypot(*normal)


def panel(mesh, azimuth=0, elevation=90, z_scale=1, colour=lambda triangle: LIGHT_CELL, max_width=480):
    """The width and the SVG elements of one mesh, painted from back to front."""
    seen = view(mesh.vertices, azimuth, elevation, z_scale)
    (left, right), (bottom, top) = ((min(p[k] for p in seen), max(p[k] for p in seen)) for k in (0, 1))
    scale = min((HEIGHT - 2 * MARGIN) / (top - bottom), max_width / (right - left))
    pixels = [(MARGIN + (x - left) * scale, HEIGHT / 2 - (y - (top + bottom) / 2) * scale) for x, y, _ in seen]

    elements = []
    for number, corners in sorted(enumerate(mesh.triangles), key=lambda t: round(sum(seen[v][2] for v in t[1]), 4)):
        shade = brightness(*(seen[v] for v in corners))
        fill = "#%02x%02x%02x" % tuple(min(255, int(shade * part)) for part in colour(number))
        outline = " ".join("%.1f,%.1f" % pixels[v] for v in corners)
        elements.append(f'<polygon points="{outline}" fill="{fill}"/>')
    elements += ['<circle cx="%.1f" cy="%.1f" r="2.5" fill="%s"/>' % (*pixels[v], POINT) for v in mesh.points]
    return (right - left) * scale + 2 * MARGIN, elements


def write_svg(name, *panels):
    lines, x = [], 0
    for width, elements in panels:
        lines += [f'<g transform="translate({x:.0f})">', *elements, "</g>"]
        x += width + MARGIN
    style = 'stroke="#24405c" stroke-width="0.3" stroke-linejoin="round"'
    head = f'<svg xmlns="http://www.w3.org/2000/svg" width="{x:.0f}" height="{HEIGHT}" {style}>'
    (Path(__file__).parent / "pictures" / name).write_text("\n".join([head, *lines, "</svg>\n"]))


def chequer(flat, cell=0.375):
    """Colours each triangle by the square of the flat mesh in which it lies."""
    corner = [min(p[k] for p in flat.vertices) for k in (0, 1)]

    def colour(triangle):
        middles = ((min(flat.vertices[v][k] for v in flat.triangles[triangle]) +
                    max(flat.vertices[v][k] for v in flat.triangles[triangle])) / 2 for k in (0, 1))
        return DARK_CELL if sum((m - c) // cell for m, c in zip(middles, corner)) % 2 else LIGHT_CELL

    return colour


def main(programs):
    with tempfile.TemporaryDirectory() as folder:
        for name in ("flatten_mesh", "clean_mesh", "fit_plate"):
            subprocess.run([Path(programs) / name, folder], check=True, stdout=subprocess.DEVNULL)
        meshes = {path.stem: read_obj(path) for path in Path(folder).glob("*.obj")}

    colour = chequer(meshes["flat"])
    write_svg("flattened.svg", panel(meshes["scroll"], 20, 40, colour=colour), panel(meshes["flat"], colour=colour))
    write_svg("cleaned.svg", panel(meshes["cube"], 30, 25), panel(meshes["cleaned"], 30, 25))
    write_svg("plate.svg", panel(meshes["plate"], 140, 35, z_scale=0.35))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
