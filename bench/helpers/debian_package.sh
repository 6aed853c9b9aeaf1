#!/usr/bin/env bash
# Prints the folder into which the Debian package PACKAGE is unpacked for the benches, after
# downloading and unpacking it once into ~/.cache/sorrelin-bench (XDG_CACHE_HOME if set). The
# folder appears only when it is complete, so an interrupted download is simply made again.
# Its .version file holds the package's version.
#   bench/helpers/debian_package.sh PACKAGE
set -euo pipefail
if [[ $# -ne 1 ]]; then
    echo "usage: $0 PACKAGE" >&2
    exit 2
fi
package=$1
cache=${XDG_CACHE_HOME:-$HOME/.cache}/sorrelin-bench
unpacked=$cache/$package
if [[ ! -d "$unpacked" ]]; then
    for tool in apt-get dpkg-deb; do
        command -v "$tool" > /dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
    done
    mkdir -p "$cache"
    incoming=$(mktemp -d "$cache/.incoming.XXXXXX")
    echo "downloading $package into $cache" >&2
    if ! (cd "$incoming" && apt-get download -q "$package" > /dev/null); then
        rm -rf "$incoming"
        echo "$0: apt-get download $package failed; has 'apt-get update' been run?" >&2
        exit 1
    fi
    debs=("$incoming"/*.deb)
    mkdir "$incoming/root"
    dpkg-deb -x "${debs[0]}" "$incoming/root"
    dpkg-deb -f "${debs[0]}" Version > "$incoming/root/.version"
    mv "$incoming/root" "$unpacked"
    rm -rf "$incoming"
fi
echo "$unpacked"
