#!/bin/sh
# The Debian package as a user's machine meets it: built with cpack, checked
# by lintian and by the desktop's own tools, installed with apt, started,
# closed and removed again.
#   package_test.sh build BUILD_DIR OUT_DIR VERSION
#   package_test.sh lintian OUT_DIR
#   package_test.sh contents OUT_DIR TESTS_DIR SOURCE_DIR VERSION
#   package_test.sh install OUT_DIR TESTS_DIR     (as root, on a display)
set -eu
step=$1
shift

fail() { echo "FAILED: $*" >&2; exit 1; }

the_package() {
  set -- "$1"/tarvenna_*.deb
  [ $# -eq 1 ] && [ -f "$1" ] || fail "expected one tarvenna package in its folder, found: $*"
  echo "$1"
}

case $step in
build)
  build_dir=$1 out=$2 version=$3
  rm -rf "$out"
  cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out"
  deb=$(the_package "$out")
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
  [ "$(dpkg-deb --field "$deb" Package)" = tarvenna ] || fail "the package is not called tarvenna"
  [ "$(dpkg-deb --field "$deb" Section)" = web ] || fail "the package is not in section web"
  # The release, in its first Debian revision.
  [ "$(dpkg-deb --field "$deb" Version)" = "$version-1" ] ||
    fail "the package's version is $(dpkg-deb --field "$deb" Version), not $version-1"
  depends=$(dpkg-deb --field "$deb" Depends)
  # What the program needs without linking to it (first a font with
  # Simplified Chinese, which another may stand in for), and what
  # dpkg-shlibdeps found in the binary.
  echo "$depends" | tr ',' '\n' | grep -q '^ *fonts-noto-cjk |' ||
    fail "Depends lacks a choice of Simplified-Chinese fonts: $depends"
  # Debian 13 renamed GTK's library package for its 64-bit time.
  gtk=libgtk-3-0
  if dpkg-query -W -f='${Status}' libgtk-3-0t64 2>/dev/null | grep -q 'ok installed'; then gtk=libgtk-3-0t64; fi
  for needed in bubblewrap xdg-dbus-proxy libwebkit2gtk-4.1-0 $gtk libc6; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$needed\( \|$\)" || fail "Depends lacks $needed: $depends"
  done
  # The program speaks GTK's own C API: none of the C++ bindings is needed.
  if echo "$depends" | grep -qE 'lib(gtkmm|glibmm|giomm|sigc\+\+|cairomm|pangomm|atkmm)'; then
    fail "Depends names a C++ binding of GTK: $depends"
  fi
  # Debian wants binaries stripped of their debugging symbols and of the
  # compilers' names.
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/tarvenna > "$out/tarvenna.bin"
  file "$out/tarvenna.bin" | grep -q ', stripped' || fail "the packaged binary is not stripped: $(file "$out/tarvenna.bin")"
  if readelf --wide --section-headers "$out/tarvenna.bin" | grep -q ' \.comment '; then
    fail "the packaged binary keeps its .comment section"
  fi
  ;;
lintian)
  deb=$(the_package "$1")
  # Every tag counts, down to the pedantic ones, but those the package
  # overrides with its reason. Lintian says so when it runs as root, as
  # it does in CI; that is no fault.
  status=0
  report=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" 2>&1) || status=$?
  echo "$report"
  tags=$(echo "$report" | grep '^[EWIPX]: ' || true)
  [ -z "$tags" ] || fail "lintian tags the package: $tags"
  [ "$status" -eq 0 ] || fail "lintian exited with $status"
  ;;
contents)
  deb=$(the_package "$1") tests=$2 sources=$3 version=$4
  root=$1/root
  rm -rf "$root"
  dpkg-deb --extract "$deb" "$root"
  [ "$(ls -A "$root")" = usr ] || fail "the package puts files outside /usr: $(ls -A "$root")"
  # What the package holds, checked as what `cmake --install` lays out.
  check() {
    name=$1
    shift
    /usr/bin/python3 "$tests/installed_files_test.py" "$name" "$root/usr" "$@" || exit 1
  }
  check layout
  check desktop-entry
  check metainfo "$version" "$sources"
  check icon "$sources/assets"
  check manual "$version"
  check licence "$sources"
  ;;
install)
  deb=$(the_package "$1") tests=$2
  [ "$(id -u)" -eq 0 ] || { echo "installing a package needs root; skipped"; exit 77; }
  # One install at a time on this machine, however many test runs there are.
  exec 9>/tmp/tarvenna-package-test.lock
  flock -w 100 9 || fail "another package test holds the lock"
  remove() { apt-get remove -y -q -o DPkg::Lock::Timeout=120 tarvenna >/dev/null 2>&1 || true; }
  trap remove EXIT
  # Every dependency is installed already (tools/install-deps), so apt needs
  # no download: the test runs without network.
  case $deb in /*) ;; *) deb=$PWD/$deb ;; esac
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=120 "$deb"
  dpkg-query -W -f='${Status} ${Version} ${Installed-Size}\n' tarvenna
  dpkg-query -W -f='${Status}' tarvenna | grep -q '^install ok installed$' || fail "tarvenna is not installed"
  apt-get check -q
  for file in /usr/bin/tarvenna /usr/share/applications/org.tarvenna.Tarvenna.desktop \
      /usr/share/icons/hicolor/32x32/apps/org.tarvenna.Tarvenna.png \
      /usr/share/metainfo/org.tarvenna.Tarvenna.metainfo.xml /usr/share/doc/tarvenna/copyright; do
    [ -f "$file" ] || fail "$file was not installed"
  done
  # The installed program, started as a launcher would start it.
  /usr/bin/python3 "$tests/program.py" /usr/bin/tarvenna /usr/share/applications/org.tarvenna.Tarvenna.desktop
  trap - EXIT
  apt-get remove -y -q -o DPkg::Lock::Timeout=120 tarvenna
  if dpkg-query -W -f='${Status}' tarvenna 2>/dev/null | grep -q 'ok installed'; then fail "tarvenna is still installed"; fi
  [ ! -e /usr/bin/tarvenna ] || fail "/usr/bin/tarvenna is left behind"
  ;;
*)
  fail "unknown step $step"
  ;;
esac
echo "$step: done"
