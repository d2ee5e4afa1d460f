/*
 * Pins the values that vertex records share with the device: format codes, diffuse sources, the
 * byte layout of a coloured record and the text of a transformed one.
 */
#include "render/vertex.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

TEST(RenVertexKinds, CodesAndConstructors)
{
    EXPECT_EQ(RenIBasicVertex::fvf, 0x112u);
    EXPECT_EQ(RenIColouredVertex::fvf, 0x152u);
    EXPECT_EQ(RenITLVertex::fvf, 0x1C4u);
    EXPECT_EQ(RenIBlend1Vertex::fvf, 0x112u);
    EXPECT_EQ(RenIBlend2Vertex::fvf, 0x116u);
    EXPECT_EQ(RenIBlend4Vertex::fvf, 0x11Au);
    EXPECT_EQ(RenIColouredVertex::diffuseMaterialSource, 1u);
    EXPECT_EQ(RenIBlend4Vertex::diffuseMaterialSource, 0u);

    const RenIColouredVertex v(MexPoint3d(1, 2, 3), MexVec3(0, 0, 1), MexPoint2d(0.25f, 0.75f));
    // The record's bytes are the fields in order, little-endian.
    float floats[9];
    std::uint32_t colour = 0;
    // Position and normal fill bytes 0 to 23, the colour 24 to 27 and the texture coordinates 28
    // to 35. The constructor was given no colour, so white is its default.
    std::memcpy(floats, &v, 24);
    std::memcpy(&colour, reinterpret_cast<const char*>(&v) + 24, 4);
    std::memcpy(floats + 6, reinterpret_cast<const char*>(&v) + 28, 8);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[5], 1.0f);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(floats[7], 0.75f);

    std::ostringstream text;
    text << RenITLVertex(10, 20, 0.5f, 1, 0xFF102030, 0, MexPoint2d(0, 1));
    EXPECT_EQ(text.str(), "RenITLVertex (10,20,0.5) rhw=1 diffuse=0xff102030 specular=0x0 uv=(0,1)");
}
