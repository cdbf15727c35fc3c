#!/bin/sh
# Without a display the program must say why on standard error and fail.
program="$1"
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>&1 >/dev/null)
status=$?
echo "exit status: $status"
echo "stderr: $err"
[ "$status" -ne 0 ] || { echo "expected a non-zero exit status"; exit 1; }
case "$err" in
  "erreur au démarrage de Quartalo: "?*) exit 0 ;;
  *) echo "unexpected message"; exit 1 ;;
esac
