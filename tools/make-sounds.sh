#!/bin/sh
# Makes the demo's sound effects and music with sox and ffmpeg (espeak-ng for the spoken lines): short, 22,050 Hz (11,025 Hz for the
# low-quality set), mono 16-bit WAV, one IMA ADPCM WAV, and MP3 music without an ID3v2 tag.
# sox runs in its repeatable mode (-R), so that a second run writes the same bytes.
# Run from the tree root; the results are committed under demo/sounds.
set -eu
out=demo/sounds
mkdir -p "$out/gui" "$out/high_quality_sfx" "$out/low_quality_sfx" "$out/music/tracklists"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

tone() { # file rate seconds synth-arguments...
    file=$1 rate=$2 seconds=$3
    shift 3
    sox -q -R -n -r "$rate" -c 1 -b 16 "$file" synth "$seconds" "$@" fade q 0.005 "$seconds" 0.02 vol 0.5
}

tone "$out/gui/click.wav" 22050 0.06 sine 1000
tone "$out/gui/select.wav" 22050 0.12 sine 660:990
# The portmanteau's pieces picked up and put down.
tone "$out/gui/pm_pickup.wav" 22050 0.08 sine 520:780
tone "$out/gui/pm_drop.wav" 22050 0.08 sine 780:440
# Nothing can be done where the player clicked.
tone "$out/gui/warning.wav" 22050 0.15 square 200:160
# The inventory's bin: an object thrown away falls with a whistle; a campaign artifact it will not
# take is refused with two low knocks.
tone "$out/gui/discard.wav" 22050 0.2 sine 900:150
tone "$out/gui/reject.wav" 22050 0.24 square 150 tremolo 8 100

for set in high_quality_sfx:22050 low_quality_sfx:11025; do
    dir=$out/${set%%:*} rate=${set##*:}
    tone "$dir/laser1.wav" "$rate" 0.15 sine 1800:600
    tone "$dir/laser2.wav" "$rate" 0.15 sine 1500:500
    tone "$dir/laser3.wav" "$rate" 0.15 sine 1200:400
    tone "$dir/explosion.wav" "$rate" 0.4 brownnoise
    # The goblin's voice messages: chosen, given a task, sent to attack.
    tone "$dir/goblin_select.wav" "$rate" 0.2 sine 300:450
    tone "$dir/goblin_task.wav" "$rate" 0.2 sine 450:300
    tone "$dir/goblin_attack.wav" "$rate" 0.25 square 220:180
    # The battle's events, each riding on the animation of its model: a blow landing, a summoned
    # creature arriving, a spell leaving its caster, a goblin's and a wizard's death, a change of form.
    tone "$dir/blow.wav" "$rate" 0.12 square 90:60
    tone "$dir/summon.wav" "$rate" 0.6 sine 300:1200
    tone "$dir/cast.wav" "$rate" 0.4 sine 1200:1800 tremolo 10 60
    tone "$dir/goblin_death.wav" "$rate" 0.45 square 300:90
    tone "$dir/wizard_death.wav" "$rate" 1.2 sine 600:100
    tone "$dir/morph.wav" "$rate" 0.5 sine 400:800 tremolo 12 60
    tone "$tmp/hum.wav" "$rate" 0.5 square 110
    sox -q -R "$tmp/hum.wav" -e ima-adpcm "$dir/hum.wav"
done

music() { # name seconds synth-arguments...
    name=$1 seconds=$2
    shift 2
    sox -q -R -n -r 22050 -c 1 -b 16 "$tmp/$name.wav" synth "$seconds" "$@" fade t 0.2 "$seconds" 0.5 vol 0.4
    ffmpeg -loglevel error -y -i "$tmp/$name.wav" -ar 22050 -ac 1 -b:a 32k -id3v2_version 0 -write_id3v1 0 \
        -map_metadata -1 "$out/music/$name.mp3"
}

music menu 3 sine 440 sine 554 sine 659 remix -
music victory 2 sine 523:784
# The campaign battle's music, played round from the meadow's script (battle.tracklist).
music battle 4 square 110 sine 165 sine 220 remix - tremolo 6 70

# The spoken lines of greenvale's meeting (data/scenarios/greenvale/meeting.cnv), each the text of
# its block in meeting.subtitles, in the level's own sound definitions.
speak() { # name voice text
    espeak-ng -v "$2" -s 150 -w "$tmp/$1.wav" "$3"
    sox -q -R "$tmp/$1.wav" -r 22050 -c 1 -b 16 "$out/levels/$1.wav" vol 0.8
}
speak meeting_law en "The raiders gather in the yard. Hold the gate until the reinforcements come."
speak meeting_goblin en+m3 "Aye, master. The goblins will hold."
