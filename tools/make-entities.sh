#!/bin/sh
# Makes the demo's persisted entity files with the entitywriter tool of a build (cmake --build
# build --target entitywriter): demo/models/props.enf, the crate "box" over cube.tqm, the arrow
# "tower" with its turning "aim" and its "muzzle" (tower.edf, with tower.nav) and its roofless
# "tower_topless" (tower_topless.tqm), the gate (a box with
# gate.nav), the burning's "flame_small" (a box), the "shrine" with its turning "aim" and its
# "use", "idle", "prepare_to_cast" and "cast" animations (shrine.edf) and the "shrine_used" (the
# block alone), each with the obstacles of its ".nav" file, the
# "apple" and the "bread" (boxes with their "use" animation), the "crown", the "manasprite", the
# talismans "talisman_law" and "talisman_chaos", the ingredients "toadstool", "mandrake", "moonpetal",
# "emberroot", "frostmoss" and "ravenfeather" lying on the ground and the enchanted items
# "fire_wand", "heal_charm", "frost_orb", "raise_staff" and "summon_horn" (boxes), the
# "collect_item_ping" of a pick-up (a box with its "collect_item" animation), the "gooey_blob" (a
# box with its "grow" and "collapse" animations) and the places of
# power's "placeofpower", "inactiveplaceofpower" (free) and "force2" (held), boxes, and the
# "losanimations" with the one-second fades "LOSFadeIn" and "LOSFadeOut" of the sight changes;
# demo/models/projectiles.enf with the "arrow" that the archer's bow fires, the tower's "bolt_projectile" and the wizards'
# "firebolt_projectile" (the same arrow) and the "splash_damage" of a weapon's splash with its "use"
# animation;
# demo/models/greenvale.mesh_set_low.bin, the model set of the models path models/greenvale.lod
# that the campaign reader tests' realm names, with the same props;
# demo/models/creatures.enf, the composite "goblin", the skinned "goblin_skin", the flying "bat",
# the box creature "dragon" (the wolf shows on the goblin's model), the "archer" and the wizards "wizard_law" and
# "wizard_chaos" read from their description files;
# demo/models/effects.enf with the "wizard_death" sparks of a dying wizard, the "bloodspurt" of a
# blow, the fades of "invisibilityanimations", the "haste_dust" of a hasted creature, the
# "tornado_hit" of a creature hitting the ground, and the spells' "fire_burst", "heal_sparkle",
# "magic_resistance" flash and "bury_victim_tombstone", the "summonmissile" orb of a summon, the
# "radialburst" of a summoned creature's arrival, the "cast_glow" of a spell leaving its caster, the
# enchantments' "expiry_warning", "bloodlust_glow", "magic_eye_marker", "pestilence_marker" and the
# "stone_shards" of a stoned creature's death, the "tornado" funnel, the "teleport_flash" of a
# teleport, the "pacifism_victim" over a creature a pacifism holds, the "morph_flash" and
# "morph_sound" of a change of form and the floating weapons "excalibur" and "scythian_bow" of their
# enchantments; demo/models/waypoints.enf,
# the markers of the move, pick-up, attack, follow, use and eat-corpse orders, the next and the
# queued (boxes and arrows); demo/models/portals.mesh_set_low.bin,
# the model set of the models path models/portals.lod that greenvale's single-player scenario names,
# with the entry/exit "portal" and its state loops and transitions; demo/models/gui/<set>.mesh_set_low.bin (and
# the same at the levels mesh_set_high, skinned_set_low and skinned_set_high),
# the model set of the models path models/gui/<set>.lod of each screen family's dialogs (the
# in-game family's is "cursors", the battle cursor's models), from the descriptions that
# tools/make-gui.py writes (on a device, so that their textures keep their names);
# demo/models/gui/portmanteau.mesh_set_low.bin, the portmanteau's models that
# tools/make-portmanteau-art.py describes, the same way; demo/models/realms/greenvale_map.mesh_set_low.bin,
# the model set of the models path models/realms/greenvale_map.lod of the campaign's realm
# greenvale: its realm map's regions, portals and scenery as tools/make-realm-map.py describes them;
# demo/models/global.<level>.bin, the game's global model sets: every creature, prop, projectile,
# effect and waypoint model above, at each level.
# Paths are those of the game root.
# Run from the tree root; give the build folder when it is not "build".
set -eu
build=$(cd "${1:-build}" && pwd)
cd demo
props="box=models/cube.tqm shrine=models/shrine.edf shrine_used=models/shrine.tqm tower=models/tower.edf tower_topless=models/tower_topless.tqm gate=models/cube.tqm flame_small=models/cube.tqm \
    apple=models/apple.edf bread=models/apple.edf crown=models/cube.tqm manasprite=models/apple.edf \
    talisman_law=models/cube.tqm talisman_chaos=models/cube.tqm toadstool=models/cube.tqm \
    mandrake=models/cube.tqm moonpetal=models/cube.tqm emberroot=models/cube.tqm frostmoss=models/cube.tqm \
    ravenfeather=models/cube.tqm \
    fire_wand=models/cube.tqm heal_charm=models/cube.tqm frost_orb=models/cube.tqm raise_staff=models/cube.tqm \
    summon_horn=models/cube.tqm \
    collect_item_ping=models/collect_item_ping.edf gooey_blob=models/gooey_blob.edf \
    placeofpower=models/cube.tqm inactiveplaceofpower=models/cube.tqm force2=models/cube.tqm \
    losanimations=models/losanimations.edf"
projectiles="arrow=models/arrow.tqm bolt_projectile=models/arrow.tqm \
    firebolt_projectile=models/arrow.tqm splash_damage=models/splash_damage.edf"
creatures="goblin=models/goblin.edf goblin_skin=models/goblin_skin.edf bat=models/bat.edf \
    dragon=models/dragon.edf archer=models/archer.edf \
    wizard_law=models/wizard_law.edf wizard_chaos=models/wizard_chaos.edf"
effects="wizard_death=models/wizard_death.edf \
    bloodspurt=models/bloodspurt.edf invisibilityanimations=models/invisibilityanimations.edf \
    haste_dust=models/haste_dust.edf tornado_hit=models/tornado_hit.edf \
    fire_burst=models/fire_burst.edf heal_sparkle=models/heal_sparkle.edf \
    magic_resistance=models/magic_resistance.edf bury_victim_tombstone=models/bury_victim_tombstone.edf \
    summonmissile=models/summon_orb.tqm radialburst=models/radialburst.edf cast_glow=models/cast_glow.edf \
    expiry_warning=models/expiry_warning.edf bloodlust_glow=models/bloodlust_glow.edf \
    magic_eye_marker=models/magic_eye_marker.edf pestilence_marker=models/pestilence_marker.edf \
    stone_shards=models/stone_shards.edf tornado=models/tornado.edf teleport_flash=models/teleport_flash.edf \
    pacifism_victim=models/pacifism_victim.edf morph_flash=models/morph_flash.edf morph_sound=models/morph_sound.edf \
    excalibur=models/excalibur.edf scythian_bow=models/scythian_bow.edf"
waypoints="waypointnextmovecircle=models/cube.tqm \
    waypointmovearrow=models/arrow.tqm waypointmovecircle=models/cube.tqm \
    waypointpickupcircle=models/cube.tqm waypointnextpickupcircle=models/cube.tqm waypointpickuparrow=models/arrow.tqm \
    waypointnextattackcircle=models/cube.tqm waypointattackarrow=models/arrow.tqm waypointattackcircle=models/cube.tqm \
    waypointnextfollowcircle=models/cube.tqm waypointfollowarrow=models/arrow.tqm waypointfollowcircle=models/cube.tqm \
    waypointnextuseactorcircle=models/cube.tqm waypointuseactorarrow=models/arrow.tqm \
    waypointuseactorcircle=models/cube.tqm waypointeatcorpsecircle=models/cube.tqm"
# shellcheck disable=SC2086
{
"$build/tools/entitywriter/entitywriter" models/props.enf $props
"$build/tools/entitywriter/entitywriter" models/greenvale.mesh_set_low.bin box=models/cube.tqm shrine=models/shrine.tqm
"$build/tools/entitywriter/entitywriter" models/projectiles.enf $projectiles
"$build/tools/entitywriter/entitywriter" models/creatures.enf $creatures
"$build/tools/entitywriter/entitywriter" models/effects.enf $effects
"$build/tools/entitywriter/entitywriter" models/waypoints.enf $waypoints
# The game's global models (the "persisted" block of data/parmdata.dat names models/global.lst):
# every model above, at each model set level.
for level in mesh_set_low mesh_set_high skinned_set_low skinned_set_high; do
    "$build/tools/entitywriter/entitywriter" models/global.$level.bin $props $projectiles $creatures $effects $waypoints
done
}
"$build/tools/entitywriter/entitywriter" models/portals.mesh_set_low.bin portal=models/portal.edf
r=models/realms/greenvale_map
"$build/tools/entitywriter/entitywriter" --textures models/realms/greenvale_map.mesh_set_low.bin meadow=$r/meadow.edf \
    ridge=$r/ridge.edf pass=$r/pass.edf gate=$r/pass.edf tree=$r/tree.tqm rock=$r/rock.tqm road=$r/road.tqm
for set in $(python3 ../tools/make-gui.py --model-sets); do
    entities=$(python3 ../tools/make-gui.py --entities "$set")
    # A family whose dialogs use only other families' models has no model set.
    [ -n "$entities" ] || continue
    # The same models at every model set level, so that the screens draw whichever set the
    # "other model set" option picks.
    for level in mesh_set_low mesh_set_high skinned_set_low skinned_set_high; do
        # shellcheck disable=SC2086
        "$build/tools/entitywriter/entitywriter" --textures models/gui/"$set".$level.bin $entities
    done
done
# shellcheck disable=SC2046
"$build/tools/entitywriter/entitywriter" --textures models/gui/portmanteau.mesh_set_low.bin \
    $(python3 ../tools/make-portmanteau-art.py --entities)
