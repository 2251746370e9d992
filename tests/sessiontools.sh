# Sourced by the session scripts (tests/with-sway.sh, tests/with-gnome.sh, tests/with-kde.sh).
#
# private_tmp LABEL [PATTERN...]: gives the namespace a /tmp of its own, a tmpfs over the real one
# into which every entry of the real one is bound again, except those matching a PATTERN. So the
# project and its build, which may live in /tmp, stay where they are, while what the session
# writes at the top of /tmp stays in the session. The real /tmp stays reachable through the
# shell's working folder while the binds are made; the working folder is given back after.
private_tmp() {
  local label=$1 back=$PWD entry pattern skip
  shift
  cd /tmp || return 1
  mount -t tmpfs -o mode=1777 "$label" /tmp || return 1
  for entry in .[!.]* ..?* *; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    skip=
    for pattern in "$@"; do
      # shellcheck disable=SC2053 # the pattern is meant to match as a glob
      [[ "$entry" == $pattern ]] && skip=1
    done
    [ -z "$skip" ] || continue
    if [ -L "$entry" ]; then
      cp -P "$entry" "/tmp/$entry"
    elif [ -d "$entry" ]; then
      mkdir "/tmp/$entry" && mount -c --bind "/proc/self/cwd/$entry" "/tmp/$entry"
    elif [ -f "$entry" ]; then
      : >"/tmp/$entry" && mount -c --bind "/proc/self/cwd/$entry" "/tmp/$entry"
    fi
  done
  cd "$back" || return 1
}

# end_service PID: asks a service to end and waits for it; one that has not ended after five
# seconds (a shell that stopped answering ignores the request) is killed.
end_service() {
  local killer
  kill "$1" 2>/dev/null || return 0
  (sleep 5 && kill -KILL "$1" 2>/dev/null) &
  killer=$!
  wait "$1" 2>/dev/null
  kill "$killer" 2>/dev/null
}
