#pragma once

// Registers the compiled-in resources (icons, manual). The library is static,
// so every program and test that shows them calls this once at start.
void initKivcardsResources();
