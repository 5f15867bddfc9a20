#!/usr/bin/env bash
# Checks the include picture of src/: every folder includes only folders on
# its own floor or below it, and no folders include each other, directly or
# round a loop. Prints each offending include and exits non-zero.
#
#   scripts/check-include-layers.sh [SRC_DIR]
set -euo pipefail

src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
src=${src%/}

# The floors, lowest first: common <- store <- users <- board <- editor
# <- mainwindow <- app, with settings, tools and reports beside the editor,
# location (the server address dialog) beside users, the soak beside the
# main window and the command-line companion beside the program. No
# exceptions: an
# include that points up a floor is a fault.
declare -A floor=(
    [common]=0 [store]=1 [users]=2 [location]=2 [board]=3
    [editor]=4 [settings]=4 [tools]=4 [reports]=4
    [mainwindow]=5 [soak]=5 [app]=6 [cli]=6
)

failed=0
edges=$(grep -rHoE '^#include "[a-z]+/[^"]+"' "$src" --include='*.h' --include='*.cpp' \
            | sed -E "s|^$src/([a-z]+)/([^:]+):#include \"([a-z]+)/([^\"]+)\"|\1 \3 \1/\2 \3/\4|")

declare -A folderEdges=()
while read -r from to file included; do
    [[ -z "$from" || "$from" == "$to" ]] && continue
    for folder in "$from" "$to"; do
        if [[ -z "${floor[$folder]+x}" ]]; then
            echo "unknown folder $folder (in $file): give it a floor in $0"
            failed=1
        fi
    done
    [[ -z "${floor[$from]+x}" || -z "${floor[$to]+x}" ]] && continue
    folderEdges["$from $to"]=1
    if (( floor[$to] > floor[$from] )); then
        echo "$file includes $included: $from may not include $to (a higher floor)"
        failed=1
    fi
done <<< "$edges"

# tsort refuses input that holds a loop and names the folders on it.
if ! printf '%s\n' "${!folderEdges[@]}" | tsort > /dev/null 2> /tmp/include-loops.$$; then
    cat /tmp/include-loops.$$
    echo "the folders above include each other"
    failed=1
fi
rm -f /tmp/include-loops.$$

if (( failed == 0 )); then
    echo "include layers ok: ${#folderEdges[@]} folder dependencies, no loop"
fi
exit $failed
