#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the repository differs from what clang-format
# (the root's .clang-format) would make of it. Mend with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done < <(git ls-files -z '*.cpp' '*.h')
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: these files differ from clang-format's layout:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
