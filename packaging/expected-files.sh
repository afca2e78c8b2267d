#!/bin/sh
# Prints, one a line and sorted, the files that an installation holds below its
# prefix: every file of the Runtime component (what the package holds), from the
# source folder's help pages and examples, and the Python package when the build
# made it. Usage: expected-files.sh SOURCE_DIR [BUILD_DIR]
set -eu
src="$1"
build="${2:-}"
{
    if [ -n "$build" ] && [ -d "$build/python/strataquill" ]; then
        (cd "$build/python/strataquill" && ls _strataquill*.so) | sed 's|^|lib/python3/dist-packages/strataquill/|'
        (cd "$src/src/python/strataquill" && ls *.py *.pyi py.typed) | sed 's|^|lib/python3/dist-packages/strataquill/|'
    fi
    for p in strataquill strataquill-cli SQInstallHelper SQUninstallHelper setup-repository; do
        echo "lib/strataquill/$p"
    done
    (cd "$src/doc/help" && find . -type f) | sed 's|^\./|lib/strataquill/help/|'
    (cd "$src/examples" && find . -type f) | sed 's|^\./|lib/strataquill/Examples/|'
    echo bin/strataquill
    echo bin/strataquill-cli
    echo share/strataquill/NewSQRepository.mdb
    echo share/strataquill/install-screen.json
    echo share/applications/strataquill.desktop
    echo share/icons/hicolor/scalable/apps/strataquill.svg
    echo share/mime/packages/strataquill.xml
    for d in README.md LICENSE THIRD-PARTY-NOTICES copyright; do echo "share/doc/strataquill/$d"; done
} | LC_ALL=C sort
