#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed files:
# the programs run from there (the CLI, the demo site, and the app taking a
# screenshot with an address from its command line), the desktop entry and the
# AppStream metadata pass their validators, the icons have their sizes, the man
# pages render without warnings, and the bash completion completes.
# Usage: test_install.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
BUILD_DIR=$1
VERSION=$2
APP_ID=org.kestrova.Kestrova

WORK=$(mktemp -d)
SITE_PID=
cleanup() {
  [ -n "$SITE_PID" ] && kill "$SITE_PID" 2>/dev/null && wait "$SITE_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

PREFIX=$WORK/prefix
cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$WORK/install.log"
SHARE=$PREFIX/share

for f in bin/kestrova_app bin/kestrova-cli bin/kestrova-demo-site \
         share/applications/$APP_ID.desktop share/metainfo/$APP_ID.metainfo.xml \
         share/icons/hicolor/scalable/apps/$APP_ID.svg \
         share/man/man1/kestrova-cli.1.gz share/man/man1/kestrova_app.1.gz share/man/man1/kestrova-demo-site.1.gz \
         share/bash-completion/completions/kestrova-cli \
         share/doc/kestrova/copyright share/doc/kestrova/changelog.gz; do
  [ -f "$PREFIX/$f" ] || fail "not installed: $f"
done

# ---- the installed CLI
out=$("$PREFIX/bin/kestrova-cli" --version)
[ "$out" = "kestrova-cli $VERSION" ] || fail "kestrova-cli --version said: $out"

# ---- the installed demo site and app: the address on the command line is
# loaded after the welcome page, and the screenshot is a PNG.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QT_QPA_PLATFORM=offscreen
"$PREFIX/bin/kestrova-demo-site" --port 0 --data "$WORK/site" >"$WORK/site.addr" 2>"$WORK/site.log" &
SITE_PID=$!
for _ in $(seq 1 100); do
  [ -s "$WORK/site.addr" ] && break
  sleep 0.1
done
SITE=$(head -n 1 "$WORK/site.addr")
[[ $SITE == http://127.0.0.1:* ]] || fail "the installed demo site gave no address: $SITE"

export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data HOME=$WORK/home
mkdir -p "$HOME"
if "$PREFIX/bin/kestrova_app" --site "$SITE" --screenshot "$WORK/shot.png" "$SITE/list/" >"$WORK/app.log" 2>&1; then
  [ "$(head -c 8 "$WORK/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the screenshot is no PNG"
  welcome=$(grep -n -F "Page started loading: $SITE/welcome" "$WORK/app.log" | head -n 1 | cut -d: -f1)
  given=$(grep -n -F "Page started loading: $SITE/list/" "$WORK/app.log" | head -n 1 | cut -d: -f1)
  if [ -z "$welcome" ] || [ -z "$given" ] || [ "$given" -le "$welcome" ]; then
    fail "the address from the command line was not loaded after the welcome page"
    cat "$WORK/app.log" >&2
  fi
else
  fail "the installed kestrova_app --screenshot failed"
  cat "$WORK/app.log" >&2
fi
# A local file named without a scheme (as a file manager may hand it over)
# opens as its file URL.
printf '<html><head><title>Lokal</title></head><body>Lokal</body></html>\n' >"$WORK/lokal.html"
if (cd "$WORK" && "$PREFIX/bin/kestrova_app" --site "$SITE" --screenshot "$WORK/shot2.png" lokal.html) >"$WORK/app2.log" 2>&1; then
  grep -q -F "Page started loading: file://$WORK/lokal.html" "$WORK/app2.log" || {
    fail "the local file from the command line was not opened"
    cat "$WORK/app2.log" >&2
  }
else
  fail "kestrova_app with a local file failed"
  cat "$WORK/app2.log" >&2
fi
# A second address is wrong usage.
code=0
"$PREFIX/bin/kestrova_app" --site "$SITE" "$SITE/a" "$SITE/b" >/dev/null 2>&1 || code=$?
[ "$code" -eq 2 ] || fail "two addresses exited with $code, not 2"

# ---- desktop entry and AppStream metadata
desktop-file-validate "$SHARE/applications/$APP_ID.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=kestrova_app %u' "$SHARE/applications/$APP_ID.desktop" || fail "Exec does not hand over %u"
appstreamcli validate --no-net --explain "$SHARE/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"
newest=$(grep -o '<release version="[^"]*"' "$SHARE/metainfo/$APP_ID.metainfo.xml" | head -n 1)
[ "$newest" = "<release version=\"$VERSION\"" ] || fail "newest release in the metainfo is $newest, the project is $VERSION"

# ---- icons: PNGs of their size, made from the SVG
for size in 16 22 24 32 48 64 128 256; do
  png=$SHARE/icons/hicolor/${size}x${size}/apps/$APP_ID.png
  dims=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "icon $png is $dims"
done

# ---- man pages render without warnings
for page in kestrova-cli kestrova_app kestrova-demo-site; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$SHARE/man/man1/$page.1.gz" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$SHARE/man/man1/kestrova-cli.1.gz" 2>/dev/null | grep -q 'passphrase FILE --set|--remove' \
  || fail "man kestrova-cli lacks the passphrase command"

# ---- every command the CLI's usage lists has its man page entry and completes
commands=$("$PREFIX/bin/kestrova-cli" --help | sed -n '/^Commands:/,/^$/p' | awk '/^  [a-z]/ {print $1}')
[ -n "$commands" ] || fail "no commands found in kestrova-cli --help"
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$SHARE/man/man1/kestrova-cli.1.gz" 2>/dev/null)
for c in $commands; do
  grep -qE "^ {7}$c( |$)" <<<"$man_text" || fail "man kestrova-cli does not describe the command $c"
  grep -qE "^ +local commands=\"([a-z]+ )*$c( [a-z]+)*\"" "$SHARE/bash-completion/completions/kestrova-cli" \
    || fail "the bash completion does not offer the command $c"
done

# ---- bash completion: COMP_WORDS as bash would set them, the answer in COMPREPLY
complete_words() {
  cd "${COMPLETE_IN:-.}" && bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _kestrova_cli kestrova-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
  ' _ "$SHARE/bash-completion/completions/kestrova-cli" "$@"
}
check_completion() {
  local want=$1; shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "completing '$*' gave '$got', not '$want'"
}
check_completion "search show sync " kestrova-cli s
check_completion "--config --help --remote --site --user --verbose " kestrova-cli sync notes.ksvn --
check_completion "passphrase posts publish " kestrova-cli p
check_completion "search " kestrova-cli --site http://x se
check_completion "csv html json markdown w3c " kestrova-cli export notes.ksvn --format ""
check_completion "json markdown text " kestrova-cli search notes.ksvn wort --format ""
check_completion "--config --help --remove --set --site --verbose " kestrova-cli passphrase notes.ksvn --
check_completion "draft future pending publish " kestrova-cli publish notes.ksvn ID --status ""
check_completion "--config " kestrova-cli --con
mkdir -p "$WORK/files" && touch "$WORK/files/notes.ksvn"
COMPLETE_IN=$WORK/files check_completion "notes.ksvn " kestrova-cli show no

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "install test passed ($PREFIX)"
