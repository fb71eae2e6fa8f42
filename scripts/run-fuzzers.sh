#!/bin/sh
# Runs every fuzz target for a bounded time. Usage: run-fuzzers.sh BUILD_DIR FIXTURES SECONDS
# Each target gets its own corpus under BUILD_DIR/corpus, seeded from the fixtures that suit it
# (when the fixtures folder is there); a crash stops with the target's report and a non-zero
# exit.
set -eu
build=$(cd "$1" && pwd)
fixtures=$2
seconds=$3

seed() { # target, fixture sub-folders...
    corpus="$build/corpus/$1"
    mkdir -p "$corpus"
    shift
    for folder in "$@"; do
        [ -d "$fixtures/$folder" ] && find "$fixtures/$folder" -type f -exec cp {} "$corpus/" \;
    done
    return 0
}

seed png cards/png negative
seed card cards/json lorebooks
seed jsonl chats
seed lorebook lorebooks cards/json
seed preset presets

status=0
for target in png card jsonl lorebook preset; do
    echo "fuzz_$target: $seconds s"
    log="$build/fuzz_$target.log"
    if (cd "$build" && "./fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
        -rss_limit_mb=4096 -max_len=1048576 "corpus/$target" >"$log" 2>&1); then
        tail -n 12 "$log"
    else
        tail -n 60 "$log"
        status=1
    fi
done
exit $status
