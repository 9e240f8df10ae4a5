# Shared by the scripts of tools/: installs what is missing, configures and
# builds one build tree, times phases and reads CTest's log.
set -euo pipefail

ZQ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Every Debian package the tree needs to build, test and run.
ZQ_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev qttools5-dev-tools qt5-style-plugins
  libminizip-dev zlib1g-dev libcairo2-dev libfontconfig-dev
  fonts-dejavu-core fonts-dejavu-extra
  clang libclang-rt-dev ccache libicu-dev sox
  xvfb xauth libx11-dev libxtst-dev python3-pyftpdlib libsndfile1-dev
  libgdk-pixbuf-2.0-dev poppler-utils strace
)

zq_install_packages() {
  local missing=()
  for p in "${ZQ_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# zq_build <build dir> [cmake options...]
zq_build() {
  local dir="$1"
  shift
  cmake -S "$ZQ_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$(nproc)"
}

# zq_phase <name> <command...>: runs the command and records its wall time;
# zq_phase_summary prints every phase recorded so far.
ZQ_PHASES=()
zq_phase() {
  local name="$1" start rc=0
  shift
  start=$(date +%s)
  "$@" || rc=$?
  ZQ_PHASES+=("$name $(( $(date +%s) - start ))")
  if [ $rc -ne 0 ]; then
    zq_phase_summary
    return $rc
  fi
}
zq_phase_summary() {
  local p
  for p in "${ZQ_PHASES[@]}"; do
    echo "zq-time $p"
  done
}

# zq_private_dir <dir>: makes a test build's folder its owner's alone. A
# clone may lie below a folder no one else may enter (a home folder, below
# `mktemp -d`); every test build faces that wherever this tree lies, so a
# test that runs a build program as another user has to run a copy that
# user can reach.
zq_private_dir() {
  mkdir -p "$1"
  chmod 700 "$1"
}

# zq_test_log_report retried|failed <ctest's LastTest.log>: from the log of
# one ctest run, every test whose first run failed and a later run passed
# (retried), or every test run that failed (failed), each with the first
# lines of its first failure (from its first failure message on, else the
# end of its output); "failed" names the failed cases of a test program
# too. Prints "none" when there is no such test.
zq_test_log_report() {
  awk -v mode="$1" '
    function excerpt(text,    l, n, i, first, last, s) {
      n = split(text, l, "\n")
      if (n && l[n] == "") --n
      first = 0
      for (i = 1; i <= n && !first; ++i)
        if (l[i] ~ /: Failure$|ERROR: |runtime error|Sanitizer|\[  FAILED  \]|terminate called|Timeout|Segmentation/)
          first = i
      if (!first)
        first = n > 12 ? n - 11 : 1
      last = first + 11 < n ? first + 11 : n
      s = ""
      for (i = first; i <= last; ++i)
        s = s "    " l[i] "\n"
      return s
    }
    function cases(text,    l, n, i, f, seen, s) {
      n = split(text, l, "\n")
      s = ""
      for (i = 1; i <= n; ++i)
        if (l[i] ~ /^\[  FAILED  \] [A-Za-z_0-9\/]+\.[A-Za-z_0-9\/]+/) {
          split(l[i], f, " ")
          if (!(f[4] in seen)) { seen[f[4]] = 1; s = s "  failed case: " f[4] "\n" }
        }
      return s
    }
    /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); out = ""; next }
    name != "" && /^Output:$/ { getline; inout = 1; next }
    inout && /^<end of output>$/ { inout = 0; next }
    inout { out = out $0 "\n"; next }
    name != "" && /^Test Failed/ {
      if (mode == "failed") {
        print name " failed:"
        printf "%s%s", cases(out), out == "" ? "    (no output)\n" : excerpt(out)
        ++k
      } else if (!(name in failed)) {
        failed[name] = excerpt(out)
      }
      name = ""; next
    }
    name != "" && /^Test Passed/ {
      if (mode == "retried" && (name in failed) && !(name in retried)) { retried[name] = 1; order[++k] = name }
      name = ""; next
    }
    END {
      if (mode == "retried")
        for (i = 1; i <= k; ++i) {
          print order[i] ", first run failed:"
          printf "%s", failed[order[i]]
        }
      if (!k) print "none"
    }' "$2"
}
