// The compiled-in resources (artwork under ":/images/").
#pragma once

// Registers them; safe to call more than once.
void ZQInitResources();
