# Sourced by the install and package tests: check counts what differs, and the test ends with
# [ "$failures" -eq 0 ].
failures=0
check() {  # description, expected, actual
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    echo "  expected: $2"
    echo "  actual:   $3"
    failures=$((failures + 1))
  fi
}
