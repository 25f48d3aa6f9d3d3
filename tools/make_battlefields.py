#!/usr/bin/env python3
"""Builds the battle scenes content/scenes/battlefieldN.json from the text maps in
tools/battlefields/battlefieldN.txt.

A text map starts with "key: value" lines (size of a cell, look, camera), then one line per
row of cells, row 0 first, one character per column:

    .  free ground          o  hole             ^  hill
    A  base of team 1       B  base of team 2   X  base of both
    a  spawn of team 1      b  spawn of team 2
    n  path point of computer units             *  corner of the airdrop area

Odd rows are shifted right by half a cell, as on the battle map. The scene gets the map
service with the map's size, one BattlefieldTile per cell under "Ground" at the cell's
centre, a terrain raised under hills and lowered under holes, rocks on the hills, a border
of trees around the map, the battle camera and the camera bounds of both teams.

Run from the repository's root: tools/make_battlefields.py
"""
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAPS = os.path.join(ROOT, "tools", "battlefields")
SCENES = os.path.join(ROOT, "content", "scenes")

OBSTACLE = {"o": 101, "^": 102}
SPAWN = {"A": 3, "B": 4, "X": 7, "a": 1, "b": 2, "n": 5, "*": 6}
MARGIN = 6.0  # ground beyond the map on every side, world units
TERRAIN_STEP = 0.5

# The tutorial battle's script (the emulator's tutorial battle) on its map: every cell it names
# and every straight walk it makes must be free of holes and hills, and the enemy's base (team
# 1's, 'A') must lie within the capture radius of the cell where the player is told to take it.
TUTORIAL_MAP = "battlefield3"
TUTORIAL_MIN_SIZE = (33, 40)
# The player's cells as the tutorial's steps direct them, one move a round.
TUTORIAL_PATH = [(10, 10), (13, 10), (15, 11), (17, 14), (17, 17), (19, 20), (20, 23), (23, 25), (24, 29),
                 (23, 33), (27, 36)]
# The computer's tanks: the start cell, then the move of each of rounds 1 to 5.
TUTORIAL_WALKS = {
    10: [(14, 7), (17, 7), (20, 7), (23, 7), (26, 7), (29, 8)],
    20: [(4, 19), (5, 22), (5, 25), (5, 28), (5, 31), (6, 34)],
    110: [(32, 24), (31, 21), (32, 18), (31, 15), (32, 12), (31, 9)],
    120: [(20, 36), (17, 36), (14, 37), (12, 38), (9, 39), (8, 36)],
    130: [(26, 28), (24, 25), (22, 23), (21, 20), (19, 17), (19, 14)],
}
# Where the player shoots, where the computer shoots from round 6 on, and the three boxes.
TUTORIAL_TARGETS = [(19, 14), (20, 21), (21, 20), (31, 9), (8, 36), (29, 8), (6, 34), (17, 14), (17, 17),
                    (15, 11), (20, 23), (23, 33)]
TUTORIAL_BASE_CELL = (27, 36)
TUTORIAL_CAPTURE_RADIUS = 3


def read_map(path):
    settings, rows = {}, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            if ":" in line and not rows:
                key, value = line.split(":", 1)
                settings[key.strip()] = value.strip()
                continue
            rows.append(line.strip())
    width = len(rows[0])
    for j, row in enumerate(rows):
        if len(row) != width:
            sys.exit(f"{path}: row {j} has {len(row)} cells, row 0 has {width}")
        for c in row:
            if c not in ".o^ABXabn*":
                sys.exit(f"{path}: row {j}: unknown cell '{c}'")
    return settings, rows


def centre(i, j, s):
    """Map-local centre of a cell: x to the right, y downwards."""
    r = s * 0.8660254
    return r * (2 * i + (j & 1)) + r, 1.5 * s * j + s


def line_walk(a, b):
    """The cells of the straight walk between two cells, as the battle map walks them."""
    (c0, r0), (c1, r1) = a, b
    cells = [a]
    if a == b:
        return cells
    dx = (2 * c1 + (r1 & 1)) - (2 * c0 + (r0 & 1))
    ax, sx = abs(dx), (-1 if dx < 0 else 1)
    ay, sy = abs(r1 - r0), (-1 if r1 < r0 else 1)
    e = -2 * ax
    cur = a

    def diagonal(h, v, p):
        i, j = p
        odd = j & 1
        if v < 0:
            return (i - 1 + odd, j - 1) if h < 0 else (i + odd, j - 1)
        return (i - 1 + odd, j + 1) if h < 0 else (i + odd, j + 1)

    guard = 0
    while cur != b and guard < 10000:
        guard += 1
        if e >= 0:
            cur = diagonal(-sx, sy, cur)
            e = e - 3 * ax - 3 * ay
        else:
            e = e + 3 * ay
            if e > -ax:
                cur = diagonal(sx, sy, cur)
                e = e - 3 * ax
            elif e < -3 * ax:
                cur = diagonal(sx, -sy, cur)
                e = e + 3 * ax
            else:
                cur = (cur[0] + sx, cur[1])
                e = e + 3 * ay
        cells.append(cur)
    return cells


def hex_distance(a, b):
    """Steps between two cells of the map (odd rows shifted right by half a cell)."""
    def cube(c):
        i, j = c
        x = i - (j - (j & 1)) // 2
        return x, j, -x - j
    (x0, y0, z0), (x1, y1, z1) = cube(a), cube(b)
    return max(abs(x0 - x1), abs(y0 - y1), abs(z0 - z1))


def tutorial_problems(rows):
    """What keeps the tutorial's script from being played on the map, as texts; none when it fits."""
    width, height = len(rows[0]), len(rows)
    if width < TUTORIAL_MIN_SIZE[0] or height < TUTORIAL_MIN_SIZE[1]:
        return [f"the tutorial needs at least {TUTORIAL_MIN_SIZE[0]} x {TUTORIAL_MIN_SIZE[1]} cells"]
    needed = {}
    for who, walk in [("the player", TUTORIAL_PATH)] + [(f"tank {g}", w) for g, w in TUTORIAL_WALKS.items()]:
        for a, b in zip(walk, walk[1:]):
            for c in line_walk(a, b):
                needed.setdefault(c, f"{who}'s walk {a} -> {b}")
    for c in TUTORIAL_TARGETS:
        needed.setdefault(c, "a target or a box")
    problems = [f"cell {c} must be free for {why}" for c, why in sorted(needed.items())
                if rows[c[1]][c[0]] in OBSTACLE]
    bases = [(i, j) for j, row in enumerate(rows) for i, ch in enumerate(row) if ch == "A"]
    if not any(hex_distance(b, TUTORIAL_BASE_CELL) <= TUTORIAL_CAPTURE_RADIUS for b in bases):
        problems.append(f"team 1's base {bases} is not within {TUTORIAL_CAPTURE_RADIUS} of {TUTORIAL_BASE_CELL}")
    return problems


def check_tutorial(name, rows):
    if name != TUTORIAL_MAP:
        return
    problems = tutorial_problems(rows)
    if problems:
        sys.exit(f"{name}: " + "; ".join(problems))


def vec(v):
    return [round(x, 3) for x in v]


def build(name, settings, rows):
    s = float(settings.get("cellSize", "1.0"))
    xsize, ysize = len(rows[0]), len(rows)
    width = s * 0.8660254 * 2 * xsize + s * 0.8660254
    height = 1.5 * s * ysize + 0.5 * s
    desert = settings.get("look", "default") == "desert"
    rnd = random.Random(name)

    # Terrain: the map lies from x 0 to width and from z 0 down to -height.
    tx, tz = -MARGIN, -height - MARGIN
    size_x, size_z = width + 2 * MARGIN, height + 2 * MARGIN
    bumps = []
    for j, row in enumerate(rows):
        for i, c in enumerate(row):
            x, y = centre(i, j, s)
            lx, lz = x - tx, (-y) - tz
            if c == "^":
                bumps += [lx, lz, 1.35 * s, 0.9 * s]
            elif c == "o":
                bumps += [lx, lz, 1.05 * s, -0.7 * s]
    for _ in range(int(size_x * size_z / 40)):  # gentle unevenness
        bumps += [rnd.uniform(0, size_x), rnd.uniform(0, size_z), rnd.uniform(2, 5), rnd.uniform(-0.08, 0.08)]
    # Ground outside the map rises a little, like a valley's rim.
    for k in range(int(size_x / 3) + 1):
        for z in (0.0, size_z):
            bumps += [k * 3.0, z, 4.0, 0.8]
    for k in range(int(size_z / 3) + 1):
        for x in (0.0, size_x):
            bumps += [x, k * 3.0, 4.0, 0.8]
    colors = ({"lowColor": "#5a4630", "midColor": "#c9a766", "highColor": "#a38a5e"} if desert else
              {"lowColor": "#3f3224", "midColor": "#5f8a3c", "highColor": "#8c8577"})
    terrain = {
        "name": "Terrain", "layer": "Terrain", "transform": {"position": vec([tx, 0, tz])},
        "components": [
            {"type": "Terrain", "fields": {
                "sizeX": round(size_x, 3), "sizeZ": round(size_z, 3),
                "columns": int(size_x / TERRAIN_STEP) + 1, "rows": int(size_z / TERRAIN_STEP) + 1,
                "colorRange": round(0.9 * s, 3), "bumps": [round(b, 3) for b in bumps], **colors}},
            {"type": "TerrainCollider"},
        ],
    }

    tiles = []
    rocks = []
    for j, row in enumerate(rows):
        for i, c in enumerate(row):
            x, y = centre(i, j, s)
            fields = {}
            if c in OBSTACLE:
                fields["obstacleType"] = OBSTACLE[c]
            if c in SPAWN:
                fields["tileSpawnType"] = SPAWN[c]
            tile = {"name": f"Tile_{i}_{j}", "transform": {"position": vec([x, 0, -y])},
                    "components": [{"type": "BattlefieldTile", "fields": fields} if fields else {"type": "BattlefieldTile"}]}
            tiles.append(tile)
            if c == "^":
                rocks.append({"name": f"Rock_{i}_{j}", "layer": "Default",
                              "transform": {"position": vec([x + rnd.uniform(-0.2, 0.2) * s, 0.75 * s,
                                                             -y + rnd.uniform(-0.2, 0.2) * s]),
                                            "rotation": [0, round(rnd.uniform(0, 360), 1), 0]},
                              "components": [{"type": "MeshShape", "fields": {
                                  "shape": "cone", "sides": 5, "radius": round(0.55 * s, 3),
                                  "height": round(rnd.uniform(0.6, 0.9) * s, 3),
                                  "color": "#9b8b6a" if desert else "#7d7a72"}}]})
    trees = []
    for k in range(int((width + height) * 1.2)):
        # On the rim, outside the map.
        side = rnd.randrange(4)
        t = rnd.uniform(-MARGIN * 0.7, (width if side < 2 else height) + MARGIN * 0.7)
        d = rnd.uniform(1.2, MARGIN - 0.8)
        x, z = {0: (t, d), 1: (t, -height - d), 2: (-d, -t), 3: (width + d, -t)}[side]
        if desert:
            trees.append({"name": f"Stone_{k}", "transform": {"position": vec([x, 0.3, z]),
                                                               "rotation": [0, round(rnd.uniform(0, 360), 1), 0]},
                          "components": [{"type": "MeshShape", "fields": {
                              "shape": "prism", "sides": 5, "radius": round(rnd.uniform(0.3, 0.7), 2),
                              "height": round(rnd.uniform(0.3, 0.8), 2), "color": "#a8916a"}}]})
            continue
        h = rnd.uniform(1.4, 2.4)
        trees.append({"name": f"Tree_{k}", "transform": {"position": vec([x, 0.5, z])}, "children": [
            {"name": "Trunk", "components": [{"type": "MeshShape", "fields": {
                "shape": "prism", "sides": 6, "radius": 0.12, "height": 0.5, "color": "#6b4a2b"}}]},
            {"name": "Crown", "transform": {"position": [0, 0.4, 0]}, "components": [{"type": "MeshShape", "fields": {
                "shape": "cone", "sides": 7, "radius": round(h * 0.38, 2), "height": round(h, 2),
                "color": "#2f6b34" if rnd.random() < 0.6 else "#3d7d3a"}}]},
        ]})

    # Camera bounds: the look-at point stays over the map, a little inside it when zoomed out.
    max_dist = round(min(60.0, 14.0 + 0.9 * max(width, height)), 1)
    inner = min(width, height) * 0.25
    look = [[width / 2, 0, -height * 0.62], [width / 2, 0, -height * 0.38]]
    min_lo, min_hi = [0, 0, -height], [width, 2, 0]
    max_lo, max_hi = [inner, 0, -height + inner], [width - inner, 2, -inner]
    settings_fields = {
        "battlefieldType": 1 if desert else 0,
        "cameraMaxDist": max_dist,
        "cameraStartTilt": 55,
        "CameraLookAt": vec(look[0] + look[1]),
        "CameraMinDistMinBounds": vec(min_lo + min_lo),
        "CameraMinDistMaxBounds": vec(min_hi + min_hi),
        "CameraMaxDistMinBounds": vec(max_lo + max_lo),
        "CameraMaxDistMaxBounds": vec(max_hi + max_hi),
    }
    start_distance = round(max_dist * 0.8, 1)
    camera = {
        "name": "BattlefieldMainCamera",
        "components": [
            {"type": "Camera", "fields": {"main": True, "fieldOfView": 50, "nearClipPlane": 0.3,
                                          "farClipPlane": 400,
                                          "cullingMask": ["Default", "Terrain", "Grid", "Fog", "Units"]}},
            {"type": "RtsCamera", "fields": {"LookAt": vec(look[0]), "Distance": start_distance, "Tilt": 55,
                                             "MinDistance": 8, "MaxDistance": max_dist, "MinTilt": 30,
                                             "MaxTilt": 85}},
            {"type": "CameraScrolling"},
        ],
    }
    battlefield = {
        "name": "Battlefield",
        "components": [
            {"type": "HexMapManager", "fields": {"Xsize": xsize, "Ysize": ysize, "cellSize": s}},
            {"type": "BattlefieldSettings", "fields": settings_fields},
            {"type": "Battlefield"},
            {"type": "SelectionGrid"},
            {"type": "InputManager"},
        ],
    }
    objects = [
        {"name": "SceneManager", "components": [{"type": "SceneManager"}]},
        {"name": "SceneShell", "components": [{"type": "SceneShell", "fields": {
            "gameMode": 3, "sceneLoadComplete": False, "hideLoading": True}}]},
        terrain,
        {"name": "Ground", "children": tiles},
        {"name": "Decor", "children": rocks + trees},
        {"name": "Main"},
        battlefield,
        camera,
        {"name": "UnitGUICamera"},
        {"name": "MinimapCamera"},
    ]
    return {"objects": objects}


def main():
    names = sorted(f[:-4] for f in os.listdir(MAPS) if f.endswith(".txt"))
    for name in names:
        settings, rows = read_map(os.path.join(MAPS, name + ".txt"))
        check_tutorial(name, rows)
        scene = build(name, settings, rows)
        out = os.path.join(SCENES, name + ".json")
        with open(out, "w", encoding="utf-8") as f:
            json.dump(scene, f, separators=(",", ":"))
            f.write("\n")
        print(f"{out}: {len(rows[0])} x {len(rows)} cells")


if __name__ == "__main__":
    main()
