#!/usr/bin/env bash
# Draws the application's images into resources/ with ImageMagick, each at 1x ("name.png") and at
# 2x ("name@2x.png") for dense displays. The PNGs are committed; run this only to change the
# artwork. Every image is drawn at 8 bits a channel with few colours (a palette), since deeper or
# larger PNGs only take longer to decode at start.
set -euo pipefail
cd "$(dirname "$0")/../resources"

# Draws one image at both scales: draw_both NAME FUNCTION ARGS... calls FUNCTION with the scale
# (1 or 2), the output file and ARGS.
draw_both() {
    local name=$1 fn=$2
    shift 2
    "$fn" 1 "$name.png" "$@"
    "$fn" 2 "$name@2x.png" "$@"
}

# The battery fill, shown as a repeating pattern from the bar's left edge: cells of a gradient
# with a separator at each cell's left edge. The tile holds whole cells, so that a full bar ends
# on a cell's edge.
fill() {  # scale file tileWidth height cells separatorWidth
    local s=$1 out=$2 w=$(( $3 * $1 )) h=$(( $4 * $1 )) cells=$5 sw=$(( $6 * $1 )) draw="" i cw
    cw=$(( w / cells ))
    for (( i = 0; i < cells; i++ )); do
        draw+="rectangle $(( i * cw )),0 $(( i * cw + sw - 1 )),$(( h - 1 )) "
    done
    convert -define png:exclude-chunk=date,time -depth 8 -size "${w}x${h}" gradient:'#7be07b'-'#1f9d3a' +antialias \
        -fill '#15702a' -draw "$draw" \
        -fill '#a8eca8' -draw "rectangle 0,$(( 3 * s )) $(( w - 1 )),$(( 4 * s - 1 ))" \
        +dither -colors 64 "PNG8:$out"
}
draw_both Battery_Full fill 157 100 5 1     # the phone's bar, 157 x 100: five cells in one tile
draw_both Battery_Full-Pad fill 71 341 1 2  # the tablet's bar, 497 x 341: seven cells of 71

# The battery's shell: a body whose opening is exactly the full bar, so a full bar leaves no
# gap, and a terminal on the right, as wide as the body is off the screen's centre, so the whole
# battery sits centred under the controls.
shell() {  # scale file openingWidth openingHeight border radius terminalWidth terminalHeight
    local s=$1 out=$2 ow=$(( $3 * $1 )) oh=$(( $4 * $1 )) b=$(( $5 * $1 )) r=$(( $6 * $1 ))
    local tw=$(( $7 * $1 )) th=$(( $8 * $1 ))
    local bw=$(( ow + 2 * b )) bh=$(( oh + 2 * b ))
    convert -define png:exclude-chunk=date,time -depth 8 -size "$(( bw + tw ))x${bh}" xc:none \
        -fill '#d7dde3' \
        -draw "roundrectangle $(( bw - r )),$(( (bh - th) / 2 )) $(( bw + tw - 1 )),$(( (bh + th) / 2 - 1 )) $(( r / 2 )),$(( r / 2 ))" \
        -draw "roundrectangle 0,0 $(( bw - 1 )),$(( bh - 1 )) $r,$r" \
        +antialias -fill '#2b3845' -draw "rectangle $b,$b $(( b + ow - 1 )),$(( b + oh - 1 ))" \
        +dither -colors 64 "PNG8:$out"
}
draw_both Battery_Shell shell 157 100 4 10 17 40        # 182 x 108 at (69, 307)
draw_both Battery_Shell-Pad shell 497 341 8 24 61 130   # 574 x 357 at (97, 483)

# The slider's track, a capsule that the slider stretches between its round ends, and its thumb.
track() {  # scale file width height
    local s=$1 out=$2 w=$(( $3 * $1 )) h=$(( $4 * $1 ))
    convert -define png:exclude-chunk=date,time -depth 8 -size "${w}x${h}" xc:none -fill '#9fb3c8' \
        -draw "roundrectangle 0,0 $(( w - 1 )),$(( h - 1 )) $(( h / 2 )),$(( h / 2 ))" \
        +dither -colors 64 "PNG8:$out"
}
draw_both Scrol_Bar_Line track 16 8
draw_both Scrol_Bar_Line-Pad track 24 12

thumb() {  # scale file diameter stroke
    local s=$1 out=$2 d=$(( $3 * $1 )) sw=$(( $4 * $1 ))
    local c=$(( d / 2 )) rr=$(( d / 2 - $4 * $1 / 2 - s ))
    convert -define png:exclude-chunk=date,time -depth 8 -size "${d}x${d}" xc:none -fill '#ffffff' -stroke '#4a90d9' -strokewidth "$sw" \
        -draw "circle $c,$c $c,$(( c - rr ))" +dither -colors 64 "PNG8:$out"
}
draw_both Scrol_Bar thumb 28 3
draw_both Scrol_Bar-Pad thumb 44 4

# The desktop icon: the phone's battery, filled, on a square canvas.
convert -define png:exclude-chunk=date,time -depth 8 -size 128x128 xc:none \
    \( Battery_Shell@2x.png -resize 120x \) -gravity center -composite \
    \( Battery_Full@2x.png -resize 104x66! \) -gravity center -geometry -9+0 -composite \
    ../packaging/battery-estimator.png

# House banners: one-line battery tips, drawn at each banner size so that they stay crisp
# (320 x 50 on phones, 728 x 90 on tablets; twice that at 2x). The text is fitted to the room
# beside the battery, which is the phone's shell (182 x 108, opening 157 x 100 at 4, 4) filled.
banner() {  # scale file width height text
    local s=$1 out=$2 w=$(( $3 * $1 )) h=$(( $4 * $1 )) text=$5 pad ih iw tx
    pad=$(( h / 5 )); ih=$(( h - 2 * pad )); iw=$(( ih * 182 / 108 )); tx=$(( 2 * pad + iw ))
    convert -define png:exclude-chunk=date,time -depth 8 -size "${w}x${h}" gradient:'#34495e'-'#22303d' \
        \( Battery_Shell@2x.png -resize "${iw}x${ih}!" \) -gravity west -geometry "+${pad}+0" -composite \
        \( Battery_Full@2x.png -resize "$(( iw * 157 / 182 ))x$(( ih * 100 / 108 ))!" \) \
        -gravity west -geometry "+$(( pad + iw * 4 / 182 ))+0" -composite \
        \( -size "$(( w - tx - pad ))x$(( h * 9 / 20 ))" -background none -fill '#ffffff' \
           -font DejaVu-Sans-Bold -gravity west label:"$text" \) \
        -gravity west -geometry "+${tx}+0" -composite \
        -fill none -stroke '#7be07b' -strokewidth "$(( 2 * s ))" \
        -draw "line 0,$(( h - s )) $w,$(( h - s ))" \
        "$out"
}
tip=("Dim the screen: the charge lasts longer." "Turn off Wi-Fi when you are not using it."
     "Charge before the level drops below 20%.")
for i in 0 1 2; do
    draw_both "HouseBanner_Tip$(( i + 1 ))" banner 320 50 "${tip[$i]}"
    draw_both "HouseBanner_Tip$(( i + 1 ))-Pad" banner 728 90 "${tip[$i]}"
done
