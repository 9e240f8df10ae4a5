#!/usr/bin/env bash
# Installs what is missing, builds the system, and runs it from the stage.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zq_install_packages
BUILD="$ZQ_ROOT/build"
zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_BUILD_TESTS=OFF
STAGE="$BUILD/stage"

# Shows what the stage holds and loads every bundle through the plug-in service.
exec "$STAGE/bin/zq640-stage" "$STAGE" "$@"
