// The bundles of the stage, loaded through the plug-in service as their
// clients load them.
#pragma once

#include <string>

namespace devsim {

// <kernel extensions>/KorvaneOstrelUSBAudio.kext/.../KorvaneOstrelUSBBulk.bundle
std::string stagedDriverBundlePath();
// <stage>/mixDeck ZQ640.app/contents/plugins/MemAPI_ZQ640.bundle
std::string stagedLibraryBundlePath();
// Loads the bundle at path once per process (the service keeps it).
bool loadBundleAt(const std::string& path);

}  // namespace devsim
