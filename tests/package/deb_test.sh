#!/usr/bin/env bash
# The .deb as a user gets it: made from this build with CPack, unpacked, and its programs run
# from the unpacked tree (a new shop, a report, printed pages), with its menu entry, software
# centre description, icons and manual pages where a desktop looks for them.
# Usage: deb_test.sh BUILD-DIR
set -euo pipefail
build="$1"
# On a memory file system where there is one: the demo shop writes its vouchers one by one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work="$(mktemp -d -p /dev/shm)"; else work="$(mktemp -d)"; fi
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAILED: cpack could not make the package" >&2
  exit 1
fi
debs=("$work"/out/kestrel_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAILED: no single .deb in $work/out" >&2; exit 1; }
deb="${debs[0]}"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The dependencies come from the libraries the programs link (dpkg-shlibdeps), plus a CJK font.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6printsupport6 libqt6svg6 libsqlite3-0 libpq5 libsodium23 \
    libxlsxwriter libc6 fonts-wqy-microhei; do
  grep -q "$needed" <<< "$depends" || fail "Depends lacks $needed"
done
[ "$(dpkg-deb -f "$deb" Package)" = kestrel ] || fail "the package is not named kestrel"

dpkg -x "$deb" "$work/root"
usr="$work/root/usr"
for f in bin/kestrel bin/kestrel-admin \
    share/applications/kestrel.desktop share/metainfo/io.github.kestrel.Kestrel.metainfo.xml \
    share/icons/hicolor/scalable/apps/kestrel.svg \
    share/man/man1/kestrel.1.gz share/man/man1/kestrel-admin.1.gz \
    share/kestrel/skin/xpsteel.smf share/kestrel/help/index.html; do
  [ -s "$usr/$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/kestrel.png"
  if [ ! -s "$png" ]; then
    fail "missing the ${size}x${size} icon"
  elif ! file "$png" | grep -q "PNG image data, $size x $size"; then
    fail "the ${size}x${size} icon is $(file -b "$png")"
  fi
done
for page in kestrel kestrel-admin; do
  zcat "$usr/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" || fail "$page.1 has no title line"
done

# The programs: stripped, found libraries only, no path into the build tree.
for program in kestrel kestrel-admin; do
  file "$usr/bin/$program" | grep -q ", stripped" || fail "$program is not stripped"
  if ldd "$usr/bin/$program" | grep -q "not found"; then
    fail "$program lacks libraries: $(ldd "$usr/bin/$program" | grep 'not found' | tr -d '\t')"
  fi
  if readelf -d "$usr/bin/$program" | grep -qE 'R(UN)?PATH'; then
    fail "$program keeps a library path: $(readelf -d "$usr/bin/$program" | grep -E 'R(UN)?PATH')"
  fi
done

# Run from the unpacked tree, on a home of its own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_STATE_HOME="$work/home/.local/state" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
admin="$usr/bin/kestrel-admin"
version="$("$admin" --version)" || fail "kestrel-admin --version failed"
grep -qE '^kestrel-admin [0-9]+\.[0-9]+' <<< "$version" || fail "kestrel-admin --version says \"$version\""
"$usr/bin/kestrel" --version > "$work/version.txt" 2>&1 || fail "kestrel --version failed: $(cat "$work/version.txt")"
grep -qE '^kestrel [0-9]+\.[0-9]+' "$work/version.txt" || fail "kestrel --version says \"$(cat "$work/version.txt")\""
shop="$work/shop/Depot.mdb"
mkdir -p "$work/shop"
"$admin" demo "$shop" > "$work/demo.txt" 2>&1 || fail "demo failed: $(cat "$work/demo.txt")"
"$admin" report stock --all --db "$shop" > "$work/stock.csv" 2> "$work/report.err" ||
  fail "report failed: $(cat "$work/report.err")"
[ "$(wc -l < "$work/stock.csv")" -gt 2 ] || fail "the stock report of the demo shop is empty"
"$admin" print stock --all --db "$shop" --pdf "$work/stock.pdf" > "$work/print.txt" 2>&1 ||
  fail "print failed: $(cat "$work/print.txt")"
if command -v pdfinfo > /dev/null; then
  pages="$(pdfinfo "$work/stock.pdf" 2> /dev/null | awk '/^Pages:/ {print $2}')"
  [ "${pages:-0}" -ge 1 ] || fail "the printed stock report has no page"
fi
head -c 5 "$work/stock.pdf" | grep -q '%PDF-' || fail "print wrote no PDF file"

# The menu entry and the description validate.
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$usr/share/applications/kestrel.desktop" || fail "kestrel.desktop does not validate"
else
  fail "desktop-file-validate is not installed (desktop-file-utils)"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/io.github.kestrel.Kestrel.metainfo.xml" ||
    fail "the metainfo does not validate"
else
  echo "appstreamcli is not installed: the metainfo is not validated"
fi
exec_line="$(grep '^Exec=' "$usr/share/applications/kestrel.desktop")"
[ -x "$usr/bin/${exec_line#Exec=}" ] || fail "the menu entry's command ${exec_line#Exec=} is not in bin/"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) of the package failed" >&2
  exit 1
fi
echo "the package installs and runs"
