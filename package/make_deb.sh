#!/usr/bin/env bash
# Makes the Debian package from what the build installs:
#   package/make_deb.sh BUILD_DIR VERSION CONTROL_TEMPLATE
# The package lands in BUILD_DIR as kestravolin_VERSION_ARCH.deb. Its
# dependencies are the libraries its programs link (dpkg-shlibdeps); it has
# no maintainer scripts.
set -euo pipefail
build=${1:?build folder} version=${2:?version} template=${3:?control template}
umask 022
for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "make_deb.sh: $tool is missing (scripts/setup.sh --package installs it)" >&2
    exit 1
  fi
done
arch=$(dpkg --print-architecture)
work=$(mktemp -d "$build/deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
# dpkg-shlibdeps looks for a source package's control file and for the
# programs in debian/PACKAGE, as in a source tree.
root="$work/debian/kestravolin"
mkdir -p "$root"
: >"$work/debian/control"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
find "$root" -type d -exec chmod 0755 {} +

programs=()
while IFS= read -r -d '' f; do
  if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ]; then programs+=(-e "$f"); fi
done < <(find "$root" -type f -print0)
depends=$(cd "$work" && dpkg-shlibdeps -O "${programs[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
if [ -z "$depends" ]; then
  echo "make_deb.sh: dpkg-shlibdeps found no libraries for the programs" >&2
  exit 1
fi
size=$(du -sk "$root/usr" | cut -f1)

mkdir "$root/DEBIAN"
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@SIZE@|$size|" -e "s|@DEPENDS@|$depends|" \
  "$template" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
deb="$build/kestravolin_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
