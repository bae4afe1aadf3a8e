# Shared by scripts/play and scripts/test: installs what the build and the
# tests need (Debian packages), then configures and builds one build folder.
# Sourced, not run.

GROVEFIRE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
GROVEFIRE_PACKAGES=(cmake g++ make pkg-config liballegro4-dev libgtest-dev libbenchmark-dev
                    libx11-dev libxtst-dev xvfb valgrind)

# install_missing_packages: installs, with apt-get, each package that is not
# installed yet; does nothing when everything is there.
install_missing_packages() {
    local missing=()
    local package
    for package in "${GROVEFIRE_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        "${missing[@]}" </dev/null
}

# build_folder DIR [CMAKE OPTIONS...]: configures and builds the game, its
# pictures and its tests in DIR (relative to the project root).
build_folder() {
    local folder="$GROVEFIRE_ROOT/$1"
    shift
    cmake -S "$GROVEFIRE_ROOT" -B "$folder" "$@"
    cmake --build "$folder" --parallel "$(nproc)"
}

# start_private_xvfb: starts an Xvfb with a 24-bit screen on a free display,
# exports DISPLAY for it and stops it when the calling script exits.
start_private_xvfb() {
    GROVEFIRE_DISPLAY_FILE="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$GROVEFIRE_DISPLAY_FILE" \
        >/dev/null 2>&1 &
    GROVEFIRE_XVFB_PID=$!
    trap 'kill "$GROVEFIRE_XVFB_PID" 2>/dev/null || true; rm -f "$GROVEFIRE_DISPLAY_FILE"' EXIT
    local _
    for _ in $(seq 100); do
        [ -s "$GROVEFIRE_DISPLAY_FILE" ] && break
        sleep 0.1
    done
    [ -s "$GROVEFIRE_DISPLAY_FILE" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$GROVEFIRE_DISPLAY_FILE")"
}
