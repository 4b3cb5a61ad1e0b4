#!/bin/sh
# Runs a test program as the unprivileged user "nobody" when started as root (root can read every
# file, so cases about unreadable files only mean something for another user); otherwise runs it
# as it is. As root without setpriv (util-linux) it fails rather than run the cases as root, where
# they would only skip. Usage: as_unprivileged.sh PROGRAM [ARGS...]
if [ "$(id -u)" = 0 ]; then
    if ! command -v setpriv >/dev/null 2>&1; then
        echo "as_unprivileged.sh: running as root and setpriv (util-linux) is missing;" \
            "cannot drop to an unprivileged user" >&2
        exit 1
    fi
    exec setpriv --reuid=65534 --regid=65534 --clear-groups \
        env HOME=/tmp QT_QPA_PLATFORM=offscreen "$@"
fi
exec "$@"
