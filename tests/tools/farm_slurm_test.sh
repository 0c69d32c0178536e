#!/usr/bin/env bash
# scripts/farm-slurm.sh on a one-node Slurm started by the test: munged with a key of its own on a
# socket of its own, slurmctld and slurmd on free ports of 127.0.0.1 with their state in a
# temporary folder. The parts run as an array, the join after them; the joined video (FFV1)
# equals one run. Everything it started is stopped and everything it made removed at the end.
# Usage: farm_slurm_test.sh CAPTURE (run as root in the build folder, where the package lies)
set -euo pipefail
capture=$(realpath "${1:?usage: farm_slurm_test.sh CAPTURE}")
root=$(cd "$(dirname "$0")/../.." && pwd)
data=$(pwd)/datafile.dat
for p in munged mungekey slurmctld slurmd sbatch; do
  command -v "$p" >/dev/null || [ -x "/usr/sbin/$p" ] || { echo "no $p: skipped"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "a one-node Slurm runs here as root: skipped"; exit 77; }
PATH=$PATH:/usr/sbin
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do echo "== $f"; tail -5 "$f"; done >&2; exit 1; }
freeport() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

mkdir -p "$work/munge" "$work/state" "$work/spool"
chmod 711 "$work/munge"
mungekey --create --keyfile="$work/munge/key" 2>/dev/null
munged --foreground --force --socket="$work/munge/socket" --key-file="$work/munge/key" \
  --pid-file="$work/munge/pid" --log-file="$work/munged.log" --seed-file="$work/munge/seed" 2>>"$work/munged.log" &
pids+=($!)
node=$(hostname -s)
cat >"$work/slurm.conf" <<EOF
ClusterName=ondrisk-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(freeport)
SlurmdPort=$(freeport)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
NodeName=$node NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$work/slurm.conf"
slurmctld -D -i -f "$SLURM_CONF" 2>>"$work/slurmctld.log" &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$node" 2>>"$work/slurmd.log" &
pids+=($!)
for _ in $(seq 100); do sinfo -h -o %T 2>/dev/null | grep -qE '^idle' && break; sleep 0.2; done
sinfo -h -o %T 2>/dev/null | grep -qE '^idle' || fail "the one-node Slurm did not come up"

range=(--size 64x36 --fps 30 --from 20s --to 21s --codec ffv1 --data "$data")
"$capture" "${range[@]}" -o "$work/one.mkv" 2>/dev/null
out=$(bash "$root/scripts/farm-slurm.sh" --capture "$capture" -n 3 -o "$work/farm.mkv" -- "${range[@]}") ||
  fail "farm-slurm.sh failed"
echo "$out"
for _ in $(seq 600); do
  [ -z "$(squeue -h 2>/dev/null)" ] && break
  sleep 0.5
done
[ -s "$work/farm.mkv" ] || fail "no joined video"
frames() { ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#'; }
[ "$(frames "$work/farm.mkv")" = "$(frames "$work/one.mkv")" ] || fail "the video joined on Slurm differs from one run"
echo "farm (slurm): the joined video equals one run"
