#!/usr/bin/env python3
"""Makes the demo's keyframe animation files (run from anywhere).

- demo/models/goblin_walk.xan: the goblin's walk, one stride of 45 frames (1.5 s at 30 frames per
  second): legs and arms swing about the side axis, the torso bobs and the head keeps still. Keys
  are in the keyframe files' own axes (forwards -z, up +y, left-handed), so the goblin's side
  offsets (+x right in its mesh file) become -x here. Its walks to the left and to the right
  both play it.
- demo/models/goblin_stand.xan: standing, 30 frames: the torso breathes up and down a little.
- demo/models/goblin_idle.xan: four sets: idle1 (30 frames: the head looks left and back), idle2
  (45 frames: the arms stretch up and back), Dying (40 frames: the torso sinks and tips
  forwards to lie on the ground) and flinch (15 frames, 0.5 s: the torso jerks back and
  straightens).
- demo/models/goblin_fall.xan: four sets: Falling (18 frames, 0.6 s: the arms flail up and the
  legs kick), LyingFlat (30 frames: the torso lies on its back on the ground, as a corpse),
  StandUp (45 frames, 1.5 s: the torso rises from lying back to standing) and struggle (15
  frames, 0.5 s: dragged along, the torso twists from side to side and the arms thrash).
- demo/models/goblin_turn.xan: two sets, TurnLeft and TurnRight, 20 frames each: the torso turns
  30 degrees about the up axis to the side and back while the legs step.
- demo/models/goblin_attack.xan: three sets: Claw (30 frames, 1.0 s: the right arm swings down and
  back), Bite (20 frames: the head lunges forwards and back) and EatCorpse (30 frames, 1.0 s: the
  head dips to the ground twice).
- demo/models/bat_flight.xan: the bat's take-off (30 frames: the hip rises from 0.5 to 1.6 and
  the wings beat), its flight (20 frames at a hip height of 1.0, the wings beating about the
  forward axis) and its landing (30 frames: the hip comes down from 1.0 to 0.5), three sets.
- demo/models/archer.xan: five sets of the archer: Stand (30 frames: the torso breathes), shoot (30
  frames, 1.0 s: the right arm rises to point forwards by frame 9, holds the aim to frame 15 and
  comes down), Claw (30 frames: the right arm swings down and back), Dying (40 frames: the torso
  sinks and tips forwards) and flinch (15 frames: the torso jerks back).
- demo/models/goblin_summon.xan: Summon (45 frames, 1.5 s): the goblin, just summoned, rises from a
  crouch to standing with its arms thrown up and brought down again.
- demo/models/box_stand.xan: the box creatures ("dragon", "wolf") standing, 30 frames: the cube
  rests on the ground (its centre at 0.5) and swells up a little.
- demo/models/excalibur.xan and scythian_bow.xan: the floating weapons on their root meshes ("hilt"
  of the sword, "limb" of the bow): Idle (30 frames: it bobs up and down a little), the sword's
  low_swing and high_swing (15 frames, 0.5 s: it swings down, or up, and back) and the bow's shoot
  (15 frames: it draws back and springs forwards).
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "demo", "models")


def rotation(degrees, axis=0):
    """A turn about the file's x (0), y (1) or z (2) axis as the key values w, x, y, z."""
    half = math.radians(degrees) / 2
    values = [0.0, 0.0, 0.0]
    values[axis] = math.sin(half)
    return "%.4f, %.4f, %.4f, %.4f" % (math.cos(half), values[0], values[1], values[2])


def animation(name, frame, rotations, locations, axis=0):
    out = ["Animation %s {" % name, "{ %s }" % frame, "AnimationKey {", "0;", "%d;" % len(rotations)]
    out += ["%d; 4; %s;;" % (f, rotation(a, axis)) for f, a in rotations]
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


def write(name, comment, sets):
    lines = ["// %s Made by tools/make-animations.py." % comment]
    for set_name, animations in sets:
        lines += ["AnimationSet %s {" % set_name]
        for a in animations:
            lines += a
        lines += ["}"]
    with open(os.path.join(DEMO, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def goblin_stand():
    write("goblin_stand.xan", "The goblin standing: 30 frames, the torso breathing.", [("Stand", [
        animation("stand_torso", "x3ds_torso", [(0, 0)], [(0, (0, 0.9, 0)), (15, (0, 0.92, 0)), (30, (0, 0.9, 0))]),
    ])])


def goblin_turn():
    sets = []
    for name, side in (("TurnLeft", 1), ("TurnRight", -1)):
        turn = [(0, 0), (10, 30 * side), (20, 0)]
        step = [(0, 0), (10, 15), (20, 0)]
        prefix = name.lower()
        sets.append((name, [
            animation(prefix + "_torso", "x3ds_torso", turn, [(0, (0, 0.9, 0)), (20, (0, 0.9, 0))], axis=1),
            animation(prefix + "_leg_left", "x3ds_leg_left", step, [(0, (0.13, -0.6, 0))]),
            animation(prefix + "_leg_right", "x3ds_leg_right", [(f, -a) for f, a in step], [(0, (-0.13, -0.6, 0))]),
        ]))
    write("goblin_turn.xan", "The goblin turning on the spot: 20 frames to each side.", sets)


def goblin_idle():
    write("goblin_idle.xan", "The goblin's idle variations, its death and its flinch.", [
        ("idle1", [animation("idle1_head", "x3ds_headXtra", [(0, 0), (15, 40), (30, 0)], [(0, (0, 0.5, 0))], axis=1)]),
        ("idle2", [
            animation("idle2_arm_left", "x3ds_arm_left", [(0, 0), (22, -150), (45, 0)], [(0, (0.35, 0.05, 0))]),
            animation("idle2_arm_right", "x3ds_arm_right", [(0, 0), (22, -150), (45, 0)], [(0, (-0.35, 0.05, 0))]),
        ]),
        ("Dying", [animation("dying_torso", "x3ds_torso", [(0, 0), (40, -90)],
                             [(0, (0, 0.9, 0)), (40, (0, 0.2, 0))])]),
        ("flinch", [animation("flinch_torso", "x3ds_torso", [(0, 0), (5, 25), (15, 0)],
                              [(0, (0, 0.9, 0)), (15, (0, 0.9, 0))])]),
    ])


def goblin_attack():
    write("goblin_attack.xan", "The goblin's attacks: a swing of the right arm and a bite.", [
        ("Claw", [animation("claw_arm_right", "x3ds_arm_right", [(0, 0), (12, -120), (30, 0)],
                            [(0, (-0.35, 0.05, 0))])]),
        ("Bite", [animation("bite_head", "x3ds_headXtra", [(0, 0), (8, 30), (20, 0)],
                            [(0, (0, 0.5, 0)), (8, (0, 0.5, -0.1)), (20, (0, 0.5, 0))])]),
        ("EatCorpse", [animation("eat_head", "x3ds_headXtra", [(0, 0), (8, 60), (15, 0), (23, 60), (30, 0)],
                                 [(0, (0, 0.5, 0)), (8, (0, 0.3, -0.2)), (15, (0, 0.5, 0)), (23, (0, 0.3, -0.2)),
                                  (30, (0, 0.5, 0))])]),
    ])


def goblin_fall():
    lying = (0, 0.2, 0)
    standing = (0, 0.9, 0)
    write("goblin_fall.xan", "The goblin falling from the air, lying on the ground and standing up.", [
        ("Falling", [
            animation("falling_arm_left", "x3ds_arm_left", [(0, 0), (9, -160), (18, 0)], [(0, (0.35, 0.05, 0))]),
            animation("falling_arm_right", "x3ds_arm_right", [(0, 0), (9, -160), (18, 0)], [(0, (-0.35, 0.05, 0))]),
            animation("falling_leg_left", "x3ds_leg_left", [(0, 0), (9, 30), (18, 0)], [(0, (0.13, -0.6, 0))]),
        ]),
        ("LyingFlat", [animation("lying_torso", "x3ds_torso", [(0, 90), (30, 90)], [(0, lying), (30, lying)])]),
        ("StandUp", [animation("standup_torso", "x3ds_torso", [(0, 90), (45, 0)], [(0, lying), (45, standing)])]),
        ("struggle", [
            animation("struggle_torso", "x3ds_torso", [(0, 0), (5, 25), (10, -25), (15, 0)],
                      [(0, standing), (15, standing)], axis=1),
            animation("struggle_arm_left", "x3ds_arm_left", [(0, 0), (7, -120), (15, 0)], [(0, (0.35, 0.05, 0))]),
            animation("struggle_arm_right", "x3ds_arm_right", [(0, -120), (7, 0), (15, -120)],
                      [(0, (-0.35, 0.05, 0))]),
        ]),
    ])


def goblin_summon():
    raise_arms = [(0, -170), (30, -170), (45, 0)]
    write("goblin_summon.xan", "The goblin arriving by a summon: rising from a crouch, arms up.", [
        ("Summon", [
            animation("summon_torso", "x3ds_torso", [(0, 0)], [(0, (0, 0.5, 0)), (30, (0, 0.9, 0)), (45, (0, 0.9, 0))]),
            animation("summon_arm_left", "x3ds_arm_left", raise_arms, [(0, (0.35, 0.05, 0))]),
            animation("summon_arm_right", "x3ds_arm_right", raise_arms, [(0, (-0.35, 0.05, 0))]),
        ]),
    ])


def bat_flight():
    def wings(prefix, frames):
        beat = [(f, 40 if (f // 5) % 2 else -20) for f in range(0, frames + 1, 5)]
        return [animation(prefix + "_wing_left", "x3ds_wing_left", beat, [(0, (0.35, 0, 0))], axis=2),
                animation(prefix + "_wing_right", "x3ds_wing_right", [(f, -a) for f, a in beat],
                          [(0, (-0.35, 0, 0))], axis=2)]
    write("bat_flight.xan", "The bat's take-off, flight and landing.", [
        ("Takeoff", [animation("takeoff_hip", "x3ds_hip", [(0, 0)], [(0, (0, 0.5, 0)), (30, (0, 1.6, 0))])]
         + wings("takeoff", 30)),
        ("Fly", [animation("fly_hip", "x3ds_hip", [(0, 0)], [(0, (0, 1.0, 0)), (20, (0, 1.0, 0))])]
         + wings("fly", 20)),
        ("Land", [animation("land_hip", "x3ds_hip", [(0, 0)], [(0, (0, 1.0, 0)), (30, (0, 0.5, 0))])]
         + wings("land", 30)),
    ])


def archer():
    torso = (0, 1.0, 0)
    arm = (-0.32, 0.05, 0)
    write("archer.xan", "The archer standing, shooting, clawing, dying and flinching.", [
        ("Stand", [animation("archer_stand_torso", "x3ds_torso", [(0, 0)],
                             [(0, torso), (15, (0, 1.02, 0)), (30, torso)])]),
        ("shoot", [animation("archer_shoot_arm_right", "x3ds_arm_right", [(0, 0), (9, -90), (15, -90), (30, 0)],
                             [(0, arm)])]),
        ("Claw", [animation("archer_claw_arm_right", "x3ds_arm_right", [(0, 0), (12, -120), (30, 0)], [(0, arm)])]),
        ("Dying", [animation("archer_dying_torso", "x3ds_torso", [(0, 0), (40, -90)],
                             [(0, torso), (40, (0, 0.2, 0))])]),
        ("flinch", [animation("archer_flinch_torso", "x3ds_torso", [(0, 0), (5, 25), (15, 0)],
                              [(0, torso), (15, torso)])]),
    ])


def box_stand():
    write("box_stand.xan", "A box creature standing: 30 frames, resting on the ground and swelling a little.", [
        ("Stand", [animation("stand_cube", "x3ds_cube", [(0, 0)],
                             [(0, (0, 0.5, 0)), (15, (0, 0.55, 0)), (30, (0, 0.5, 0))])]),
    ])


def overhead_weapons():
    for name, root, sets in (("excalibur", "hilt", ("Idle", "low_swing", "high_swing")), ("scythian_bow", "limb", ("Idle", "shoot"))):
        frame = "x3ds_" + root
        made = {
            "Idle": animation("idle_" + root, frame, [(0, 0)], [(0, (0, 0, 0)), (15, (0, 0.05, 0)), (30, (0, 0, 0))]),
            "low_swing": animation("low_" + root, frame, [(0, 0), (7, -40), (15, 0)], [(0, (0, 0, 0))]),
            "high_swing": animation("high_" + root, frame, [(0, 0), (7, 40), (15, 0)], [(0, (0, 0, 0))]),
            "shoot": animation("shoot_" + root, frame, [(0, 0)], [(0, (0, 0, 0)), (7, (0, 0, 0.1)), (15, (0, 0, 0))]),
        }
        write(name + ".xan", "The floating %s: %s." % (name, ", ".join(sets)), [(s, [made[s]]) for s in sets])


if __name__ == "__main__":
    goblin_walk()
    goblin_stand()
    goblin_turn()
    goblin_idle()
    goblin_attack()
    goblin_fall()
    goblin_summon()
    bat_flight()
    box_stand()
    archer()
    overhead_weapons()
