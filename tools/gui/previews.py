"""The scenario preview pictures of the game data base (data/db.dat): for each planet, its map seen
from above, 128 x 96, in the texture set folder of the planet's "Preview" folder.

- "<planet>_map.tga": the tiles of the planet file, grass shaded by height (darker low, lighter
  high), the ramps by their slope, the tile edges drawn thin and dark.
- "<planet>_places.tga": the same with the multiplayer scenario's places marked: its places of
  power as gold diamonds and each race's start (its camera) as a square in the race's colour; on a
  planet whose wizards start where the placement finds room, its start areas as pale squares.

The map fills the middle 96 x 96 pixels, north (+y) up, on a dark frame. The pictures are read
from the demo's planet and scenario files, so they follow the map.
"""

import os

from gui import kit

WIDTH, HEIGHT = 128, 96
MAP_SIZE = 96
MAP_LEFT = (WIDTH - MAP_SIZE) // 2
# A ramp tile rises this far across its length (the planet's ramp model).
RAMP_RISE = 3.0
RACE_COLOURS = [(200, 40, 40), (40, 80, 220), (230, 200, 40), (40, 180, 60)]

# (planet, planet folder under the game root, the scenario file whose places are marked, the start
# areas' centres of a planet whose scenario gives no cameras)
PLANETS = [("greenvale", "models/planets/greenvale", "data/scenarios/greenvale/multiplayer.scn", []),
           ("broadfield", "models/planets/broadfield", "data/scenarios/broadfield/multiplayer.scn",
            [(24, 24), (86, 24), (86, 86), (24, 86)])]
START_AREA_COLOUR = (225, 225, 210)

# Quick battle maps with a button picture of their own, "<map>_starts.tga" in the planet's Preview
# folder: the planet's map with the scenario's race starts marked (a start shared by several races
# shows the last). (map, planet, planet folder, scenario file)
MAP_BUTTONS = [("greenvale_duel8", "greenvale", "models/planets/greenvale", "data/scenarios/greenvale/greenvale_duel8.scn")]


def read_tiles(psf_text):
    """(columns, rows, tile size, tiles): each tile (quarter turns, height, is a ramp), row by row."""
    columns = rows = 0
    size = 1.0
    tiles = []
    rotation = height = 0
    for line in psf_text.splitlines():
        tokens = line.split("//")[0].split()
        if not tokens:
            continue
        keyword = tokens[0].upper()
        if keyword == "TILES":
            columns, rows = int(tokens[1]), int(tokens[2])
        elif keyword == "TILE_SIZE":
            size = float(tokens[1])
        elif keyword == "ROTATION":
            rotation = int(tokens[1])
        elif keyword == "HEIGHT":
            height = float(tokens[1])
        elif keyword == "MODEL":
            tiles.append((rotation % 4, height, "slope" in tokens[1].lower()))
            rotation = height = 0
    return columns, rows, size, tiles


def read_places(scn_text):
    """(race starts, places of power): (x, y) points of the scenario file."""
    starts, places = [], []
    for line in scn_text.splitlines():
        tokens = line.split("//")[0].split()
        if "position" not in tokens:
            continue
        at = tokens.index("position")
        point = (float(tokens[at + 1]), float(tokens[at + 2]))
        if tokens[0] == "camera":
            starts.append(point)
        elif tokens[0] == "place_of_power":
            places.append(point)
    return starts, places


def ground_height(tiles, columns, size, x, y):
    column, row = min(int(x // size), columns - 1), min(int(y // size), len(tiles) // columns - 1)
    rotation, height, ramp = tiles[row * columns + column]
    if not ramp:
        return height, False
    u, v = x / size - column, y / size - row
    along = [u, v, 1 - u, 1 - v][rotation]
    return height + RAMP_RISE * along, True


def map_picture(tiles, columns, rows, size, marks):
    extent = max(columns, rows) * size
    scale = MAP_SIZE / extent

    def colour(px, py):
        if not MAP_LEFT <= px < MAP_LEFT + MAP_SIZE:
            return (24, 26, 34, 255) if px not in (MAP_LEFT - 1, MAP_LEFT + MAP_SIZE) else (120, 110, 80, 255)
        x = (px - MAP_LEFT + 0.5) / scale
        y = (MAP_SIZE - py - 0.5) / scale
        for mark_colour, inside in marks:
            if inside(x, y, scale):
                return mark_colour + (255,)
        height, ramp = ground_height(tiles, columns, size, x, y)
        grain = (px * 7 + py * 13) % 5
        light = 18 * height
        base = (110 + light, 100 + light, 60 + light / 2) if ramp else (50 + light / 2, 120 + light, 45 + light / 2)
        edge = (px - MAP_LEFT) % int(size * scale) == 0 or py % int(size * scale) == 0
        shade = -35 if edge else grain
        return tuple(c + shade for c in base) + (255,)

    return kit.image(WIDTH, HEIGHT, colour)


def diamond(cx, cy, radius_pixels):
    return lambda x, y, scale: abs(x - cx) * scale + abs(y - cy) * scale <= radius_pixels


def square(cx, cy, half_pixels):
    return lambda x, y, scale: abs(x - cx) * scale <= half_pixels and abs(y - cy) * scale <= half_pixels


def files(demo):
    """(path under the game root, bytes) of every preview picture."""
    made = []
    for planet, folder, scenario, areas in PLANETS:
        with open(os.path.join(demo, folder, planet + ".psf")) as f:
            columns, rows, size, tiles = read_tiles(f.read())
        with open(os.path.join(demo, scenario)) as f:
            starts, places = read_places(f.read())
        marks = [((235, 190, 40), diamond(x, y, 3.5)) for x, y in places]
        marks += [(RACE_COLOURS[i % len(RACE_COLOURS)], square(x, y, 3)) for i, (x, y) in enumerate(starts)]
        marks += [(START_AREA_COLOUR, square(x, y, 4)) for x, y in areas]
        target = folder + "/Preview/Texture32/"
        made.append((target + planet + "_map.tga", kit.tga(WIDTH, HEIGHT, map_picture(tiles, columns, rows, size, []))))
        made.append((target + planet + "_places.tga",
                     kit.tga(WIDTH, HEIGHT, map_picture(tiles, columns, rows, size, marks))))
    for name, planet, folder, scenario in MAP_BUTTONS:
        with open(os.path.join(demo, folder, planet + ".psf")) as f:
            columns, rows, size, tiles = read_tiles(f.read())
        with open(os.path.join(demo, scenario)) as f:
            starts, _ = read_places(f.read())
        marks = [(RACE_COLOURS[i % len(RACE_COLOURS)], square(x, y, 5)) for i, (x, y) in reversed(list(enumerate(starts)))]
        made.append((folder + "/Preview/Texture32/" + name + "_starts.tga",
                     kit.tga(WIDTH, HEIGHT, map_picture(tiles, columns, rows, size, marks))))
    return made
