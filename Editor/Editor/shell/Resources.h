// The compiled-in resources: artwork under ":/images/", translations
// ":/tr_ja.qm" and ":/qt_ja.qm".
#pragma once

// Registers them; safe to call more than once.
void ZQInitResources();
