#pragma once

#include <string>
#include <vector>

namespace pf {

// Checks of the artwork the build rendered against what the windows draw.
class ArtworkProbe {
public:
    // How many images the build rendered.
    static int PrerenderedCount();
    // Every rendered image whose pixels differ from the vector artwork rendered now at the
    // same size ("155 at 527 x 275: 12 pixels differ"); empty when all match.
    static std::vector<std::string> PrerenderedThatDifferFromTheArtwork();
    // Every picture or icon of an embedded template that, at the size its window gives it,
    // was not rendered by the build and so would be drawn from the vector artwork.
    static std::vector<std::string> TemplateArtNotPrerendered();
};

}  // namespace pf
