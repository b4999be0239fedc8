#!/usr/bin/env bash
# The window with a real input method: runs the RealInputMethodTest cases of
# the UI test program in an X server of its own (Xvfb) with IBus and its Mozc
# engine, typing and clicking through the X server (xdotool).
#
#   tests/ui/real_input_method.sh PATH/TO/kv_ui_tests
#
# Exits 77 (the test's skip code in ctest) when a tool or the engine is
# missing. Everything runs as an ordinary user (nobody when started as
# root) with its own home in a temporary folder, in a session of its own:
# at the end every process of that session is ended and the folder removed.
set -euo pipefail

SKIP=77
if [ "${1:-}" = "--session" ]; then
  # Inside the private session bus: the input method, then the tests.
  work=$2
  bin=$3
  ibus-daemon --xim=false --panel=disable --replace >"$work/ibus.log" 2>&1 &
  gdbus wait --session --timeout 10 org.freedesktop.IBus
  engine=""
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    ibus engine mozc-jp >/dev/null 2>&1 || true
    engine=$(ibus engine 2>/dev/null || true)
    [ "$engine" = "mozc-jp" ] && break
    sleep 0.2
  done
  if [ "$engine" != "mozc-jp" ]; then
    echo "IBus did not take the Mozc engine" >&2
    exit 1
  fi
  QT_QPA_PLATFORM=xcb QT_IM_MODULE=ibus KV_REAL_INPUT_METHOD=ibus \
    "$bin" --gtest_filter='Readings/RealInputMethodTest.*'
  exit $?
fi

if [ "${1:-}" = "--user" ]; then
  # As the ordinary user, as the leader of a new session.
  work=$2
  bin=$3
  ps -o sid= -p $$ | tr -d ' ' >"$work/sid"
  mkfifo "$work/display"
  exec 5<>"$work/display"
  Xvfb -displayfd 5 -nolisten tcp -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
  if ! read -r -t 10 -u 5 display; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$display"
  exec dbus-run-session -- bash "$0" --session "$work" "$bin"
fi

bin=${1:?usage: real_input_method.sh PATH/TO/kv_ui_tests}
for tool in Xvfb xdotool ibus-daemon ibus dbus-run-session gdbus setsid ps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (xvfb, xdotool, ibus, ibus-mozc)"
    exit $SKIP
  fi
done
if [ ! -e /usr/share/ibus/component/mozc.xml ]; then
  echo "SKIP: the IBus Mozc engine is not installed (ibus-mozc)"
  exit $SKIP
fi
if [ "$(id -u)" -eq 0 ] && ! command -v runuser >/dev/null 2>&1; then
  echo "SKIP: runuser is missing to run the input method as an ordinary user"
  exit $SKIP
fi

work=$(mktemp -d)
sid=""
cleanup() {
  if [ -s "$work/sid" ]; then sid=$(cat "$work/sid"); fi
  if [ -n "$sid" ]; then
    # Every process of the session: the X server, the buses, the input
    # method and the engine's converter, which leaves its parent.
    for signal in TERM KILL; do
      pids=$(ps -e -o pid=,sid= | awk -v s="$sid" '$2 == s { print $1 }')
      [ -z "$pids" ] && break
      kill -s "$signal" $pids 2>/dev/null || true
      for _ in $(seq 50); do
        pids=$(ps -e -o pid=,sid= | awk -v s="$sid" '$2 == s { print $1 }')
        [ -z "$pids" ] && break
        sleep 0.1
      done
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home/.config/mozc" "$work/run" "$work/tmp"
chmod 700 "$work/run"
# Mozc starts in its kana mode (not direct input) in every new field.
cat >"$work/home/.config/mozc/ibus_config.textproto" <<'CONFIG'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
CONFIG
cp "$bin" "$work/kv_ui_tests"
cp "$0" "$work/real_input_method.sh"
chmod 755 "$work" "$work/kv_ui_tests"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work"
  as_user=(runuser -u nobody --)
fi
status=0
timeout -k 5 150 "${as_user[@]}" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" \
  TMPDIR="$work/tmp" GSETTINGS_BACKEND=memory \
  setsid --wait bash "$work/real_input_method.sh" --user "$work" "$work/kv_ui_tests" || status=$?
exit $status
