#!/usr/bin/env bash
# Starts a private X server with two 1280 × 1024 monitors side by side (at 0,0 and at 1280,0) and
# prints its process id; stop it with kill. Xvfb cannot do this (with +xinerama both heads sit at the
# origin), so this is Xorg with its dummy driver and a 2560 × 1024 virtual screen split by xrandr.
# Usage: x_two_monitors.sh :N
set -euo pipefail
display=${1:?usage: x_two_monitors.sh :N}
for tool in Xorg xrandr; do
  command -v "$tool" >/dev/null || {
    echo "x_two_monitors: $tool is missing (Debian packages xserver-xorg-core," \
      "xserver-xorg-video-dummy, x11-xserver-utils)" >&2
    exit 2
  }
done

dir=$(mktemp -d /tmp/quill-x-two-monitors.XXXXXX)
cat >"$dir/xorg.conf" <<'CONF'
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2560 1024
  EndSubSection
EndSection
CONF
Xorg "$display" -noreset -nolisten tcp -config "$dir/xorg.conf" -logfile "$dir/xorg.log" \
  >/dev/null 2>&1 &
pid=$!
fail() {
  echo "x_two_monitors: $1 (server log: $dir/xorg.log)" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

export DISPLAY=$display
# The server answers once it has set up its screen; give up after ten seconds.
for _ in $(seq 100); do
  xrandr >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || fail "Xorg ended before it answered"
  sleep 0.1
done
xrandr >/dev/null 2>&1 || fail "Xorg did not answer on $display within 10 s"

mode=1280x1024_quill
xrandr --newmode "$mode" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync &&
  xrandr --addmode DUMMY0 "$mode" && xrandr --addmode DUMMY1 "$mode" &&
  xrandr --output DUMMY0 --mode "$mode" --pos 0x0 --primary \
    --output DUMMY1 --mode "$mode" --pos 1280x0 || fail "xrandr could not set up the two outputs"
# GDK reads only the server's current configuration; one full query makes the server publish the
# new monitors, without which a client may still see a single one.
xrandr --listmonitors | grep -q '^Monitors: 2$' || fail "the server does not list two monitors"
# The server has read its configuration; its log is kept only when it failed to start.
rm -rf "$dir"
echo "$pid"
