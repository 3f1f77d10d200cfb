#!/usr/bin/env bash
# Twenty photographs to DXT1 DDS files with full mip chains: `zolk convert` on one and on two
# workers beside nvcompress -bc1, nvcompress -fast -bc1 and ImageMagick, all on the same files in
# the same run, with each tool's mean PSNR against the sources (top level, red, green and blue,
# measured by `zolk compare`). Times are reported as ratios to zolk on one worker.
#
#   bash bench/tools/bench_zolk.sh [BUILD_DIR]     (default build/release; builds the zolk target)
#
# The peers (Debian's libnvtt-bin and imagemagick) and the photographs (mate-backgrounds) are
# installed here when missing; the project itself does not depend on them.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}

need=()
command -v nvcompress >/dev/null || need+=(libnvtt-bin)
[[ -x /usr/bin/convert ]] || need+=(imagemagick)
[[ -d /usr/share/backgrounds/mate/nature ]] || need+=(mate-backgrounds)
if ((${#need[@]})); then
  sudo=$([[ $(id -u) == 0 ]] || echo sudo)
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi
magick=/usr/bin/convert

if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target zolk_tool >/dev/null
zolk=$(realpath "$build/tools/zolk")

work=$(mktemp -d "${TMPDIR:-/tmp}/zolk-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

# The sources as PNG, so that every tool reads the same pixels, with sides made multiples of four
# so that every block is whole; downscaled copies of the first photographs make up twenty.
mapfile -t photos < <(ls /usr/share/backgrounds/mate/nature/*.jpg | sort)
index=0
add_source() {  # photo, scale percent
  local size w h
  size=$($magick "$1" -resize "$2%" -format '%w %h' info:)
  read -r w h <<<"$size"
  $magick "$1" -resize "$((w / 4 * 4))x$((h / 4 * 4))!" "$work/src/$(printf 'photo%02d' $index).png"
  index=$((index + 1))
}
for scale in 100 50; do
  for photo in "${photos[@]}"; do
    if ((index < 20)); then add_source "$photo" $scale; fi
  done
done
sources=("$work"/src/*.png)
echo "${#sources[@]} photographs, $(du -sh "$work/src" | cut -f1) of PNG"

declare -A took cpu psnr

run() {  # name, then the command that converts every source into $work/$name/
  local name=$1
  shift
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  # Wall time, and the processor time of the tool's processes: on a busy machine the second
  # still compares the work each tool does, when the first mostly measures waiting.
  local TIMEFORMAT="%R %U %S" times wall user system
  times=$({ time "$@" 2>/dev/null; } 2>&1 | tail -n 1)
  read -r wall user system <<<"$times"
  took[$name]=$wall
  cpu[$name]=$(echo "$user + $system" | bc -l)
  local total=0 count=0 value
  for source in "${sources[@]}"; do
    value=$("$zolk" compare "$source" "$work/$name/$(basename "${source%.png}").dds" | awk '{print $2}')
    total=$(echo "$total + $value" | bc -l)
    count=$((count + 1))
  done
  psnr[$name]=$(echo "$total / $count" | bc -l)
}

zolk_one() { "$zolk" convert -q -j 1 -d "$work/zolk-1" -f DXT1 --mips all "${sources[@]}"; }
zolk_two() { "$zolk" convert -q -j 2 -d "$work/zolk-2" -f DXT1 --mips all "${sources[@]}"; }
each() {  # name, command words before the input and output
  local name=$1
  shift
  for source in "${sources[@]}"; do
    "$@" "$source" "$work/$name/$(basename "${source%.png}").dds" >/dev/null 2>&1
  done
}
nvtt() { each nvcompress nvcompress -bc1; }
nvtt_fast() { each nvcompress-fast nvcompress -fast -bc1; }
imagemagick() {
  local source
  for source in "${sources[@]}"; do
    $magick "$source" -define dds:compression=dxt1 -define dds:mipmaps=32 \
      "$work/imagemagick/$(basename "${source%.png}").dds"
  done
}

run zolk-1 zolk_one
run zolk-2 zolk_two
run nvcompress nvtt
run nvcompress-fast nvtt_fast
run imagemagick imagemagick

printf '\n%-16s %9s %10s %9s %10s %10s\n' tool "wall (s)" "vs zolk-1" "CPU (s)" "vs zolk-1" "PSNR (dB)"
for name in zolk-1 zolk-2 nvcompress nvcompress-fast imagemagick; do
  printf '%-16s %9.2f %9.2fx %9.2f %9.2fx %10.2f\n' "$name" "${took[$name]}" \
    "$(echo "${took[$name]} / ${took[zolk-1]}" | bc -l)" "${cpu[$name]}" \
    "$(echo "${cpu[$name]} / ${cpu[zolk-1]}" | bc -l)" "${psnr[$name]}"
done
echo
echo "zolk on two workers: $(printf '%.2f' "$(echo "${took[zolk-1]} / ${took[zolk-2]}" | bc -l)")x the speed of one" \
  "(load average $(cut -d' ' -f1 /proc/loadavg) on $(nproc) processors)"
