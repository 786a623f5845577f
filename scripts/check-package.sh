#!/usr/bin/env bash
# Builds the Debian package from build/ and checks it as an administrator would meet it:
# lintian finds no error, the package holds the program, the service's unit, the desktop
# entry and the man page, and the program unpacked from it prints the project's version.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-packages.sh
wendrix_ensure_packages lintian dpkg-dev
cmake --build build --target package -j "$(nproc)" >/dev/null
version=$(sed -n 's/^project(Wendrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="build/wendrix_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "No package $deb" >&2; exit 1; }

# Errors fail; warnings and notes are printed (the ones kept are named in README.md).
lintian_out=$(lintian --allow-root -I "$deb" 2>&1 || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out"; then
  echo "lintian reports errors for $deb" >&2
  exit 1
fi

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/wendrix ./usr/share/systemd/user/wendrix.service \
            ./usr/share/applications/wendrix.desktop ./usr/share/man/man1/wendrix.1.gz \
            ./usr/share/metainfo/wendrix.metainfo.xml ./usr/share/doc/wendrix/copyright; do
  grep -q " $path\$" <<<"$contents" || { echo "$deb lacks $path" >&2; exit 1; }
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
printed=$("$unpacked/usr/bin/wendrix" --version)
[ "$printed" = "Wendrix $version" ] || { echo "The packaged program says '$printed', not 'Wendrix $version'" >&2; exit 1; }
grep -q "^ExecStart=/usr/bin/wendrix --dienst\$" "$unpacked/usr/share/systemd/user/wendrix.service" ||
  { echo "The packaged unit does not start /usr/bin/wendrix --dienst" >&2; exit 1; }
echo "Package $deb checked: $printed"
