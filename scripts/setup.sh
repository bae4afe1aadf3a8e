# Shared by scripts/play, scripts/test and scripts/bench: installs Debian packages that are
# missing, configures and builds one build folder, starts a private Xvfb and reports the
# tests' progress. Sourced, not run.

GROVEFIRE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# What building and running the game needs.
GROVEFIRE_GAME_PACKAGES=(cmake g++ make pkg-config liballegro4-dev)
# What the tests and the benchmark need besides.
GROVEFIRE_TEST_PACKAGES=(libgtest-dev libbenchmark-dev libx11-dev libxtst-dev xvfb valgrind)

# install_missing_packages PACKAGE...: installs, with apt-get, each package that is not
# installed yet; does nothing when everything is there.
install_missing_packages() {
    local missing=()
    local package
    for package in "$@"; do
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

# build_folder DIR [CMAKE OPTIONS...]: configures and builds DIR (relative to the project
# root): the game and its pictures, plus the tests and the benchmark when the options ask
# for them.
build_folder() {
    local folder="$GROVEFIRE_ROOT/$1"
    shift
    cmake -S "$GROVEFIRE_ROOT" -B "$folder" "$@"
    cmake --build "$folder" --parallel "$(nproc)"
}

# start_private_xvfb: starts an Xvfb with a 24-bit screen on a free display,
# exports DISPLAY for it and stops it when the calling script exits. The window
# tests come and go on it one program at a time; without -noreset the server
# resets each time its last client leaves, and a test connecting during a reset
# (a wider moment on a busy machine) finds no display and cannot start.
start_private_xvfb() {
    GROVEFIRE_DISPLAY_FILE="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$GROVEFIRE_DISPLAY_FILE" \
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

# phase TEXT...: announces the next phase of a run, with the time taken so far.
phase() {
    printf '\n==> [%d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$*"
}

# count_tests DIR CTEST OPTIONS...: how many tests of DIR the options select.
count_tests() {
    (cd "$GROVEFIRE_ROOT/$1" && shift && ctest -N "$@" | sed -n 's/^Total Tests: //p')
}

# run_ctest DIR STREAMED CTEST OPTIONS...: runs ctest in DIR and shows, as ctest does without
# -V, one line per finished test and the whole output of each test that fails. The tests
# whose names match the extended regular expression STREAMED show their output as they run,
# so a long one reports its progress; a skipped test shows the reason it gives.
run_ctest() {
    local folder="$GROVEFIRE_ROOT/$1" streamed="$2"
    shift 2
    # mawk, Debian's awk, reads a pipe in whole blocks unless it is told the input is
    # interactive, which would hold the progress lines back.
    local line_by_line=()
    awk -W version 2>&1 | grep -q mawk && line_by_line=(-W interactive)
    (cd "$folder" &&
        ctest -V "$@" | awk "${line_by_line[@]}" -v streamed="$streamed" \
            -f "$GROVEFIRE_ROOT/scripts/test_report.awk")
}
