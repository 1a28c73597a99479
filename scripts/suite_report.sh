# Sourced by scripts/test.sh: what a ctest run failed, and the whole log of one of its tests.

# The failing tests of a ctest run, from its console output LOG: one "NAME WHY" line each,
# from the lines under "The following tests FAILED:" ("  34 - e2e_driver64 (Timeout)").
suite_failed_tests() {
    sed -n '/^The following tests FAILED:/,$p' "$1" | sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) ?(.*)$/\1 \2/p'
}

# Everything ctest recorded of test NAME in its last run in build directory DIR: the command,
# the whole output and the result.
suite_test_log() {
    local dir=$1 test=$2
    awk -v t="$test" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " && $NF == t { on = 1 }
        on { print }
        on && index($0, "\"" t "\" time elapsed:") == 1 { exit }
    ' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null
}
