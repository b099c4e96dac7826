#!/usr/bin/env bash
# Derives the include graph between the folders of src/ from the lines
# `#include "folder/..."` and fails when the folders include each other in a
# circle, naming the circle and the include line behind each of its arrows.
# Arrows point down only, so every folder can be built and tested with what
# lies below it; a circle means two folders can no longer be told apart.
#
#   scripts/check-layers.sh [SRC_DIR]     (default: this checkout's src/)
#
# Exit status: 0 without a circle, 1 with one, 2 when SRC_DIR is no folder.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
[ -d "$src" ] || { echo "check-layers: no folder $src" >&2; exit 2; }
cd "$src"

# The top-level folders; an include of anything else (a library's own
# folder, say) is no arrow between them.
folders=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort | tr '\n' ' ')

# One line per include of a file in another folder: from, to, where.
{ grep -rnE --include='*.h' --include='*.cpp' --include='*.def' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' . || true; } |
  sed -nE 's|^\./([^/]+)/([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([A-Za-z0-9_]+)/.*|\1 \4 \1/\2:\3|p' |
  LC_ALL=C sort -k1,1 -k2,2 -k3,3 |
  awk -v folders="$folders" '
    BEGIN { n = split(folders, f, " "); for (i = 1; i <= n; ++i) isFolder[f[i]] = 1 }
    $1 == $2 || !($2 in isFolder) { next }
    !(($1, $2) in where) {
        where[$1, $2] = $3
        if (!($1 in adj)) order[++nodes] = $1
        adj[$1] = adj[$1] " " $2
    }
    function visit(v,    targets, k, m, w, i, path, next_) {
        state[v] = 1
        stack[++depth] = v
        m = split(adj[v], targets, " ")
        for (k = 1; k <= m && !found; ++k) {
            w = targets[k]
            if (state[w] == 1) {
                # The circle is the stack from w up to v, and back to w.
                for (i = 1; stack[i] != w; ++i) {}
                path = w
                for (++i; i <= depth; ++i) path = path " -> " stack[i]
                print "check-layers: the folders of src/ include each other in a circle:"
                print "circle: " path " -> " w
                for (i = 1; stack[i] != w; ++i) {}
                for (; i <= depth; ++i) {
                    next_ = i < depth ? stack[i + 1] : w
                    print "  " stack[i] " -> " next_ ": " where[stack[i], next_]
                }
                found = 1
            } else if (state[w] == 0) {
                visit(w)
            }
        }
        --depth
        state[v] = 2
    }
    END {
        for (i = 1; i <= nodes && !found; ++i)
            if (state[order[i]] == 0) visit(order[i])
        if (found) exit 1
        print "check-layers: no circle among the folders of src/; what each includes:"
        for (i = 1; i <= nodes; ++i) print "  " order[i] " ->" adj[order[i]]
    }'
