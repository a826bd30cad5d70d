#!/bin/sh
# Renders every SVG under assets/art/ to its PNG under assets/pictures/.
# Needs rsvg-convert (Debian package librsvg2-bin) and the Debian fonts
# "DejaVu Sans" (fonts-dejavu-core) and "URW Bookman" (fonts-urw-base35).
# Output is deterministic: the stone texture uses fixed turbulence seeds.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
art="$root/assets/art"
out="$root/assets/pictures"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render_art.sh: rsvg-convert missing (apt-get install librsvg2-bin)" >&2
    exit 1
}

# source (without .svg)      target (under assets/pictures)   width height
list() {
    cat <<'LIST'
tile-01-Punch           tiles/01-Punch.png          60 60
tile-02-Crab            tiles/02-Crab.png           60 60
tile-03-Goat            tiles/03-Goat.png           60 60
tile-04-Drink           tiles/04-Drink.png          60 60
tile-05-Faces           tiles/05-Faces.png          60 60
tile-06-Hair            tiles/06-Hair.png           60 60
tile-07-Dice            tiles/07-Dice.png           60 60
tile-08-Lion            tiles/08-Lion.png           60 60
tile-09-Moon            tiles/09-Moon.png           60 60
tile-10-Ram             tiles/10-Ram.png            60 60
tile-11-MirPunch        tiles/11-MirPunch.png       60 60
tile-12-MirCrab         tiles/12-MirCrab.png        60 60
tile-13-MirGoat         tiles/13-MirGoat.png        60 60
tile-14-MirDrink        tiles/14-MirDrink.png       60 60
tile-15-MirFaces        tiles/15-MirFaces.png       60 60
tile-16-MirHair         tiles/16-MirHair.png        60 60
tile-17-MirDice         tiles/17-MirDice.png        60 60
tile-18-MirLion         tiles/18-MirLion.png        60 60
tile-19-MirMoon         tiles/19-MirMoon.png        60 60
tile-20-MirRam          tiles/20-MirRam.png         60 60
tile-21-background      tiles/21-background.png     60 60
bb-01                   buttonbar/01.png            54 25
bb-02                   buttonbar/02.png            54 25
bb-03                   buttonbar/03.png            54 25
bb-04                   buttonbar/04.png            54 25
bb-05                   buttonbar/05.png            54 25
bb-06                   buttonbar/06.png            54 25
bb-07                   buttonbar/07.png            54 25
bb-08                   buttonbar/08.png            54 25
bb-09                   buttonbar/09.png            14 30
bb-10                   buttonbar/10.png            14 30
bb-11                   buttonbar/11.png            14 30
bb-12                   buttonbar/12.png            14 30
bb-13                   buttonbar/13.png            14 30
bb-14                   buttonbar/14.png            14 30
bb-15                   buttonbar/15.png            14 30
bb-16                   buttonbar/16.png            14 30
bb-17                   buttonbar/17.png            14 30
bb-18                   buttonbar/18.png            14 30
bb-19                   buttonbar/19.png            14 30
bb-20                   buttonbar/20.png            14 30
title                   title.png                   300 300
buttonbar-frame         buttonbar-frame.png         300 84
timecell                timecell.png                20 20
name-entry-bg           name-entry-bg.png           300 120
preferences-bg          preferences-bg.png          300 160
sound-small             sound-small.png             49 34
highscore-deco          highscore-deco.png          14 30
connect-bg              connect-bg.png              408 120
connect-strip           connect-strip.png           22 120
connect-choice          connect-choice.png          110 30
deadplayer-bg           deadplayer-bg.png           300 200
deadplayer-icon         deadplayer-icon.png         64 64
icon                    icon.png                    64 64
LIST
}

mkdir -p "$out/tiles" "$out/buttonbar"
status=0
# Run from the art folder: librsvg only resolves shared lib-*.svg references
# that sit next to (or below) the file being rendered.
cd "$art"
list | while read -r src dst w h; do
    rsvg-convert -o "$out/$dst" "$src.svg"
    echo "$dst"
done

# Every PNG must have exactly the size the game expects.
list | while read -r src dst w h; do
    got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$out/$dst")
    if [ "$got" != "$w $h" ]; then
        echo "render_art.sh: $dst is $got, expected $w $h" >&2
        exit 1
    fi
done || status=1
exit $status
