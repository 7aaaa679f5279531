# Test servers, sourced by scripts/test.sh (and handy by hand):
#   . scripts/servers.sh; start_servers; ...; stop_servers
# start_servers exports DISPLAY (an Xvfb screen), PULSE_SERVER and
# XDG_RUNTIME_DIR (a private PulseAudio with a null sink "plinkett_sink" as the
# default output and its monitor remapped as the default microphone
# "plinkett_mic"), PLINKETT_TEST_SINK / PLINKETT_TEST_MIC, and XDG_DATA_HOME
# (a fresh folder: the program under test keeps its user folder there, never
# in the family's). stop_servers removes them all.

start_servers() {
  SERVERS_DIR=$(mktemp -d /tmp/plinkett-servers.XXXXXX)
  export XDG_RUNTIME_DIR=$SERVERS_DIR/runtime
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  export XDG_DATA_HOME=$SERVERS_DIR/data
  mkdir -p "$XDG_DATA_HOME"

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

  export PLINKETT_TEST_SINK=plinkett_sink PLINKETT_TEST_MIC=plinkett_mic
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse.sock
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
# (XDG_RUNTIME_DIR and PULSE_SERVER as start_servers exported them).
start_pulse() {
  # The daemon keeps its state (default devices, volumes, its cookie) under
  # its own home here, never in the user's: the desktop's sound settings stay
  # as they were.
  local pulse_home=$XDG_RUNTIME_DIR/../pulse-home
  mkdir -p "$pulse_home"
  HOME=$pulse_home XDG_CONFIG_HOME=$pulse_home/.config PULSE_STATE_PATH=$pulse_home/state \
  pulseaudio --daemonize=yes --system=no --exit-idle-time=-1 --disallow-exit -n \
    --use-pid-file=yes --log-target=file:"$XDG_RUNTIME_DIR/../pulse.log" \
    --load="module-null-sink sink_name=$PLINKETT_TEST_SINK rate=48000" \
    --load="module-remap-source master=$PLINKETT_TEST_SINK.monitor source_name=$PLINKETT_TEST_MIC" \
    --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse.sock auth-anonymous=1" \
    >/dev/null 2>&1 || echo "warning: PulseAudio did not start" >&2
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl set-default-sink "$PLINKETT_TEST_SINK" 2>/dev/null || true
  pactl set-default-source "$PLINKETT_TEST_MIC" 2>/dev/null || true
  # A null sink with no client may hold back its monitor's first data for up
  # to 2 s: keep one low-latency client attached (it ends with the server).
  pacat --raw --latency-msec=20 /dev/zero >/dev/null 2>&1 &
  PACAT_PID=$!
}

# Ends the sound server; with "crash", kills it outright as a crash would.
stop_pulse() {
  if [ "${1:-}" = crash ]; then
    local pid
    pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null) && kill -9 "$pid" 2>/dev/null
    for _ in $(seq 100); do [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    rm -f "$XDG_RUNTIME_DIR/pulse/pid"
  else
    [ -n "${PACAT_PID:-}" ] && kill "$PACAT_PID" 2>/dev/null || true
    pactl exit >/dev/null 2>&1 || pulseaudio --kill >/dev/null 2>&1 || true
  fi
  return 0
}
