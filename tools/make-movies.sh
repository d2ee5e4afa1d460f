#!/bin/sh
# Makes the demo's start-up films with ffmpeg: 320x240 at 10 frames a second, lossless ffv1 in
# bgr0 so that colours come back exact. The studio ident and the publisher's film are movie
# library films (".avi", video only); the intro is a movie kit film (".4xm") with a 22,050 Hz
# mono sound track. ffmpeg cannot write the kit's own container, so the intro is an AVI stream
# under the kit's extension; the kit reads any container by its contents. The campaign's two
# films are movie library films, the introduction with a sound track, the close silent.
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

# The photo of the main menu: the demo's tower on its hill at sunset, the sun sinking over 2 s.
ff -f lavfi -i "color=c=black:s=320x240:r=10:d=2,format=rgb24" \
   -vf "geq=r='if(lt(Y,170+8*sin(X/40)),200-0.5*Y+60*exp(-((X-230)^2+(Y-120-10*T)^2)/300),30+0.1*Y)':g='if(lt(Y,170+8*sin(X/40)),90-0.2*Y+60*exp(-((X-230)^2+(Y-120-10*T)^2)/300),60+0.1*Y)':b='if(lt(Y,170+8*sin(X/40)),110-0.3*Y+30*exp(-((X-230)^2+(Y-120-10*T)^2)/300),30)',drawbox=x=80:y=96:w=26:h=80:color=0x202030:t=fill,drawbox=x=74:y=86:w=38:h=12:color=0x202030:t=fill,drawbox=x=89:y=120:w=6:h=10:color=0xF0C060:t=fill,format=bgr0" \
   -c:v ffv1 -pix_fmt bgr0 "$out/photo.avi"

# The campaign's introduction: a scroll-coloured ground with the campaign's words, and a low chord.
ff -f lavfi -i "color=c=0x503818:s=320x240:r=10:d=2,format=bgr0" \
   -f lavfi -i "sine=frequency=196:sample_rate=22050:duration=2" \
   -f lavfi -i "sine=frequency=294:sample_rate=22050:duration=2" \
   -filter_complex "[1][2]amix=inputs=2,volume=0.5[a];[0]drawtext=fontfile=$font:text='THE MEADOW AWAITS':fontsize=22:fontcolor=0xF0E0B0:x=(w-tw)/2:y=(h-th)/2[v]" \
   -map "[v]" -map "[a]" -c:v ffv1 -pix_fmt bgr0 -c:a pcm_s16le -ac 1 "$out/campaign_intro.avi"

# The campaign's close: a gold ground with its last words, silent.
ff -f lavfi -i "color=c=0x806010:s=320x240:r=10:d=2,format=bgr0" \
   -vf "drawtext=fontfile=$font:text='THE VALE IS SAFE':fontsize=22:fontcolor=0xFFFFF0:x=(w-tw)/2:y=(h-th)/2" \
   -c:v ffv1 -pix_fmt bgr0 "$out/campaign_outro.avi"
