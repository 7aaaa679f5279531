# Test servers, sourced by scripts/test.sh (and handy by hand):
#   . scripts/servers.sh; start_servers; ...; stop_servers
# start_servers exports DISPLAY (an Xvfb screen), PULSE_SERVER and
# XDG_RUNTIME_DIR (a private sound server speaking the PulseAudio protocol:
# a null sink "plinkett_sink" as the default output, which the program plays
# into and whose monitor the tests listen to, and a microphone "plinkett_mic"
# of its own, the monitor of a second null sink "plinkett_tone" into which only
# the tests play their tone), PLINKETT_TEST_SINK / PLINKETT_TEST_MIC /
# PLINKETT_TEST_TONE_SINK, XDG_DATA_HOME (a fresh folder: the program under
# test keeps its user folder there, never in the family's) and XDG_CACHE_HOME
# (likewise for its art cache). stop_servers removes them all.
#
# The sound server is of the kind the machine has (PLINKETT_SOUND_SERVER
# chooses): a PulseAudio daemon, or where PipeWire is the desktop's sound
# server (and PulseAudio is not installed beside it) a PipeWire of its own
# with its session manager and its PulseAudio server. Either way it runs in
# the private runtime folder and touches no device of the machine.

start_servers() {
  SERVERS_DIR=$(mktemp -d /tmp/plinkett-servers.XXXXXX)
  export XDG_RUNTIME_DIR=$SERVERS_DIR/runtime
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  export XDG_DATA_HOME=$SERVERS_DIR/data
  mkdir -p "$XDG_DATA_HOME"
  # The program's art cache too: a test run never reads or replaces the one
  # in the user's own cache folder (nor another run's).
  export XDG_CACHE_HOME=$SERVERS_DIR/cache
  mkdir -p "$XDG_CACHE_HOME"

  # Xvfb picks a free display itself and names it once it takes connections:
  # two test runs starting at once never share one screen (a display chosen
  # here by looking for lock files could be taken by the other run meanwhile).
  Xvfb -displayfd 3 -screen 0 ${PLINKETT_TEST_SCREEN:-1024x768x24} -nolisten tcp \
    3>"$SERVERS_DIR/display" >"$SERVERS_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local d=
  for _ in $(seq 200); do d=$(head -1 "$SERVERS_DIR/display" 2>/dev/null) && [ -n "$d" ] && break; sleep 0.05; done
  [ -n "$d" ] || echo "warning: Xvfb did not start" >&2
  export DISPLAY=:$d

  export PLINKETT_TEST_SINK=plinkett_sink PLINKETT_TEST_MIC=plinkett_mic PLINKETT_TEST_TONE_SINK=plinkett_tone
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse.sock
  if [ -z "${PLINKETT_SOUND_SERVER:-}" ]; then
    if command -v pulseaudio >/dev/null 2>&1; then
      PLINKETT_SOUND_SERVER=pulseaudio
    elif command -v pipewire >/dev/null 2>&1 && command -v pipewire-pulse >/dev/null 2>&1 \
         && command -v wireplumber >/dev/null 2>&1; then
      PLINKETT_SOUND_SERVER=pipewire
    else
      echo "warning: no sound server for the tests (scripts/deps.sh test installs one)" >&2
      PLINKETT_SOUND_SERVER=pulseaudio
    fi
  fi
  export PLINKETT_SOUND_SERVER
  start_pulse
}

stop_servers() {
  stop_pulse
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${SERVERS_DIR:-}" ] && rm -rf "$SERVERS_DIR"
  return 0
}

# The sound server alone, for tests that take it away and bring it back
# (XDG_RUNTIME_DIR, PULSE_SERVER and PLINKETT_SOUND_SERVER as start_servers
# exported them).
start_pulse() {
  # The server keeps its state (default devices, volumes, its cookie) under
  # its own home here, never in the user's: the desktop's sound settings stay
  # as they were.
  local home=$XDG_RUNTIME_DIR/../pulse-home
  mkdir -p "$home"
  if [ "${PLINKETT_SOUND_SERVER:-pulseaudio}" = pipewire ]; then
    start_pipewire "$home"
  else
    HOME=$home XDG_CONFIG_HOME=$home/.config PULSE_STATE_PATH=$home/state \
    pulseaudio --daemonize=yes --system=no --exit-idle-time=-1 --disallow-exit -n \
      --use-pid-file=yes --log-target=file:"$XDG_RUNTIME_DIR/../pulse.log" \
      --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse.sock auth-anonymous=1" \
      >/dev/null 2>&1 || echo "warning: PulseAudio did not start" >&2
  fi
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl load-module module-null-sink sink_name="$PLINKETT_TEST_SINK" rate=48000 >/dev/null
  pactl load-module module-null-sink sink_name="$PLINKETT_TEST_TONE_SINK" rate=48000 >/dev/null
  pactl load-module module-remap-source master="$PLINKETT_TEST_TONE_SINK.monitor" \
    source_name="$PLINKETT_TEST_MIC" >/dev/null
  pactl set-default-sink "$PLINKETT_TEST_SINK" 2>/dev/null || true
  pactl set-default-source "$PLINKETT_TEST_MIC" 2>/dev/null || true
  # A null sink with no client may hold back its monitor's first data for up
  # to 2 s: keep one low-latency client attached to each (it ends with the server).
  local sink
  for sink in "$PLINKETT_TEST_SINK" "$PLINKETT_TEST_TONE_SINK"; do
    pacat --raw --latency-msec=20 --device="$sink" /dev/zero >/dev/null 2>&1 &
  done
}

# PipeWire, its session manager (linking streams to the default devices) and
# its PulseAudio server, each with its pid in the runtime folder. The session
# manager watches no device of the machine (sound cards, cameras, Bluetooth)
# and will not run without a session bus: the three get a message bus of their
# own, never the desktop's.
start_pipewire() {
  local home=$1 conf=$1/.config/wireplumber
  mkdir -p "$conf/main.lua.d" "$conf/bluetooth.lua.d"
  printf 'alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n' \
    >"$conf/main.lua.d/99-plinkett-tests.lua"
  printf 'bluez_monitor.enabled = false\n' >"$conf/bluetooth.lua.d/99-plinkett-tests.lua"
  local p log=$XDG_RUNTIME_DIR/../pipewire.log bus=unix:path=$XDG_RUNTIME_DIR/bus
  for p in dbus-daemon pipewire wireplumber pipewire-pulse; do
    local argv=("$p")
    [ "$p" = dbus-daemon ] && argv+=(--session --address="$bus" --nofork --nopidfile)
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/state \
    DBUS_SESSION_BUS_ADDRESS=$bus DISPLAY= \
      "${argv[@]}" >>"$log" 2>&1 </dev/null &
    echo $! >"$XDG_RUNTIME_DIR/$p.pid"
    case $p in
      dbus-daemon) for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.05; done ;;
      pipewire) for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done ;;
    esac
  done
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.05; done
  [ -S "$XDG_RUNTIME_DIR/pulse/native" ] || echo "warning: PipeWire's PulseAudio server did not start" >&2
  ln -sfn pulse/native "$XDG_RUNTIME_DIR/pulse.sock"
}

# Ends the sound server; with "crash", kills it outright as a crash would.
stop_pulse() {
  if [ "${PLINKETT_SOUND_SERVER:-pulseaudio}" = pipewire ]; then
    local p pid sig=TERM
    [ "${1:-}" = crash ] && sig=KILL
    for p in pipewire-pulse wireplumber pipewire dbus-daemon; do
      pid=$(cat "$XDG_RUNTIME_DIR/$p.pid" 2>/dev/null) || continue
      kill -s $sig "$pid" 2>/dev/null
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      rm -f "$XDG_RUNTIME_DIR/$p.pid"
    done
    rm -f "$XDG_RUNTIME_DIR/pulse.sock"
  elif [ "${1:-}" = crash ]; then
    local pid
    pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null) && kill -9 "$pid" 2>/dev/null
    for _ in $(seq 100); do [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    rm -f "$XDG_RUNTIME_DIR/pulse/pid"
  else
    pactl exit >/dev/null 2>&1 || pulseaudio --kill >/dev/null 2>&1 || true
  fi
  return 0
}
