// Boot calls whose real code comes with the texture lists and the GL
// extension set-up. Each is a stand-in here, to be swapped for the real call.
#pragma once

// GL extension entry points (none are used yet).
void StandinFetchGlExtensions();
