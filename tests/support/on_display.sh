#!/usr/bin/env bash
# Runs a test program that opens windows on a display (a virtual one when
# none is set); listing its cases needs none.
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac
exec "$(dirname "$0")/../../tools/with-display.sh" "$@"
