// Boot call whose real code comes with the texture lists. It is a stand-in
// here, to be swapped for the real call.
#pragma once

// The resident texture list of the loading chain.
void StandinLoadStaticTextureList(const char* path);
