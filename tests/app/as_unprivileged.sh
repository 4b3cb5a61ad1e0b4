#!/bin/sh
# Runs a test program as the unprivileged user "nobody" when started as root (root can read every
# file, so cases about unreadable files only mean something for another user); otherwise runs it
# as it is. Usage: as_unprivileged.sh PROGRAM [ARGS...]
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
    exec setpriv --reuid=65534 --regid=65534 --clear-groups \
        env HOME=/tmp QT_QPA_PLATFORM=offscreen "$@"
fi
exec "$@"
