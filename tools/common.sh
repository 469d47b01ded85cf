# Shared by tools/run and tools/test: install what is missing, then build.
# Quiet when everything is already there; loud only when something fails.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ensure_packages() {
    local wanted=() missing=() pkg
    mapfile -t wanted < <(grep -v '^\s*\(#\|$\)' "$repo_root/tools/packages.txt")
    wanted+=("$@")
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build DIR [cmake options...]: configure once, then build; the log is shown only on failure.
build() {
    local dir=$1
    shift
    local log="$dir/build.log"
    mkdir -p "$dir"
    if ! { cmake -S "$repo_root" -B "$dir" "$@" && cmake --build "$dir" -j"$(nproc)"; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "Build failed (log: $log)" >&2
        return 1
    fi
}

# with_display CMD...: runs CMD on the current display, or on a virtual X server when there is none.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    fi
}
