#!/usr/bin/env bash
# A private CUPS scheduler for the printing tests, run as the current user:
# its configuration, spool, logs and socket live in one folder, and its only
# queue writes every job, unchanged, into a file in that folder.
#
#   cups-fixture.sh start DIR   prints CUPS_SERVER=<socket> once it answers
#   cups-fixture.sh queue DIR NAME
#                               adds a queue NAME that writes each job into
#                               DIR/out/NAME.pdf and prints that file name;
#                               a test that stops or removes a queue uses one
#                               of its own, so tests run in any order
#   cups-fixture.sh stop DIR
set -euo pipefail
cmd=${1:?start, queue or stop}
dir=${2:?folder}
here=$(cd "$(dirname "$0")" && pwd)

add_queue() {
  CUPS_SERVER="$dir/cups.sock" lpadmin -p "$1" -E -v "file://$dir/out/$1.pdf" \
    -P "$here/test-printer.ppd" \
    -o media-default=iso_a4_210x297mm -o PageSize=A4 2>"$dir/log/lpadmin.err" || { cat "$dir/log/lpadmin.err" >&2; exit 1; }
}

case "$cmd" in
start)
  cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
  [ -x "$cupsd" ] || { echo "cupsd is not installed" >&2; exit 77; }
  mkdir -p "$dir"/{conf/ppd,spool/tmp,cache,state/certs,log,out}
  chmod 0700 "$dir"
  sock="$dir/cups.sock"
  # As root the scheduler insists on handing its filters to an unprivileged
  # account; as anyone else it runs everything as that user.
  if [ "$(id -u)" -eq 0 ]; then
    user=lp; group=lp; sysgroup=root
    chmod 0755 "$dir"; chmod 0777 "$dir/out" "$dir/spool/tmp"
  else
    user=$(id -un); group=$(id -gn); sysgroup=$group
  fi
  cat >"$dir/conf/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
MaxLogSize 0
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$dir/conf/cups-files.conf" <<CONF
User $user
Group $group
SystemGroup $sysgroup
FileDevice Yes
Sandboxing Relaxed
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
CONF
  # In the foreground of its own session, so the pid is the scheduler's and
  # nothing of it survives a stop.
  setsid "$cupsd" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" \
    </dev/null >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 100); do
    [ -S "$sock" ] && CUPS_SERVER=$sock lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! CUPS_SERVER=$sock lpstat -r >/dev/null 2>&1; then
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  CUPS_SERVER=$sock lpadmin -p velmora-test -E -v "file://$dir/out/job.pdf" \
    -P "$here/test-printer.ppd" \
    -o media-default=iso_a4_210x297mm -o PageSize=A4 2>"$dir/log/lpadmin.err" || { cat "$dir/log/lpadmin.err" >&2; exit 1; }
  echo "CUPS_SERVER=$sock"
  ;;
queue)
  name=${3:?queue name}
  [[ $name =~ ^[A-Za-z0-9_-]+$ ]] || { echo "bad queue name: $name" >&2; exit 2; }
  add_queue "$name"
  echo "$dir/out/$name.pdf"
  ;;
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  ;;
*) echo "usage: $0 start|stop DIR | queue DIR NAME" >&2; exit 2 ;;
esac
