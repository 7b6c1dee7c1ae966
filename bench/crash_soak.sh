#!/bin/sh
# The crash tests, longer: a program adding records (one file), running transactions over
# two files, or renaming a user with hundreds of password records is killed with SIGKILL
# at a random moment, ROUNDS times (default 1000), and after each kill the files must
# hold every committed record, agree with each other and pass the structural walk.
#   bench/crash_soak.sh [ROUNDS] [BUILD_DIR]
set -e
rounds=${1:-1000}
build=${2:-build/test}
cmake --build "$build" --target storage_tests app_tests
start=$(date +%s)
KEYVORA_CRASH_ROUNDS=$rounds "$build/tests/storage_tests" \
  --gtest_filter='Programs.AProgramKilled*'
KEYVORA_CRASH_ROUNDS=$rounds "$build/tests/app/app_tests" \
  --gtest_filter='RenameCrashTest.*'
echo "$rounds rounds of each crash test in $(( $(date +%s) - start )) s"
