# Shared by tools/run.sh and tools/test.sh: installs what is missing, then
# configures and builds one build tree.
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
  libgdk-pixbuf-2.0-dev poppler-utils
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
