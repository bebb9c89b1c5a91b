#!/usr/bin/env bash
# What the desktop and the package tools read: every manual page renders without a warning, the
# desktop entry, the autostart entry and the AppStream metainfo validate, and cmake --install puts
# each where it belongs.
# Usage: desktop_files.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
source_dir=$1
build=$2

install_build "$build"
share=$work/prefix/share

# Every page in English (docs/man, installed into man1) and in Italian (docs/man/it, installed
# into it/man1, where man looks for the Italian pages).
pages=("$source_dir"/docs/man/*.1)
[ -e "${pages[0]}" ] || fail "no manual page under docs/man"
for page in "${pages[@]}"; do
    [ -f "$source_dir/docs/man/it/$(basename "$page")" ] || fail "$(basename "$page") has no Italian page"
done
for page in "$source_dir"/docs/man/it/*.1; do
    [ -f "$source_dir/docs/man/$(basename "$page")" ] || fail "$(basename "$page") has no English page"
    pages+=("$page")
done
for page in "${pages[@]}"; do
    name=$(basename "$page")
    language=$(basename "$(dirname "$page")")
    [ "$language" = man ] && section=man1 || section=$language/man1
    warnings=$(groff -ww -z -t -man "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff on $language/$name: $warnings"
    # As lintian renders it.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man on $language/$name: $warnings"
    installed=$share/man/$section/$name.gz
    [ -f "$installed" ] || fail "$language/$name is not installed as $installed"
    zcat "$installed" | cmp -s - "$page" || fail "$installed is not $language/$name"
done

desktop=("$share"/applications/*.desktop)
[ "${#desktop[@]}" -ge 1 ] && [ -e "${desktop[0]}" ] || fail "no desktop entry installed"
for entry in "${desktop[@]}"; do
    desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
    grep -q '^Keywords=' "$entry" || fail "$(basename "$entry") has no Keywords"
    grep -q '^Keywords\[it\]=' "$entry" || fail "$(basename "$entry") has no Italian Keywords"
done

# The daily notification's autostart entry, which desktops run at login.
autostart=$work/prefix/etc/xdg/autostart/scadiario-scadenze.desktop
[ -f "$autostart" ] || fail "no autostart entry installed as $autostart"
desktop-file-validate "$autostart" || fail "desktop-file-validate $(basename "$autostart")"

metainfo=("$share"/metainfo/*.metainfo.xml)
[ -e "${metainfo[0]}" ] || fail "no AppStream metainfo installed"
for file in "${metainfo[@]}"; do
    # Pedantic notes are shown but do not fail; an error or warning does.
    appstreamcli validate --no-net --pedantic "$file" | sed 's/^/  /'
    appstreamcli validate --no-net "$file" >/dev/null || fail "appstreamcli on $(basename "$file")"
    report=$(appstreamcli validate --no-net --explain "$file" 2>&1 || true)
    grep -qE '^(E|W):' <<<"$report" && fail "appstreamcli on $(basename "$file"): $report"
    id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$file")
    [ -f "$share/applications/$id.desktop" ] || fail "metainfo id $id has no desktop entry $id.desktop"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$file" ||
        fail "metainfo does not launch $id.desktop"
done
echo "PASS: manual pages, desktop entry, AppStream metainfo"
