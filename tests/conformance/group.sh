# The conformance group, sourced by tests/wine/run.sh: every probe run on our
# layer and on Windows under Wine, and the two outputs compared (compare.sh,
# with the differences listed in differences.md). From the environment:
# HOST_PROBES and WINE_PROBES, the folders of the two builds' probes.

conformance_here=$here/../conformance
readonly CONFORMANCE_PROBES="windows_probe messages_probe system_probe"
# The ways the session-end probe answers the query.
readonly SESSION_ANSWERS="true false close"

# host_probe NAME [ENV...]: the host build of a probe, headless, in a home of
# its own (its registry hive lives there).
host_probe() {
  local name=$1; shift
  env HOME="$run_dir/home" XDG_RUNTIME_DIR="$run_dir/runtime" XDG_CONFIG_HOME="$run_dir/home/.config" \
    PORT_DISPLAY=headless "$@" "$HOST_PROBES/$name"
}

# The end of the session, answered each way: the probe is started, says
# "ready", and the session ends (SIGTERM on the host, as a logout sends, to
# the probe on the X server, whose display watches the signals;
# `wineboot --end-session` under Wine). Whether the process then ends, and
# how, is written down as the probe's last line.
session_case() {
  local side=$1 answer=$2 out=$3 pid
  : >"$out.part"
  if [ "$side" = host ]; then
    # A simple command, so that $! is the probe itself (env executes it).
    env HOME="$run_dir/home" XDG_RUNTIME_DIR="$run_dir/runtime" XDG_CONFIG_HOME="$run_dir/home/.config" \
      PORT_DISPLAY=x11 PROBE_SESSION="$answer" "$HOST_PROBES/messages_probe" >"$out.part" 2>>"$run_dir/probe.log" &
  else
    PROBE_SESSION=$answer wine "$WINE_PROBES/messages_probe.exe" >"$out.part" 2>>"$run_dir/probe.log" &
  fi
  pid=$!
  for _ in $(seq 200); do grep -q 'ready' "$out.part" 2>/dev/null && break; sleep 0.05; done
  if [ "$side" = host ]; then kill -TERM "$pid"; else timeout 30 wineboot --end-session >/dev/null 2>&1 || true; fi
  wait_exit "$pid"
  if [ "$exit_code" = running ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  { tr -d '\r' <"$out.part" | sed "s/^session:/session-$answer:/"
    echo "session-$answer: process after the session's end: $( [ "$exit_code" = running ] && echo running || echo "ended, exit code $exit_code")"
  } >>"$out"
  rm -f "$out.part"
}

group_conformance() {
  [ -n "${HOST_PROBES:-}" ] && [ -x "$HOST_PROBES/windows_probe" ] || skip "the host probes are missing (HOST_PROBES)"
  [ -n "${WINE_PROBES:-}" ] && [ -f "$WINE_PROBES/windows_probe.exe" ] ||
    skip "the Windows probes are missing: build the win32 preset first"
  mkdir -p "$run_dir/home" "$run_dir/runtime" "$run_dir/out"
  chmod 700 "$run_dir/runtime"
  local probe
  for probe in $CONFORMANCE_PROBES; do
    host_probe "$probe" >"$run_dir/out/$probe.host" 2>>"$run_dir/probe.log" ||
      echo "$probe: exit code $?" >>"$run_dir/out/$probe.host"
    timeout 120 wine "$WINE_PROBES/$probe.exe" 2>>"$run_dir/probe.log" | tr -d '\r' >"$run_dir/out/$probe.wine" ||
      echo "$probe: exit code $?" >>"$run_dir/out/$probe.wine"
  done
  # The registry probe's scratch key goes again.
  wine reg delete 'HKCU\Software\QuorvaneConformanceProbe' /f >/dev/null 2>&1 || true
  local answer
  for answer in $SESSION_ANSWERS; do
    session_case host "$answer" "$run_dir/out/session.host"
    session_case wine "$answer" "$run_dir/out/session.wine"
  done
  for probe in $CONFORMANCE_PROBES session; do
    echo "== $probe"
    if "$conformance_here/compare.sh" "$run_dir/out/$probe.host" "$run_dir/out/$probe.wine" \
      "$conformance_here/differences.md"; then
      pass "$probe: the layer and Windows agree"
    else
      fail "$probe: the layer and Windows differ (outputs in $run_dir/out)"
    fi
  done
}
