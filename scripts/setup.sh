# Shared by scripts/play and scripts/test: installs what the build and the
# tests need (Debian packages), then configures and builds one build folder.
# Sourced, not run.

GROVEFIRE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
GROVEFIRE_PACKAGES=(cmake g++ make pkg-config liballegro4-dev libgtest-dev libbenchmark-dev
                    libx11-dev libxtst-dev xvfb)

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
