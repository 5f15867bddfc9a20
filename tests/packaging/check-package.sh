#!/usr/bin/env bash
# Makes the Debian package from an already built tree and checks it: the
# files it installs, the desktop entry, the AppStream data, lintian, both man
# pages, and the programs run from the unpacked package (version, a new
# project, the manual found where the package puts it).
#
#   tests/packaging/check-package.sh BUILD_DIR VERSION
set -uo pipefail

build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

echo "== making the package"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/out/kivcards_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
    ls "$work/out"
    echo "FAIL: no $(basename "$deb")"
    exit 1
fi

echo "== control"
dpkg-deb -f "$deb" > "$work/control"
cat "$work/control"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
# The linked libraries come from dpkg-shlibdeps, the run-time plugins from
# the package's own list.
for needed in libc6 libqt6core6 libqt6widgets6 libqt6sql6 libqt6printsupport6 libqt6sql6-sqlite qt6-qpa-plugins; do
    grep -Eq "(^|, )$needed( |,|$)" <<< "$depends" || fail "Depends lacks $needed: $depends"
done

echo "== contents"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | sort > "$work/contents"
expected=(
    /usr/bin/kivcards
    /usr/bin/kivcards-cli
    /usr/share/kivcards/Colours.vlx
    /usr/share/kivcards/Icons/kivtray.ico
    /usr/share/doc/kivcards/copyright
    /usr/share/doc/kivcards/changelog.gz
    /usr/share/applications/org.kivcards.KivCards.desktop
    /usr/share/metainfo/org.kivcards.KivCards.metainfo.xml
    /usr/share/mime/packages/kivcards.xml
    /usr/share/icons/hicolor/scalable/apps/kivcards.svg
    /usr/share/man/man1/kivcards.1.gz
    /usr/share/man/man1/kivcards-cli.1.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/kivcards.png")
done
for page in "$(dirname "$0")"/../../resources/manual/*; do
    expected+=("/usr/share/doc/kivcards/manual/$(basename "$page")")
done
for path in "${expected[@]}"; do
    grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
# Nothing of the build's own tools or tests, and nothing outside /usr.
grep -E 'make-|tst_|/usr/local|^/(etc|opt|var)/' "$work/contents" && fail "the package holds files it should not"

echo "== unpacked"
root="$work/root"
dpkg -x "$deb" "$root"
for size in 16 22 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/kivcards.png"
    file -b "$png" | grep -q "PNG image data, $size x $size" || fail "$png: $(file -b "$png")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/kivcards.svg" || fail "the scalable icon is no SVG"
for binary in kivcards kivcards-cli; do
    file -b "$root/usr/bin/$binary" | grep -q 'stripped' || fail "$binary: $(file -b "$root/usr/bin/$binary")"
    file -b "$root/usr/bin/$binary" | grep -q 'not stripped' && fail "$binary is not stripped"
done

desktop-file-validate "$root/usr/share/applications/org.kivcards.KivCards.desktop" \
    || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/org.kivcards.KivCards.metainfo.xml" \
    || fail "appstreamcli validate"
# The desktop entry opens the project it is given and names the type the
# package's MIME file declares.
desktop="$root/usr/share/applications/org.kivcards.KivCards.desktop"
grep -qx 'Exec=kivcards %f' "$desktop" || fail "the Exec line does not pass the file"
mime=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$desktop")
grep -q "type=\"$mime\"" "$root/usr/share/mime/packages/kivcards.xml" || fail "$mime is not declared"
grep -q "version=\"$version\"" "$root/usr/share/metainfo/org.kivcards.KivCards.metainfo.xml" \
    || fail "the AppStream release is not $version"

echo "== man pages"
for page in kivcards kivcards-cli; do
    if ! MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" \
            > "$work/$page.txt" 2> "$work/$page.err"; then
        fail "man -l $page.1.gz"
    fi
    [ -s "$work/$page.err" ] && { cat "$work/$page.err"; fail "man warns about $page.1"; }
    grep -q "^NAME" "$work/$page.txt" || fail "$page.1 renders without NAME"
done

echo "== the programs, unpacked"
home="$work/home"
mkdir -p "$home" && mkdir -m 700 "$home/run"
# Runs a program with a home of its own and nothing else of this session.
run() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        ${KIVCARDS_PASSWORD:+KIVCARDS_PASSWORD="$KIVCARDS_PASSWORD"} "$@"
}
out=$(run "$root/usr/bin/kivcards-cli" --version)
[ "$out" = "kivcards-cli $version" ] || fail "kivcards-cli --version said: $out"
out=$(run "$root/usr/bin/kivcards" --version)
[ "$out" = "kivcards $version" ] || fail "kivcards --version said: $out"

# Every command --help lists is in the man page with the same synopsis.
run "$root/usr/bin/kivcards-cli" --help > "$work/cli-help.txt"
man_text=$(tr -s ' \n' '  ' < "$work/kivcards-cli.txt")
commands=0
while read -r synopsis; do
    commands=$((commands + 1))
    grep -qF "$synopsis" <<< "$man_text" || fail "kivcards-cli.1 lacks: $synopsis"
done < <(sed -n 's/^\(usage:\)\? *kivcards-cli \(.*\)$/kivcards-cli \2/p' "$work/cli-help.txt")
[ "$commands" -ge 9 ] || fail "kivcards-cli --help lists $commands commands"
# And every option it explains.
options=0
while read -r option; do
    options=$((options + 1))
    grep -qF -- "$option" <<< "$man_text" || fail "kivcards-cli.1 lacks the option $option"
done < <(grep -oE '^ {4}--[a-z-]+[^ ]*( [^ ]+)?' "$work/cli-help.txt" | sed 's/^ *//' | sort -u)
[ "$options" -ge 10 ] || fail "kivcards-cli --help explains $options options"

project="$work/new project.mdb"
out=$(run "$root/usr/bin/kivcards-cli" new "$project") || fail "kivcards-cli new: $out"
head -c 15 "$project" 2> /dev/null | grep -q 'SQLite format 3' || fail "kivcards-cli new made no project"
run "$root/usr/bin/kivcards-cli" board "$project" --date 2026-01-05 > "$work/board.json" \
    || fail "kivcards-cli board on the new project"

# A user added from the package gets the package's move icon (the set-up
# writes it into the user's settings).
KIVCARDS_PASSWORD=secret1 run "$root/usr/bin/kivcards-cli" user add planner --rights full > /dev/null \
    || fail "kivcards-cli user add"
grep -qxF "moveicon=$root/usr/share/kivcards/Icons/kivtray.ico" "$home/.config/KivCards/KivCards.ini" \
    || fail "the new user's move icon is not the package's: $(grep moveicon "$home/.config/KivCards/KivCards.ini")"

# The program names the manual and its files where the package put them.
run "$root/usr/bin/kivcards" --help > "$work/app-help.txt"
grep -qxF "  $root/usr/share/doc/kivcards/manual/KivCards.html" "$work/app-help.txt" \
    || { cat "$work/app-help.txt"; fail "kivcards does not find the manual in the unpacked package"; }
grep -qxF "  $root/usr/share/kivcards" "$work/app-help.txt" \
    || fail "kivcards does not find its files in the unpacked package"
# Nothing was written beside the programs.
[ "$(ls "$root/usr/bin")" = "$(printf 'kivcards\nkivcards-cli')" ] || fail "files appeared in usr/bin: $(ls "$root/usr/bin")"

echo "== lintian"
lintian --tag-display-limit 0 --display-info "$deb" > "$work/lintian.txt" 2>&1
cat "$work/lintian.txt"
grep -q '^E: ' "$work/lintian.txt" && fail "lintian reports errors"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed: $(basename "$deb")"
