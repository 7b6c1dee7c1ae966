# Shared by scripts/test, scripts/run and scripts/screenshot: Debian packages and the build.

# Everything the build, the tests, the desktop program and the screenshots need.
KEYVORA_PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3
  qt6-base-dev libgl-dev
  xvfb xauth openbox x11-utils xdotool xclip
  librsvg2-bin dpkg-dev
  poppler-utils
  clang-format
)

# Installs the packages that are missing: with apt-get when root, otherwise prints the
# command to run and stops.
keyvora_install_missing() {
  local missing=() pkg
  for pkg in "${KEYVORA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# keyvora_build DIR BUILD_TYPE [cmake options...]: configures (once) and builds.
# ccache keys on paths relative to the checkout, so several checkouts share one cache.
keyvora_build() {
  local dir=$1 type=$2
  shift 2
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  # Warnings are errors in the project's own builds (an older build folder gets the
  # option too).
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKEYVORA_WERROR=ON "$@" >/dev/null
  elif ! grep -q '^KEYVORA_WERROR:BOOL=ON$' "$dir/CMakeCache.txt"; then
    cmake -B "$dir" -DKEYVORA_WERROR=ON >/dev/null
  fi
  cmake --build "$dir"
}
