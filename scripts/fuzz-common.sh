# Shared by scripts/fuzz-smoke and scripts/fuzz-long (sourced, not run).

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The longest input of the large-input runs, per target. The readers of frames and web pages
# get 1 MiB, far beyond any frame and beyond what a unit's page holds; the serial script is cut
# by the target itself; everything else gets 256 KiB, far beyond the files, lines and request
# heads it reads (a request head is refused above 8 KiB).
fuzz_large_max_len() {
  case "$1" in
    fuzz_frame_reader | fuzz_poll_answer | fuzz_sim_line | fuzz_web_page | fuzz_alarms | fuzz_serial_wait)
      echo $((1024 * 1024)) ;;
    *)
      echo $((256 * 1024)) ;;
  esac
}

# Prints a finding whole: the fuzzer's own output, then every file it left with a hexdump.
# fuzz_print_finding NAME LOG ARTIFACT_DIR
fuzz_print_finding() {
  local name=$1 log=$2 artifacts=$3 file
  echo "=== finding in $name: fuzzer output ==="
  cat "$log"
  for file in "$artifacts"/*; do
    [ -f "$file" ] || continue
    echo "=== $name: $(basename "$file") ($(stat -c %s "$file") bytes) ==="
    xxd "$file" | head -n 4096
  done
  echo "=== end of finding in $name ==="
}
