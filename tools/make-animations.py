#!/usr/bin/env python3
"""Makes the demo's keyframe animation files (run from anywhere).

- demo/models/goblin_walk.xan: the goblin's walk, one stride of 45 frames (1.5 s at 30 frames per
  second): legs and arms swing about the side axis, the torso bobs and the head keeps still. Keys
  are in the keyframe files' own axes (forwards -z, up +y, left-handed), so the goblin's side
  offsets (+x right in its mesh file) become -x here.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "demo", "models")


def rotation(degrees):
    """A turn about the file's x axis as the key values w, x, y, z."""
    half = math.radians(degrees) / 2
    return "%.4f, %.4f, 0.0000, 0.0000" % (math.cos(half), math.sin(half))


def animation(name, frame, rotations, locations):
    out = ["Animation %s {" % name, "{ %s }" % frame, "AnimationKey {", "0;", "%d;" % len(rotations)]
    out += ["%d; 4; %s;;" % (f, rotation(a)) for f, a in rotations]
    out += ["}", "AnimationKey {", "2;", "%d;" % len(locations)]
    out += ["%d; 3; %.4f, %.4f, %.4f;;" % (f, x, y, z) for f, (x, y, z) in locations]
    return out + ["}", "}"]


def goblin_walk():
    swing = [(0, 0), (15, 20), (30, -20), (45, 0)]
    back = [(f, -a) for f, a in swing]
    lines = ["// The goblin's walk: one stride of 45 frames (1.5 s at 30 frames per second). Legs and arms",
             "// swing about the side axis, the torso bobs; the head keeps still. Keys are in the file's own",
             "// axes: forwards -z, up +y, left-handed. Made by tools/make-animations.py.",
             "AnimationSet Walk {"]
    lines += animation("walk_torso", "x3ds_torso", [(0, 0)],
                       [(0, (0, 0.9, 0)), (22, (0, 0.95, 0)), (45, (0, 0.9, 0))])
    lines += animation("walk_head", "x3ds_headXtra", [(0, 0)], [(0, (0, 0.5, 0))])
    lines += animation("walk_leg_left", "x3ds_leg_left", swing, [(0, (0.13, -0.6, 0)), (45, (0.13, -0.6, 0))])
    lines += animation("walk_leg_right", "x3ds_leg_right", back, [(0, (-0.13, -0.6, 0)), (45, (-0.13, -0.6, 0))])
    lines += animation("walk_arm_left", "x3ds_arm_left", back, [(0, (0.35, 0.05, 0))])
    lines += animation("walk_arm_right", "x3ds_arm_right", swing, [(0, (-0.35, 0.05, 0))])
    lines += ["}"]
    with open(os.path.join(DEMO, "goblin_walk.xan"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    goblin_walk()
