#!/bin/bash
# Runs the keyring test binary on a private session bus with its own unlocked keyring daemon,
# which ends with the session.
set -eu
if [ -z "${ORV_KEYRING_SESSION:-}" ]; then
  exec env ORV_KEYRING_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
binary=$1
shift
home=$(mktemp -d /tmp/orvanta-keyring-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_RUNTIME_DIR=$home/runtime XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A keyring made for this run only; its password is of no value outside it.
printf 'orvanta-keyring-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$binary" "$@"
