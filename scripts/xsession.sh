# An X server of a script's own for running the real program: Xvfb started on a display number
# it picks itself (-displayfd, so that runs never share one), windows found by their names, and
# the setup dialog answered with xdotool. Sourced by the end-to-end tests, the soak and the
# start-up benchmark; it defines functions and sets nothing else until they are called.
#
#   xsession_start SIZE [XVFB ARGS...]   starts Xvfb with a SIZE screen (640x480) at 24 bits,
#                                        exports DISPLAY, sets XSESSION_PID; 1 when it does not
#                                        answer (the reason in XSESSION_ERROR)
#   xsession_stop                        ends that Xvfb, if it is running
#   xsession_find_window NAME            prints "ID GEOMETRY" of the first window named exactly
#                                        NAME, nothing if there is none
#   xsession_wait_window NAME SECONDS PID
#                                        waits for that window and sets XSESSION_FOUND to its
#                                        "ID GEOMETRY"; 1 after SECONDS, 2 when process PID ended
#   xsession_shown ID                    0 when the window is mapped (listed is not yet shown:
#                                        keys sent before are lost)
#   xsession_keys ID KEYS...             focuses the window and types the keys, 60 ms apart
#
# The setup dialog's window is named "Nimbrel"; from its mode list, Tab goes to the aspect list,
# Fullscreen, Loop, Anti-alias and Exit, space toggles, and Return is Run.

XSESSION_PID=""
XSESSION_FOUND=""
XSESSION_ERROR=""
readonly XSESSION_DIALOG="Nimbrel"

xsession_start() {
  local size=$1
  shift
  local fdfile logfile
  fdfile=$(mktemp)
  logfile=$(mktemp)
  # -noreset: by default the server resets whenever its last client leaves, and before the
  # program connects the only clients are the xwininfo probes. A connection made while such a
  # reset runs is closed by the server, so the program found no display and ended before its
  # dialog, now and then, on a loaded machine.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$fdfile" 2>"$logfile" &
  XSESSION_PID=$!
  local _
  for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$fdfile" ]; then
    XSESSION_ERROR="Xvfb did not start: $(cat "$logfile")"
    rm -f "$fdfile" "$logfile"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile" "$logfile"
  for _ in $(seq 50); do
    xwininfo -root >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  XSESSION_ERROR="Xvfb on $DISPLAY does not answer"
  return 1
}

xsession_stop() {
  if [ -n "$XSESSION_PID" ]; then
    kill -TERM "$XSESSION_PID" 2>/dev/null
    wait "$XSESSION_PID" 2>/dev/null
    XSESSION_PID=""
  fi
  return 0
}

xsession_find_window() {
  xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": " |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $1, $i; exit } }'
}

xsession_wait_window() {
  local name=$1 seconds=$2 pid=$3 _
  XSESSION_FOUND=""
  for _ in $(seq $(( seconds * 10 ))); do
    XSESSION_FOUND=$(xsession_find_window "$name")
    [ -n "$XSESSION_FOUND" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 2
    sleep 0.1
  done
  return 1
}

xsession_shown() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

xsession_keys() {
  local id=$1
  shift
  timeout 10 xdotool windowfocus --sync "$id" key --delay 60 "$@"
}
