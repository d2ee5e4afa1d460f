#!/usr/bin/env python3
"""Makes the demo's skinned goblin, demo/models/goblin_skin.txt (run from anywhere).

Two skins over the goblin's links (torso at the root; head, arms and legs below it): a torso
box bound to the torso, a collar bent between torso and head, a shoulder plate shared by four
links, and the left leg on its own bone.
"""

import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "models")


def box(cx, cy, cz, sx, sy, sz):
    """Corners and the twelve triangles of a box."""
    corners = [(cx + dx * sx, cy + dy * sy, cz + dz * sz) for dz in (-1, 1) for dy in (-1, 1) for dx in (-1, 1)]
    quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    faces = []
    for a, b, c, d in quads:
        faces += [(a, b, c), (a, c, d)]
    return corners, faces


def skin(name, material, vertices, faces):
    """vertices: (position, [(bone, weight), ...])."""
    out = ["Mesh %s" % name, "{", "    Materials", "    {", "        Default 0"]
    out += ["        Material 0", "        {", "            Texture %s" % material["texture"],
            "            UMode WRAP", "            VMode WRAP", "            Blend BILINEAR",
            "            Ambient 1 1 1", "            Diffuse %g %g %g" % material["diffuse"],
            "            Specular 0 0 0", "            Opacity 0", "            Illum 0", "        }"]
    out += ["    }", "    Vertices %d" % len(vertices)]
    for i, (p, weights) in enumerate(vertices):
        out += ["    Vertex %d" % i, "    {", "        Offset %g %g %g" % p, "        Normal 0 0 1",
                "        UV %g %g" % ((p[0] + 1) / 2, (p[2] + 1) / 2), "        Colour -1 0 0", "        Type 0",
                "        Bones %d" % len(weights), "        {"]
        for bone, weight in weights:
            out += ["            Weight %g" % weight, "            Name %s" % bone]
        out += ["        }", "    }"]
    out += ["    Faces %d" % len(faces), "    {"]
    out += ["        Face %d %d %d %d Material 0" % ((i,) + f) for i, f in enumerate(faces)]
    out += ["    }", "}"]
    return out


def main():
    lines = ["// The goblin's skins: made by tools/make-skins.py", "Skinner Mesh Version: 2"]

    corners, faces = box(0, 0, 0.6, 0.3, 0.2, 0.35)
    vertices = [(c, [("torso", 1.0)]) for c in corners]
    # The collar: a strip from the torso's top to the head, half on each bone in the middle.
    collar = [(-0.2, 0.0, 0.95), (0.2, 0.0, 0.95), (-0.2, 0.0, 1.05), (0.2, 0.0, 1.05)]
    base = len(vertices)
    vertices += [(collar[0], [("torso", 1.0)]), (collar[1], [("torso", 1.0)]),
                 (collar[2], [("head", 0.5), ("torso", 0.5)]), (collar[3], [("head", 0.5), ("torso", 0.5)])]
    faces += [(base, base + 1, base + 3), (base, base + 3, base + 2)]
    # The shoulder plate follows four links.
    base = len(vertices)
    four = [("torso", 0.4), ("head", 0.2), ("arm_left", 0.2), ("arm_right", 0.2)]
    vertices += [((-0.35, -0.1, 0.9), four), ((0.35, -0.1, 0.9), four), ((0.0, 0.15, 0.9), four)]
    faces += [(base, base + 1, base + 2)]
    lines += skin("torso", {"texture": "stone.tga", "diffuse": (0.4, 0.7, 0.3)}, vertices, faces)

    corners, faces = box(-0.12, 0, 0.15, 0.08, 0.08, 0.15)
    lines += skin("leg_left", {"texture": "none", "diffuse": (0.5, 0.35, 0.2)},
                  [(c, [("leg_left", 1.0)]) for c in corners], faces)

    with open(os.path.join(ROOT, "goblin_skin.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
