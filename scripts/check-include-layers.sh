#!/usr/bin/env bash
# Checks the include picture of src/: every folder includes only folders on
# its own floor or below it, and no folders include each other, directly or
# round a loop. Prints each offending include and exits non-zero.
#
#   scripts/check-include-layers.sh [SRC_DIR]
set -euo pipefail

src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
src=${src%/}

# The floors, lowest first: common <- store <- board <- editor <- mainwindow
# <- app, with users, settings, tools and reports beside the editor.
declare -A floor=(
    [common]=0 [store]=1 [board]=2
    [editor]=3 [users]=3 [settings]=3 [tools]=3 [reports]=3
    [mainwindow]=4 [app]=5 [cli]=5
)
# Includes that point up a floor and are known. The board asks the users'
# rules about read-only users (no loop: users includes nothing of the board).
declare -A known=(["board users"]=1)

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
    if (( floor[$to] > floor[$from] )) && [[ -z "${known["$from $to"]+x}" ]]; then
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
