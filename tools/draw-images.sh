#!/usr/bin/env bash
# Draws the application's images into resources/ with ImageMagick. The PNGs are committed;
# run this only to change the artwork.
set -euo pipefail
cd "$(dirname "$0")/../resources"
# Every image is drawn at 8 bits a channel: deeper PNGs only take longer to decode.

# The battery fill, shown as a repeating pattern: one tile is the bar at its full size, so the
# visible part of a narrower bar is the left part of the full battery.
fill() {  # width height cells file
    local w=$1 h=$2 cells=$3 out=$4 draw="" i cw
    cw=$(( w / cells ))
    for (( i = 1; i < cells; i++ )); do
        draw+="line $(( i * cw )),0 $(( i * cw )),$h "
    done
    convert -depth 8 -size "${w}x${h}" gradient:'#7be07b'-'#1f9d3a' \
        -stroke '#15702a' -strokewidth 2 -draw "$draw" \
        -fill none -stroke '#ffffff55' -strokewidth 1 -draw "line 0,3 $w,3" "$out"
}
fill 157 100 5 Battery_Full.png
fill 497 341 5 Battery_Full-Pad.png

# The battery's shell around the bar, with its terminal on the right.
shell() {  # width height border radius nubW nubH file
    local w=$1 h=$2 b=$3 r=$4 nw=$5 nh=$6 out=$7
    convert -depth 8 -size "$(( w + nw ))x${h}" xc:none \
        -fill '#2b3845' -stroke '#d7dde3' -strokewidth "$b" \
        -draw "roundrectangle $(( b / 2 )),$(( b / 2 )) $(( w - b / 2 - 1 )),$(( h - b / 2 - 1 )) $r,$r" \
        -fill '#d7dde3' -stroke none \
        -draw "roundrectangle $(( w - 1 )),$(( (h - nh) / 2 )) $(( w + nw - 1 )),$(( (h + nh) / 2 )) 3,3" \
        "$out"
}
shell 167 110 4 12 10 40 Battery_Shell.png
shell 517 361 8 24 24 120 Battery_Shell-Pad.png

# The slider's track and thumb.
convert -depth 8 -size 200x8 xc:none -fill '#9fb3c8' -draw "roundrectangle 0,0 199,7 4,4" Scrol_Bar_Line.png
convert -depth 8 -size 400x12 xc:none -fill '#9fb3c8' -draw "roundrectangle 0,0 399,11 6,6" Scrol_Bar_Line-Pad.png
convert -depth 8 -size 28x28 xc:none -fill '#ffffff' -stroke '#4a90d9' -strokewidth 3 \
    -draw "circle 14,14 14,2" Scrol_Bar.png
convert -depth 8 -size 44x44 xc:none -fill '#ffffff' -stroke '#4a90d9' -strokewidth 4 \
    -draw "circle 22,22 22,3" Scrol_Bar-Pad.png

# The desktop icon: the phone's battery, filled, on a square canvas.
convert -depth 8 -size 128x128 xc:none \
    \( Battery_Shell.png -resize 112x \) -gravity center -composite \
    \( Battery_Full.png -resize 90x58! \) -gravity center -geometry -4+0 -composite \
    ../packaging/battery-estimator.png

# House banners: one-line battery tips, drawn at each banner size so that they stay crisp
# (320 x 50 on phones, 728 x 90 on tablets). The text is fitted to the room beside the battery.
banner() {  # width height text file
    local w=$1 h=$2 text=$3 out=$4 pad ih iw tx
    pad=$(( h / 5 )); ih=$(( h - 2 * pad )); iw=$(( ih * 167 / 110 )); tx=$(( 2 * pad + iw ))
    convert -depth 8 -size "${w}x${h}" gradient:'#34495e'-'#22303d' \
        \( Battery_Shell.png -resize "${iw}x${ih}!" \) -gravity west -geometry "+${pad}+0" -composite \
        \( Battery_Full.png -resize "$(( iw * 140 / 177 ))x$(( ih * 80 / 110 ))!" \) \
        -gravity west -geometry "+$(( pad + iw * 8 / 177 ))+0" -composite \
        \( -size "$(( w - tx - pad ))x$(( h * 9 / 20 ))" -background none -fill '#ffffff' \
           -font DejaVu-Sans-Bold -gravity west label:"$text" \) \
        -gravity west -geometry "+${tx}+0" -composite \
        -fill none -stroke '#7be07b' -strokewidth 2 -draw "line 0,$(( h - 1 )) $w,$(( h - 1 ))" \
        "$out"
}
tip=("Dim the screen: the charge lasts longer." "Turn off Wi-Fi when you are not using it."
     "Charge before the level drops below 20%.")
for i in 0 1 2; do
    banner 320 50 "${tip[$i]}" "HouseBanner_Tip$(( i + 1 )).png"
    banner 728 90 "${tip[$i]}" "HouseBanner_Tip$(( i + 1 ))-Pad.png"
done
