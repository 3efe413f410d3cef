#!/bin/sh
# Installs the Debian packages the build, the tests, the benchmarks, the fuzz
# build (clang and its fuzzer runtime), the data tools and the sample game need
# (libyuv, glslang and SPIRV-Cross are the benchmarks' peers).
# Only missing packages are installed; sudo is used when not root.
set -e

PACKAGES="
build-essential cmake ninja-build ccache pkg-config git python3
clang clang-format libclang-rt-14-dev
googletest libgtest-dev libgmock-dev libbenchmark-dev
libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
liblua5.1-0-dev lua-filesystem lua-filesystem-dev
zlib1g-dev libpng-dev libjpeg-dev liblzo2-dev
libogg-dev libvorbis-dev libtheora-dev libopenal-dev libopenal1
libboost-dev libloki-dev libexpat1-dev libpugixml-dev libyuv-dev
glslang-dev glslang-tools libspirv-cross-c-shared-dev
libfreetype-dev fonts-dejavu-core
xvfb xauth libx11-dev libxtst-dev libxrandr-dev
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
