# Sourced by a run that uses the local fake of the service: runs it again in private mount and
# network namespaces, gives it a work folder; makes a CA that exists only for this run, gives the
# fake service a certificate for HOST from it, trusts it and resolves HOST to 127.0.0.1 for this
# namespace alone; starts the run's X server and session bus, and ends what the run started. Needs
# `here` (this folder).

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

# Runs the calling script again in private mount and network namespaces, unless it runs in them
# already. Call as: run_privately "$0" ARGUMENTS...
run_privately() {
  [ -z "${QUILL_PRIVATE_RUN:-}" ] || return 0
  exec unshare --mount --net --propagation private env QUILL_PRIVATE_RUN=1 bash "$@"
}

# Makes the run's work folder (`work`) and goes there; on exit, ends what the run started (`pids`)
# and removes the folder. A run with more to undo sets its own EXIT trap afterwards.
enter_work_folder() {  # name
  work=$(mktemp -d "/tmp/quill-$1.XXXXXX")
  pids=()
  trap 'stop_started; rm -rf "$work"' EXIT
  cd "$work"
}

# The start address's host and port (into `host` and `port`), the host's certificate trusted.
trust_start_address() {  # start url
  read -r host port < <(python3 -c 'import sys, urllib.parse as u; p = u.urlsplit(sys.argv[1]); print(p.hostname, p.port or 443)' "$1")
  trust_test_ca_for "$host"
}

# In a network namespace of its own: only the loopback device. It gets an address besides 127.0.0.1
# too: the engine asks for the host's IPv4 addresses only where the machine has one (AI_ADDRCONFIG),
# and 127.0.0.1 does not count. Nothing is ever sent to that address.
private_loopback() {
  ip link set lo up
  ip address add 10.255.255.1/32 dev lo
}

trust_test_ca_for() {  # host
  local host=$1
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 1 \
    -subj "/CN=Quill test CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout service.key -out service.csr -subj "/CN=$host" 2>/dev/null
  printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$host" >service.ext
  openssl x509 -req -in service.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 1 \
    -extfile service.ext -out service.crt 2>/dev/null
  cat /etc/ssl/certs/ca-certificates.crt ca.crt >bundle.crt
  printf '127.0.0.1 localhost %s\n::1 localhost\n' "$host" >hosts
  mount --bind "$PWD/hosts" /etc/hosts
  mount --bind "$PWD/bundle.crt" /etc/ssl/certs/ca-certificates.crt
}

start_fake_service() {  # port [page]; what it receives goes to ./events
  touch events
  python3 "$here/fake_service.py" service.crt service.key "$1" "${2:-$here/page.html}" events \
    >service.out 2>&1 &
  pids+=($!)
  local i
  for i in $(seq 100); do grep -qx ready service.out && return 0; sleep 0.1; done
  echo "fake service did not start:" >&2
  cat service.out >&2
  return 1
}

start_display_and_bus() {  # first display number to try [, screen size]; exports DISPLAY and the session bus
  start_xvfb "$@"
  pids+=("$xvfb_pid")
  eval "$(dbus-launch --sh-syntax)"
  pids+=("$DBUS_SESSION_BUS_PID")
}

stop_started() {  # ends every process in pids, the latest first, and waits for them
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

# A window manager (openbox, four workspaces), as on a desktop: it minimises and restores windows,
# moves them between workspaces and gives them the focus. Adds it to `pids` when there is one.
start_window_manager() {
  # Alt with a press, a drag or the wheel is the page's, as under a window manager that leaves them
  # to the windows: openbox's own bindings would move and resize the window with them.
  python3 - /etc/xdg/openbox/rc.xml openbox.xml <<'EOF'
import re, sys
rc = open(sys.argv[1]).read()
open(sys.argv[2], 'w').write(re.sub(r'<mousebind button="A-[^"]*".*?</mousebind>', '', rc, flags=re.S))
EOF
  openbox --sm-disable --config-file "$PWD/openbox.xml" >openbox.log 2>&1 &
  pids+=($!)
  # Openbox says it manages the screen by the supporting-window property of the root window.
  managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  local i
  for i in $(seq 100); do managed && return 0; sleep 0.1; done
  echo "openbox did not start within 10 s:" >&2
  cat openbox.log >&2
  return 1
}
