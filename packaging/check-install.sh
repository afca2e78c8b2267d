#!/bin/sh
# Installs the build into a temporary prefix, as `cmake --install` does for a user,
# and checks the result: the file list, the empty repository that SQInstallHelper put
# in place, a second installation over the first (the user's models are carried into
# the new repository), the launchers' choice of repository, and the desktop files.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -eu
build="$1"
src="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/sq-install-XXXXXX")"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
prefix="$work/prefix"
program="$prefix/lib/strataquill"
fail() { echo "FAIL: $*" >&2; exit 1; }
unset STRATAQUILL_REPOSITORY DESTDIR XDG_DATA_HOME || true

install_into() {
    if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
        cat "$work/install.log" >&2
        fail "cmake --install"
    fi
}

# The records of one table, without the heading line.
records() { "$program/strataquill-cli" repo list "$1" | tail -n +2; }

install_into

# ---- file list -------------------------------------------------------------------------
{ sh "$src/packaging/expected-files.sh" "$src" "$build"; echo lib/strataquill/SQRepository.mdb; } | LC_ALL=C sort >"$work/expected"
# The caches that update-mime-database and update-desktop-database write are the
# desktop's, not ours.
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' |
    grep -v -e '^share/mime/' -e '^share/applications/mimeinfo.cache$'
 cd "$prefix" && find share/mime/packages -type f) | LC_ALL=C sort >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "installed files differ from the expected list"
for p in strataquill strataquill-cli SQInstallHelper SQUninstallHelper setup-repository; do
    [ -x "$program/$p" ] || fail "$p is not executable"
done
[ -x "$prefix/bin/strataquill" ] && [ -x "$prefix/bin/strataquill-cli" ] || fail "launchers are not executable"
cmp -s "$src/examples/synthetic-borehole.stv" "$program/Examples/synthetic-borehole.stv" || fail "examples differ"
[ -f "$program/help/index.html" ] || fail "no help index"

# ---- the empty repository --------------------------------------------------------------
tables="$(records MasterIndex | cut -f2)"
[ "$(echo "$tables" | wc -l)" -eq 10 ] || fail "MasterIndex lists: $tables"
# Every table starts empty but the curve families, which come seeded with the built-in ones.
for t in $tables; do
    if [ "$t" = CurveFamilies ]; then
        [ -n "$(records "$t")" ] || fail "the new repository has no curve families"
    else
        [ -z "$(records "$t")" ] || fail "table $t of the new repository is not empty"
    fi
done
cmp -s "$program/SQRepository.mdb" "$prefix/share/strataquill/NewSQRepository.mdb" ||
    fail "the installed repository is not the fresh one"

# ---- a second installation keeps the user's models ---------------------------------------
printf '[{"Name": "Kept model", "Formula": "a+b"}]\n' >"$work/model.json"
"$program/strataquill-cli" repo import FormulaLogs "$work/model.json" >/dev/null 2>&1 || fail "repo import"
install_into
[ ! -e "$program/NewSQRepository.mdb" ] || fail "NewSQRepository.mdb was left in the program folder"
grep -q "Repository update complete." "$work/install.log" || fail "the install helper did not update: $(cat "$work/install.log")"
records FormulaLogs | grep -q "Kept model" || fail "the user's model was lost by the second installation"
[ "$(records FormulaLogs | wc -l)" -eq 1 ] || fail "FormulaLogs: $(records FormulaLogs)"

# ---- launchers -----------------------------------------------------------------------------
"$prefix/bin/strataquill-cli" repo list FormulaLogs | grep -q "Kept model" || fail "the launcher does not use the program folder's repository"
# A program folder this user may not write: the user's own copy is made and used.
# Run as root, the check takes the user "nobody", for whom root's files are read-only.
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null && as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
    chmod a-w "$program/SQRepository.mdb" "$program"
fi
if [ "$(id -u)" -ne 0 ] || [ -n "$as_user" ]; then
    home="$work/home"
    mkdir -p "$home"
    printf '[{"Name": "Own model"}]\n' >"$work/model2.json"
    chmod 755 "$work"
    chmod 644 "$work/model2.json"
    [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$home"
    run_user() { $as_user env HOME="$home" "$@"; }
    run_user "$prefix/bin/strataquill-cli" repo import FormulaLogs "$work/model2.json" >/dev/null 2>&1 ||
        fail "import into the user's repository"
    own="$home/.local/share/Ardelune/Strataquill/SQRepository.mdb"
    [ -f "$own" ] || fail "no user repository at $own"
    run_user "$prefix/bin/strataquill-cli" repo list FormulaLogs >"$work/own.txt"
    grep -q "Kept model" "$work/own.txt" && grep -q "Own model" "$work/own.txt" || fail "user repository: $(cat "$work/own.txt")"
    records FormulaLogs | grep -q "Own model" && fail "the read-only repository was written"
    [ "$(id -u)" -eq 0 ] || chmod u+w "$program" "$program/SQRepository.mdb"
else
    echo "note: not checked: the user's own repository (run as root without setpriv)"
fi
STRATAQUILL_REPOSITORY="$work/named.mdb" "$prefix/bin/strataquill-cli" repo list FormulaLogs >/dev/null
[ -f "$work/named.mdb" ] || fail "STRATAQUILL_REPOSITORY is not obeyed"

# ---- desktop integration -----------------------------------------------------------------
grep -q '^MimeType=application/x-strataquill-document;$' "$prefix/share/applications/strataquill.desktop" || fail "desktop entry MIME type"
grep -q '^Exec=strataquill %f$' "$prefix/share/applications/strataquill.desktop" || fail "desktop entry Exec"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/strataquill.desktop" || fail "desktop entry"
fi
if command -v update-mime-database >/dev/null; then
    [ -f "$prefix/share/mime/application/x-strataquill-document.xml" ] || fail "the MIME type was not registered"
    grep -q 'x-strataquill-document' "$prefix/share/mime/globs2" && grep -q '\*\.stv' "$prefix/share/mime/globs2" ||
        fail "*.stv is not in the MIME globs"
fi
if command -v xmllint >/dev/null; then
    xmllint --noout "$prefix/share/mime/packages/strataquill.xml" "$prefix/share/icons/hicolor/scalable/apps/strataquill.svg" ||
        fail "XML"
fi
echo "installation checked: $(wc -l <"$work/actual") files"
