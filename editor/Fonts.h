#pragma once

// The design's fonts are not found on a Linux desktop: this names the fonts that stand in for
// them, so that the design's names can stay as they are.
void RegisterFontSubstitutes();
