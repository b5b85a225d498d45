#!/usr/bin/env bash
# Checks the layering of the source tree: every #include of a project header
# must point to the including file's own folder or to a lower layer.
#
#   scripts/check-layers.sh [ROOT]     (ROOT: the source tree, by default this
#                                       script's parent folder)
#
# Prints one line per include that breaks the rule (file, line, the include
# and the rule it breaks) and exits with 1 when there is any; exits with 0
# and prints nothing when the tree keeps the rule.
set -euo pipefail

root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

# Every source file of the tree, build folders and hidden ones left out.
find . \( -path './.*' -o -path './build*' \) -prune -o -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
  -o -name '*.inc' -o -name '*.def' \) -print | sed 's|^\./||' | sort |
  awk '
# The layers, lowest first: folder and layer. A file may include headers of
# its own folder and of every lower layer; folders of one layer do not
# include each other, except those of one unit. The longest matching folder
# of a path decides.
BEGIN {
    # common with the contracts built on its COM base only (host, FPGA,
    # 1-Wire): one unit, as common reaches the host contract and the
    # contracts reach the COM base.
    layer["common"] = 0; layer["api/host"] = 0; layer["api/fpga"] = 0; layer["api/onewire"] = 0
    unit["common"] = "base"; unit["api/host"] = "base"; unit["api/fpga"] = "base"
    unit["api/onewire"] = "base"
    layer["records"] = 1; layer["loaders"] = 1; layer["identification"] = 1
    # The portal cache contract carries records.
    layer["api/portal"] = 2
    layer["production"] = 3
    layer["board_control"] = 4
    layer["station"] = 5
    layer["plugin"] = 6
    # The stand-ins sit above the product, which never includes them, but
    # use only common, records and the contracts.
    layer["platform"] = 7
    only["platform"] = "common api/host api/fpga api/onewire api/portal records platform"
    # Programs and tests may include anything below them.
    layer["tools"] = 8
    layer["tests"] = 9
    layer["benchmarks"] = 10; layer["fuzz"] = 10
    failures = 0
}

function folder_of(path,    folder, best) {
    best = ""
    for (folder in layer) {
        if (index(path, folder "/") == 1 && length(folder) > length(best)) {
            best = folder
        }
    }
    return best
}

function group_of(folder) {
    return (folder in unit) ? unit[folder] : folder
}

# The rule an include from folder `from` to folder `to` breaks, or "".
function broken_rule(from, to,    allowed, n, i, list) {
    if (from in only) {
        n = split(only[from], allowed, " ")
        for (i = 1; i <= n; i++) {
            if (allowed[i] == to) {
                return ""
            }
        }
        list = only[from]
        gsub(/ /, ", ", list)
        return from "/ may include only " list
    }
    if (group_of(from) == group_of(to)) {
        return ""
    }
    if (layer[to] > layer[from]) {
        return from "/ (layer " layer[from] ") must not include the higher layer " to \
               "/ (layer " layer[to] ")"
    }
    if (layer[to] == layer[from]) {
        return from "/ and " to "/ are one layer (" layer[from] ") and do not include each other"
    }
    return ""
}

# A path with "." and ".." steps resolved; "" when it leaves the tree.
function normalized(path,    parts, n, i, kept, k, out) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") {
            continue
        }
        if (parts[i] == "..") {
            if (k == 0) {
                return ""
            }
            k--
            continue
        }
        kept[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; i++) {
        out = out (i > 1 ? "/" : "") kept[i]
    }
    return out
}

function exists(path,    line, status) {
    status = (getline line < path)
    close(path)
    return status >= 0
}

function report(message) {
    print message
    failures++
}

{
    file = $0
    from = folder_of(file)
    if (from == "") {
        report(file ": error: its folder is not in the layer map of scripts/check-layers.sh")
        next
    }
    directory = file
    sub(/\/[^\/]*$/, "", directory)
    number = 0
    while ((getline text < file) > 0) {
        number++
        if (text !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) {
            continue
        }
        included = text
        sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", included)
        sub(/[">].*$/, "", included)
        # A path beside the including file first, as the compiler looks.
        target = included
        beside = normalized(directory "/" included)
        if (beside != "" && exists(beside)) {
            target = beside
        }
        to = folder_of(target)
        if (to == "") {
            continue
        }
        rule = broken_rule(from, to)
        if (rule != "") {
            report(file ":" number ": error: includes \"" included "\": " rule)
        }
    }
    close(file)
}

END {
    if (failures > 0) {
        print failures " include(s) break the layering rule"
        exit 1
    }
}
'
