// The artwork rendered at build time: the same pixels as the vector artwork, and every
// picture and icon of the windows found among it at the size its window gives it.
#include <gtest/gtest.h>

#include "platform/Icon.h"
#include "platform/testing/ArtworkProbe.h"

namespace pavo {
namespace {

using pf::ArtworkProbe;

TEST(PrerenderedArt, HoldsTheVectorArtworksPixelsExactly) {
    ASSERT_GT(ArtworkProbe::PrerenderedCount(), 0);
    EXPECT_EQ(ArtworkProbe::PrerenderedThatDifferFromTheArtwork(), std::vector<std::string>());
}

TEST(PrerenderedArt, CoversEveryPictureAndIconOfTheWindowsAtTheirSize) {
    EXPECT_EQ(ArtworkProbe::TemplateArtNotPrerendered(), std::vector<std::string>());
}

TEST(PrerenderedArt, OtherSizesAreStillDrawnFromTheVectorArtwork) {
    // 40 x 24 is no size a window asks for, as after a high-DPI scale factor.
    const pf::Icon icon = pf::Icon::Load(155, 40, 24);
    ASSERT_TRUE(icon.IsValid());
    EXPECT_EQ(icon.Width(), 40);
    EXPECT_EQ(icon.Height(), 24);
}

}  // namespace
}  // namespace pavo
