#!/usr/bin/env bash
# scripts/farm.sh end to end, with the lossless codec so that the joined video can be compared
# frame for frame with one run of the whole range:
#   local  two local workers, three parts; a second run with one part removed makes that part
#          alone and skips the others
#   ssh    the parts over ssh to this machine's loopback: an sshd of the test's own on a free port
#          of 127.0.0.1, with a host key and a client key made for the test; everything it made is
#          removed at the end. A part that cannot come back (a folder of its name is in the way)
#          fails the farm before the join and stays on the host; the next run fetches it.
# Both use an output, and so a parts folder, and a package whose names hold a space, quotes and
# a dollar sign.
# Usage: farm_test.sh local|ssh CAPTURE (run in the build folder, where the package lies)
set -euo pipefail
mode=${1:?usage: farm_test.sh local|ssh CAPTURE}
capture=$(realpath "${2:?usage: farm_test.sh local|ssh CAPTURE}")
root=$(cd "$(dirname "$0")/../.." && pwd)
data=$(pwd)/datafile.dat
work=$(mktemp -d)
# parallel keeps its notes (the hosts it has seen) here, not in the user's home.
export PARALLEL_HOME="$work/parallel"
mkdir -p "$PARALLEL_HOME"
sshd_pid=""
made_privsep=""
cleanup() {
  # The hosts' folder of the farm, if a failure left it (its name is in the farm's log).
  local farmdir
  farmdir=$(grep -ho 'ondrisk-farm-[0-9a-f]*' "$work"/log* 2>/dev/null | head -n1 || true)
  [ -n "$farmdir" ] && rm -rf "${HOME:?}/$farmdir"
  if [ -n "$sshd_pid" ]; then kill "$sshd_pid" 2>/dev/null || true; wait "$sshd_pid" 2>/dev/null || true; fi
  [ -n "$made_privsep" ] && rmdir /run/sshd 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# Names a shell or rsync would take apart if they were quoted wrongly anywhere on the way.
hostile="$work/sp ace 'q\"\$HOME"
mkdir -p "$hostile"
ln -s "$data" "$hostile/data file.dat"
range=(--size 64x36 --fps 30 --from 20s --to 21.5s --codec ffv1 --data "$hostile/data file.dat")
out="$hostile/o'ut \$x.mkv"
frames() { ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#'; }

"$capture" "${range[@]}" -o "$work/one.mkv" 2>/dev/null
want=$(frames "$work/one.mkv")
[ "$(echo "$want" | grep -c '^0,')" -eq 45 ] || fail "the single run has not 45 frames"

case "$mode" in
  local)
    bash "$root/scripts/farm.sh" --capture "$capture" -j 2 -n 3 -o "$out" -- "${range[@]}" 2>"$work/log" ||
      { cat "$work/log"; fail "the farm failed"; }
    [ "$(frames "$out")" = "$want" ] || fail "the joined video differs from one run (video and sound)"
    [ ! -e "$out.parts" ] || fail "the parts are left after the join"
    # An interrupted farm: parts 1 and 3 are there, part 2 is not; only part 2 is made again.
    mkdir "$work/parts"
    for k in 1 3; do
      "$capture" "${range[@]}" --part "$k/3" -o "$work/parts/farm.part$k-of-3.mkv" 2>/dev/null
    done
    bash "$root/scripts/farm.sh" --capture "$capture" -j 2 -n 3 --parts-dir "$work/parts" \
      -o "$work/farm.mkv" -- "${range[@]}" 2>"$work/log" || { cat "$work/log"; fail "the resumed farm failed"; }
    grep -q "part 1/3 is done" "$work/log" && grep -q "part 3/3 is done" "$work/log" || fail "whole parts were not skipped"
    grep -q "1 of 3 parts to make" "$work/log" || { cat "$work/log"; fail "the missing part was not made alone"; }
    [ "$(frames "$work/farm.mkv")" = "$want" ] || fail "the resumed farm's video differs from one run"
    ;;
  ssh)
    command -v sshd >/dev/null || [ -x /usr/sbin/sshd ] || { echo "no sshd: skipped"; exit 77; }
    command -v rsync >/dev/null || { echo "no rsync: skipped"; exit 77; }
    ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
    ssh-keygen -q -t ed25519 -N '' -f "$work/clientkey"
    cp "$work/clientkey.pub" "$work/authorized_keys"
    chmod 600 "$work/authorized_keys"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat >"$work/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $work/hostkey
AuthorizedKeysFile $work/authorized_keys
PidFile $work/sshd.pid
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
AllowUsers $(id -un)
EOF
    if [ ! -d /run/sshd ]; then
      mkdir /run/sshd 2>/dev/null || { echo "sshd needs /run/sshd, which only root can make: skipped"; exit 77; }
      made_privsep=1
    fi
    /usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
    sshd_pid=$!
    login="ssh -i $work/clientkey -p $port -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null"
    login+=" -o BatchMode=yes -o LogLevel=ERROR -o IdentitiesOnly=yes $(id -un)@127.0.0.1"
    for _ in $(seq 50); do $login true 2>/dev/null && break; sleep 0.1; done
    $login true || { cat "$work/sshd.log"; fail "cannot log in to the test's sshd"; }
    # The hosts' folder of the farm (in the login folder, here this user's home), which the farm
    # names: gone once the video is joined.
    bash "$root/scripts/farm.sh" --capture "$capture" -j 2 -n 2 -S "$login" -o "$out" -- "${range[@]}" \
      2>"$work/log" || { cat "$work/log"; fail "the farm over ssh failed"; }
    [ "$(frames "$out")" = "$want" ] || fail "the video joined from ssh workers differs from one run"
    [ ! -e "$out.parts" ] || fail "the parts are left after the join"
    farmdir=$(grep -o 'ondrisk-farm-[0-9a-f]*' "$work/log" | head -n1)
    [ -n "$farmdir" ] || { cat "$work/log"; fail "the farm does not name the hosts' folder"; }
    [ ! -e "$HOME/$farmdir" ] || fail "the hosts' folder $farmdir is left"

    # Part 2 cannot come back: a folder of its name, not empty, is in its place in the parts
    # folder. The farm fails before the join, and the host keeps the part.
    rm -f "$out"
    mkdir -p "$out.parts/part2-of-2.mkv/in the way"
    if bash "$root/scripts/farm.sh" --capture "$capture" -j 2 -n 2 -S "$login" -o "$out" -- "${range[@]}" \
      2>"$work/log"; then
      cat "$work/log"; fail "the farm succeeded without part 2"
    fi
    grep -q "part 2/2 did not come back" "$work/log" || { cat "$work/log"; fail "the missing part was not named"; }
    grep -q "joining" "$work/log" && fail "the farm joined without part 2"
    [ ! -e "$out" ] || fail "a video was written without part 2"
    [ -s "$HOME/$farmdir/part2-of-2.mkv" ] || { cat "$work/log"; fail "the host did not keep part 2"; }
    # Out of the way, the next run fetches it without making it again, and joins.
    rm -rf "$out.parts/part2-of-2.mkv"
    bash "$root/scripts/farm.sh" --capture "$capture" -j 2 -n 2 -S "$login" -o "$out" -- "${range[@]}" \
      2>"$work/log" || { cat "$work/log"; fail "the farm run after the missing part failed"; }
    grep -q "part 1/2 is done" "$work/log" || { cat "$work/log"; fail "part 1 was made again"; }
    grep -q "part 2/2 was made here before" "$work/log" || { cat "$work/log"; fail "part 2 was made again"; }
    [ "$(frames "$out")" = "$want" ] || fail "the video joined after fetching part 2 differs from one run"
    [ ! -e "$HOME/$farmdir" ] || fail "the hosts' folder $farmdir is left after the second run"
    ;;
  *) fail "mode is local or ssh" ;;
esac
echo "farm ($mode): the joined video equals one run"
