#!/bin/sh
# The leak checker, told what to pass over as the sanitized tests are,
# must still see memory that the browser's own handlers lose while WebKit
# reports a page: each handler of leak_probe that loses memory must be
# named in the report, and nothing else may be reported (WebKit's own
# losses while it makes a view stay passed over).
#   leak_check.sh PROBE
set -eu
probe=$1
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/suppressions" > "$work/lsan.supp"

# The options of the sanitized run (tools/test), if it set them.
ASAN_OPTIONS="${ASAN_OPTIONS:-fast_unwind_on_malloc=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0}:detect_leaks=1"
LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0:exitcode=23"
export ASAN_OPTIONS LSAN_OPTIONS
status=0
"$probe" > "$work/report" 2>&1 || status=$?
if [ "$status" -ne 23 ]; then
  cat "$work/report"
  echo "leak_check: the probe ended with $status, not with the leak checker's 23"
  exit 1
fi

fault=0
for lost in LostAsTheViewIsPlaced LostOnDownloadBegin LostOnProgressChange LostOnTitleChange LostOnDownloadComplete; do
  if ! grep -q "in [^ ]*$lost" "$work/report"; then
    echo "leak_check: what $lost lost was not reported"
    fault=1
  fi
done
# Each leak reported is one of the probe's: its allocation's stack names
# a Lost function of the probe.
others=$(awk '
  /^(Direct|Indirect) leak/ { leak = 1; ours = 0; next }
  leak && /Lost(On|As)/ { ours = 1 }
  leak && /^$/ { if (!ours) others++; leak = 0 }
  END { if (leak && !ours) others++; print others + 0 }' "$work/report")
if [ "$others" -ne 0 ]; then
  echo "leak_check: $others leaks reported that the probe did not make"
  fault=1
fi
if [ "$fault" -ne 0 ]; then
  cat "$work/report"
  exit 1
fi
echo "leak_check: every loss of the probe was reported, and nothing else"
