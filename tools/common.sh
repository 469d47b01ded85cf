# Shared by the scripts of tools/ and bench/: install what is missing, build, hide the fonts that a
# fresh machine lacks, find a display. Each step that takes a while says so in one line, with the
# place of its log; the log itself is shown only when the step fails.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The packages that building, running and testing need: tools/packages.txt without its comments.
listed_packages() {
    grep -v '^\s*\(#\|$\)' "$repo_root/tools/packages.txt"
}

# ensure_packages [extra packages...]: installs those of tools/packages.txt and the extras that are
# missing. Installing needs root; anyone else is told what is missing.
ensure_packages() {
    local wanted=() missing=() pkg
    mapfile -t wanted < <(listed_packages)
    wanted+=("$@")
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}; installing them needs root (as root: apt-get install --no-install-recommends ${missing[*]})" >&2
        return 1
    fi
    local log="$repo_root/build/install.log"
    mkdir -p "$repo_root/build"
    echo "Installing ${missing[*]} (log: ${log#"$repo_root/"}) …" >&2
    export DEBIAN_FRONTEND=noninteractive
    if ! { apt-get -o DPkg::Lock::Timeout=300 update && apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
        tail -n 20 "$log" >&2
        echo "Installing failed (log: $log)" >&2
        return 1
    fi
}

# build DIR [--target TARGET] [cmake options...]: configures, then builds everything or only
# TARGET; the log is shown only on failure.
build() {
    local dir=$1 target=()
    shift
    if [ "${1:-}" = --target ]; then
        target=(--target "$2")
        shift 2
    fi
    local log="$dir/build.log"
    mkdir -p "$dir"
    echo "Building into ${dir#"$repo_root/"}/ (log: ${log#"$repo_root/"}) …" >&2
    if ! { cmake -S "$repo_root" -B "$dir" "$@" && cmake --build "$dir" -j"$(nproc)" "${target[@]}"; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "Build failed (log: $log)" >&2
        return 1
    fi
}

# build_tests: installs what is missing and builds the program and its tests (no benchmarks) into
# build/, where tools/test runs them.
build_tests() {
    ensure_packages
    build "$repo_root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCH=OFF
}

# Prints the installed packages that tools/packages.txt brings: the listed ones and, recursively,
# what they depend on (Depends and Pre-Depends, as an install without recommends takes them). Of
# alternatives the first installed one counts; a virtual package counts as its installed provider.
packages_with_dependencies() {
    {
        listed_packages | sed 's/^/want\t/'
        dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
            awk -F'\t' '$1 ~ /^ii/ { print "pkg\t" $2 "\t" $3 "\t" $4 }'
    } | awk -F'\t' '
        function bare(name) {
            sub(/^[ \t]+/, "", name); sub(/[ \t(].*$/, "", name); sub(/:.*$/, "", name)
            return name
        }
        function real(name) { return (name in installed) ? name : ((name in provider) ? provider[name] : "") }
        $1 == "want" { queue[++tail] = $2; next }
        {
            installed[$2] = 1
            deps[$2] = $4
            n = split($3, provided, ",")
            for (i = 1; i <= n; i++) {
                v = bare(provided[i])
                if (v != "" && !(v in provider)) provider[v] = $2
            }
        }
        END {
            for (head = 1; head <= tail; head++) {
                p = real(queue[head])
                if (p == "" || (p in seen)) continue
                seen[p] = 1
                print p
                groups = split(deps[p], group, ",")
                for (g = 1; g <= groups; g++) {
                    alternatives = split(group[g], alternative, "|")
                    for (a = 1; a <= alternatives; a++) {
                        q = real(bare(alternative[a]))
                        if (q != "") { queue[++tail] = q; break }
                    }
                }
            }
        }'
}

# use_fresh_fonts DIR: lets the programs started from here see only the fonts that a fresh machine
# has, the ones that tools/packages.txt brings with its dependencies (the program's own font is
# compiled in). Every other font file that fontconfig would offer is listed as rejected in
# DIR/fresh-fonts.conf, which FONTCONFIG_FILE then names, so that a test cannot lean on a font that
# only this machine has.
use_fresh_fonts() {
    local conf="$1/fresh-fonts.conf" base=${FONTCONFIG_FILE:-/etc/fonts/fonts.conf}
    # Left over from an earlier run in this shell: the file would include itself.
    [ "${base##*/}" != fresh-fonts.conf ] || base=/etc/fonts/fonts.conf
    local -A allowed=() owned=()
    local files=() hidden=() file line owners owner pkg
    while read -r pkg; do allowed[$pkg]=1; done < <(packages_with_dependencies)
    mapfile -t files < <(FONTCONFIG_FILE=$base fc-list -f '%{file}\n' | sort -u)
    # dpkg prints "package[:arch][, package…]: path" for every file it knows.
    while IFS= read -r line; do
        file=${line#*: }
        owners=${line%%: /*}
        for owner in ${owners//,/ }; do
            [ -n "${allowed[${owner%%:*}]:-}" ] && owned[$file]=1
        done
    done < <(dpkg-query -S "${files[@]}" 2>/dev/null || true)
    for file in "${files[@]}"; do
        [ -n "${owned[$file]:-}" ] || hidden+=("$file")
    done
    mkdir -p "$1"
    {
        echo '<?xml version="1.0"?>'
        echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
        echo '<!-- Written by tools/common.sh: the fonts that tools/packages.txt does not bring. -->'
        echo '<fontconfig>'
        echo "  <include ignore_missing=\"no\">$(xml_escape "$base")</include>"
        echo '  <selectfont>'
        echo '    <rejectfont>'
        for file in "${hidden[@]}"; do
            echo "      <glob>$(xml_escape "$file")</glob>"
        done
        echo '    </rejectfont>'
        echo '  </selectfont>'
        echo '</fontconfig>'
    } >"$conf"
    export FONTCONFIG_FILE=$conf
    if [ ${#hidden[@]} -gt 0 ]; then
        echo "Hiding ${#hidden[@]} of ${#files[@]} font files that tools/packages.txt does not bring (${conf#"$repo_root/"})" >&2
    fi
}

xml_escape() {
    local text=${1//&/&amp;}
    text=${text//</&lt;}
    printf '%s' "${text//>/&gt;}"
}

# with_display CMD...: runs CMD on the current display, or on a virtual X server when there is none.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    fi
}
