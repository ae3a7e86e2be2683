// The patchbay's pictures, drawn for this project and compiled in: the splash's first and last picture.
#pragma once

// Registers them with QuickDraw by id; false when one is missing.
bool RegisterPatchbayPictures();
