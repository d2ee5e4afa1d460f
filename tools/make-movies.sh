#!/bin/sh
# Makes the demo's start-up films with ffmpeg: 320x240 at 10 frames a second, lossless ffv1 in
# bgr0 so that colours come back exact. The studio ident and the publisher's film are movie
# library films (".avi", video only); the intro is a movie kit film (".4xm") with a 22,050 Hz
# mono sound track. ffmpeg cannot write the kit's own container, so the intro is an AVI stream
# under the kit's extension; the kit reads any container by its contents.
# Run from the tree root; the results are committed under demo/movies.
set -eu
out=demo/movies
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# The studio ident: a gold bar sweeps in under the studio's name on a dark blue ground.
ff -f lavfi -i "color=c=0x101840:s=320x240:r=10:d=2,format=bgr0" \
   -vf "drawbox=x=40:y=150:w='min(240,t*240)':h=6:color=0xE0B040:t=fill,drawtext=fontfile=$font:text='VELMORA STUDIO':fontsize=22:fontcolor=0xF0F0F0:x=(w-tw)/2:y=110" \
   -c:v ffv1 -pix_fmt bgr0 "$out/ident.avi"

# The publisher's film: a green ground brightening, then its words.
ff -f lavfi -i "color=c=0x104020:s=320x240:r=10:d=2,format=bgr0" \
   -vf "drawbox=x=0:y=0:w=320:h=240:color=0x40C060@0.5:t=fill:enable='gte(t,1)',drawtext=fontfile=$font:text='presents':fontsize=20:fontcolor=white:x=(w-tw)/2:y=(h-th)/2" \
   -c:v ffv1 -pix_fmt bgr0 "$out/publisher.avi"

# The intro: the game's title over a red ground, with a rising chord.
ff -f lavfi -i "color=c=0x601010:s=320x240:r=10:d=2,format=bgr0" \
   -f lavfi -i "sine=frequency=220:sample_rate=22050:duration=2" \
   -f lavfi -i "sine=frequency=330:sample_rate=22050:duration=2" \
   -filter_complex "[1][2]amix=inputs=2,volume=0.5[a];[0]drawtext=fontfile=$font:text='VELMORA 2':fontsize=32:fontcolor=0xFFE080:x=(w-tw)/2:y=(h-th)/2[v]" \
   -map "[v]" -map "[a]" -c:v ffv1 -pix_fmt bgr0 -c:a pcm_s16le -ac 1 -f avi "$out/intro.4xm"
